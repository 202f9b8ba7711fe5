#pragma once
// Plain value types shared by the engine and the game: vectors, colours, rectangles.
#include <cmath>

namespace platform {

/// A point or offset in the plane; the operators work component-wise.
struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

/// A point or offset in space; the operators work component-wise.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

/// Component-wise product, used to apply a parent's scale.
inline Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

/// RGBA, each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    /// Opaque white, black and mid grey.
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    friend bool operator==(Color, Color) = default;
    /// Channel by channel, alpha included (a tint applied to a colour).
    friend Color operator*(Color a, Color b) {
        return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
    }
};

/// A GUI rectangle: (x, y) is the top-left corner, y grows downward.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    /// Inside, with the top and left edges in and the bottom and right edges out.
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    friend bool operator==(Rect, Rect) = default;
};

}  // namespace platform
