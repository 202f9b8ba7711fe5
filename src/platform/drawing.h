#pragma once
// What the game draws in the scene: sprites, line strips, text labels, particles, animations.
// These are plain components; the engine turns them into a draw list each frame.
#include <map>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/object.h"

namespace platform {

/// A picture drawn at its object's position, centred, sized by the sprite and the world scale.
class SpriteView : public Component {
  public:
    SpriteRef sprite;
    Color color = Color::White();  ///< tint (its alpha is the opacity that fades use)
    MaterialRef material = std::make_shared<Material>();  ///< material tint, multiplied in
    int sortingOrder = 0;  ///< among sprites at the same depth, higher draws on top
    bool flipX = false;

    /// Half-extents of the drawn picture in scene units (sprite size times world scale, never
    /// negative); 0 without a sprite. Needs the component to be on an object.
    Vec2 BoundsExtents() const;
    /// Drawn size in scene units: twice the half-extents.
    Vec2 DrawnSize() const {
        Vec2 e = BoundsExtents();
        return {2 * e.x, 2 * e.y};
    }
};

/// A polyline in scene space drawn with a material; widths in scene units.
class LineStrip : public Component {
  public:
    std::vector<Vec3> points = std::vector<Vec3>(2);
    float startWidth = 0.1f, endWidth = 0.1f;
    MaterialRef material;  ///< colour comes from the material; no material draws white

    /// Sets point `index`, growing the strip to index + 1 points when needed; a negative index
    /// does nothing.
    void SetPosition(int index, Vec3 p) {
        if (index >= 0) {
            if (static_cast<size_t>(index) >= points.size()) points.resize(index + 1);
            points[index] = p;
        }
    }
    /// Point `index`, for 0 <= index < points.size(); throws std::out_of_range otherwise.
    Vec3 GetPosition(int index) const { return points.at(index); }
};

enum class TextAlign { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter, MiddleRight, LowerCenter };

/// Text drawn in the scene at its object's position (a number display, a balance label).
class TextLabel : public Component {
  public:
    std::string text;
    float fontSize = 0.5f;  ///< height of a line in scene units
    Color color = Color::White();
    TextAlign alignment = TextAlign::MiddleCenter;
    FontRef font;  ///< empty: the game's default font
};

/// A simple particle emitter. `emission` is the on/off switch for new particles; Burst spawns at
/// once. Particles are simulated by the engine and drawn as sprites.
class ParticleEmitter : public Component {
  public:
    struct Particle {
        Vec3 position, velocity;
        float age = 0, life = 1, size = 0.3f, spin = 0, angle = 0;
    };
    struct Emission {
        bool enabled = false;
    };

    SpriteRef sprite;
    Color color = Color::White();
    float rate = 30;  ///< particles per second while emission is on
    float lifetime = 1.5f;
    float speed = 4, spread = 1;  ///< initial speed and its random part, scene units per second
    Vec3 direction{0, 1, 0};
    float gravity = -9.8f;
    float size = 0.3f;
    int burst = 0;  ///< particles spawned at start (effects copied from a template)
    int maxParticles = 500;
    Emission emission;

    /// Ages and moves the particles, drops the dead ones, emits `rate` per second while on.
    void FrameUpdate() override;
    /// Spawns `burst` particles.
    void Start() override;
    /// The live particles, in spawn order.
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Spawns up to `count` particles at the object's position (never more than maxParticles
    /// alive), drawing from the engine's effects generator so the game's draws stay the same.
    void Burst(int count);

  private:
    std::vector<Particle> particles_;
    double carry_ = 0;
};

/// Named animation clips of scale, position offset and opacity, sampled over time.
struct AnimationKey {
    float time = 0;
    float value = 0;
};
struct AnimationClip {
    std::string name;
    float length = 1;
    std::vector<AnimationKey> scale;             ///< uniform scale factor over the base scale
    std::vector<AnimationKey> offsetX, offsetY;  ///< added to the base local position
    std::vector<AnimationKey> opacity;           ///< sets the sprite view's tint alpha
};

/// Plays one clip at a time on its object; the clip's last pose stays when it ends.
class Animator : public Component {
  public:
    std::map<std::string, AnimationClip> clips;

    /// A clip of that name exists.
    bool HasClip(const std::string& name) const { return clips.count(name) != 0; }
    /// Plays the named clip from its start (replacing one that plays) and shows its first pose
    /// at once; a name without a clip does nothing. Needs the component to be on an object.
    void Play(const std::string& name);
    /// A clip is playing (not yet past its length).
    bool IsPlaying() const { return playing_ != nullptr; }
    /// Poses the object at the clip's time and advances it by the frame time.
    void FrameUpdate() override;

  private:
    const AnimationClip* playing_ = nullptr;
    float time_ = 0;
    Vec3 basePosition_, baseScale_{1, 1, 1};
};

/// Linear interpolation of a key track at time t (clamped at both ends). Empty tracks give `none`.
/// The keys must be in increasing time.
float SampleTrack(const std::vector<AnimationKey>& keys, float t, float none);

}  // namespace platform
