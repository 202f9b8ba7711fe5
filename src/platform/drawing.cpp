/*
 * Holds the moving parts of the drawn components: how large a sprite is, where particles fly and
 * which pose an animated object takes. Emitters and animators run from the engine's frame update
 * and advance by its frame time, changing only their own state, their object's local transform or
 * its sprite's alpha. The engine reads the results later in the same frame, when it builds the
 * draw list.
 */
#include "platform/drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace platform {

Vec2 SpriteView::BoundsExtents() const {
    if (!sprite) return {0, 0};
    Vec2 size = sprite->SizeInUnits();
    Vec3 scale = object().LossyScale();
    return {std::abs(size.x * scale.x) * 0.5f, std::abs(size.y * scale.y) * 0.5f};
}

// --- particles ---------------------------------------------------------------------------------

void ParticleEmitter::Start() {
    if (burst > 0) Burst(burst);
}

void ParticleEmitter::Burst(int count) {
    Random& rng = engine().effectsRandom();
    Vec3 origin = object().Position();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // The draw is centred on 0.5, which leaves direction unturned. With spread 1, a draw of 0
        // turns it by about -1.57 radians, a quarter turn.
        float angle = (rng.Value() - 0.5f) * spread * 3.14159f;
        float c = std::cos(angle), s = std::sin(angle);
        Vec3 dir{direction.x * c - direction.y * s, direction.x * s + direction.y * c, 0};
        float v = speed * (0.5f + rng.Value());
        Particle p;
        p.position = origin;
        p.velocity = dir * v;
        p.life = lifetime * (0.6f + 0.4f * rng.Value());
        p.size = size * (0.7f + 0.6f * rng.Value());
        p.spin = (rng.Value() - 0.5f) * 360;
        particles_.push_back(p);
    }
}

void ParticleEmitter::FrameUpdate() {
    float dt = engine().DeltaTime();
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y += gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.angle += p.spin * dt;
    }
    // Dead particles go before new ones are emitted, so their places count as free under
    // maxParticles.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    if (emission.enabled && rate > 0) {
        // The fraction of a particle is carried to the next frame. At rate 30 and frames of 0.02
        // s, the first frame reaches 0.6 and spawns none; the second reaches 1.2, spawns one and
        // keeps 0.2. Particles refused by maxParticles are not made up later.
        carry_ += rate * dt;
        int n = static_cast<int>(carry_);
        carry_ -= n;
        Burst(n);
    }
}

// --- animation ---------------------------------------------------------------------------------

float SampleTrack(const std::vector<AnimationKey>& keys, float t, float none) {
    if (keys.empty()) return none;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const AnimationKey &a = keys[i - 1], &b = keys[i];
            float span = b.time - a.time;
            // Between keys (0, 1) and (0.5, 2), t = 0.25 gives f = 0.5 and the value 1.5.
            float f = span > 0 ? (t - a.time) / span : 1;
            return a.value + (b.value - a.value) * f;
        }
    }
    return keys.back().value;
}

void Animator::Play(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) return;
    // A clip that replaces a playing one keeps the base taken earlier; taking it again would build
    // the half-finished pose into the new clip. Once a clip has ended, the next Play takes the
    // transform as it then stands.
    if (!playing_) {
        basePosition_ = object().transform.localPosition;
        baseScale_ = object().transform.localScale;
    }
    playing_ = &it->second;
    time_ = 0;
    FrameUpdate();  // the first pose shows in the frame the clip starts
}

void Animator::FrameUpdate() {
    if (!playing_) return;
    const AnimationClip& c = *playing_;
    // Clamping makes a long last frame land exactly on the end pose.
    float t = std::min(time_, c.length);
    SceneObject& o = object();
    float s = SampleTrack(c.scale, t, 1);
    o.transform.localScale = baseScale_ * s;
    o.transform.localPosition =
        basePosition_ + Vec3{SampleTrack(c.offsetX, t, 0), SampleTrack(c.offsetY, t, 0), 0};
    if (!c.opacity.empty())
        if (auto* sv = o.GetComponent<SpriteView>()) sv->color.a = SampleTrack(c.opacity, t, 1);
    if (time_ >= c.length) {
        playing_ = nullptr;  // the last pose stays
        return;
    }
    time_ += engine().DeltaTime();
}

}  // namespace platform
