#pragma once
// Helpers of the real-window tests: a display check, a private temporary folder, and pixel
// comparisons of screenshots.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/math.h"
#include "platform/sdl/desktop.h"
#include "support/support.h"

namespace apptest {

/// Skips the calling test when no X11 or Wayland display is named (./dev test starts Xvfb).
#define SKIP_WITHOUT_DISPLAY()                                                    \
    do {                                                                          \
        if (!platform::DisplayNamed())                                            \
            GTEST_SKIP() << "no display; run under Xvfb (./dev test starts one)"; \
    } while (0)

struct Rgba {
    int r, g, b, a;
};
inline Rgba PixelAt(const platform::Image& img, int x, int y) {
    uint32_t p = img.At(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255),
            static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}
inline bool Near(Rgba a, Rgba b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
inline std::string Show(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

/// Pixels of a region (logical = image pixels at 1280 x 720) that differ between two pictures
/// by more than `tolerance` in some channel.
inline int CountDiffering(const platform::Image& a, const platform::Image& b, platform::Rect r,
                          int tolerance = 8) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
            if (!Near(PixelAt(a, x, y), PixelAt(b, x, y), tolerance)) ++n;
    return n;
}

/// Distinct colours in a region, counted coarsely (a blank or flat area has one or two).
inline int DistinctColours(const platform::Image& img, platform::Rect r) {
    std::vector<bool> seen(4096);
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
            Rgba c = PixelAt(img, x, y);
            int key = (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4);
            if (!seen[key]) seen[key] = true, ++n;
        }
    return n;
}

}  // namespace apptest
