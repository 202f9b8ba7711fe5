#pragma once
// A complete, playable drop machine scene on a headless engine: the player with a profile, the
// machine object (view, sound, machine), five trap doors, nine pay lines with their line
// objects, buttons that the tap ray hits, displays, the free-spin panel, a coin shower and an
// explosion template. The machine is a probe that records what tests need to see (spawns,
// draws, evaluations) and can be handed the windows its next evaluations must see.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "drop/drop_slots.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "profile/user_data.h"
#include "rules/records.h"

namespace support {

/// The fixture's symbol kinds, by index. X is the last configured kind and so is never drawn.
enum DropKind { R, B, G, Y, P, O, W, S, X, DropKindCount };

/// A window from its three rows (top, middle, bottom), one letter of "RBGYPOWSX" per column.
std::array<int, 15> DropWindow(const char* top, const char* middle, const char* bottom);

class ProbeDropSlots : public drop::DropSlots {
  public:
    struct Spawn {
        uint64_t frame;
        int r, s;
    };
    struct Evaluation {
        uint64_t frame;
        std::vector<int> window;
        double sum;  ///< the positive line values of this evaluation
        int scatterCount;
    };

    /// Windows the next evaluations see, in order: the slots' kinds are set to them first.
    std::deque<std::array<int, 15>> scriptedWindows;
    std::vector<Spawn> spawns;
    std::vector<uint64_t> drawFrames;  ///< the frame of every kind draw
    std::vector<Evaluation> evaluations;
    std::vector<double> spinRequests;  ///< every Deduction asked for, accepted or not
    std::vector<double> credits;       ///< every AddCoins amount

    void SpawnSymbol(int r, int s) override;
    int GenerateNewID() override;
    void CalculatePayout() override;
    platform::Routine Spin(double Deduction) override;
    void AddCoins(double amount, bool increment) override;

    /// Writes a window into the slot records and faceIcons (kinds only; bodies are untouched).
    void SetWindow(const std::array<int, 15>& window);
    void ClearProbe();
};

struct DropOptions {
    uint64_t seed = 0x5eed5107ULL;
    bool withPlayer = true;
    bool withExplosion = true;
    common::PayoutOrder order = common::PayoutOrder::fromLeft;
    /// Last changes to the machine before its set-up runs (bad configurations, other kinds).
    std::function<void(ProbeDropSlots&)> configure;
};

class DropFixture {
  public:
    explicit DropFixture(DropOptions options = {});

    platform::Headless h;
    platform::Engine& engine() { return h.engine(); }
    ProbeDropSlots& machine() { return *machine_; }
    common::UserData* user() const { return user_.get(); }
    platform::SceneObject* Button(common::ButtonInfo::FunctionType type) const;
    platform::SceneObject* Door(int t) const { return doors_[t].get(); }

    /// Taps a button through the machine view (a real ray cast); the press lands next frame.
    void TapButton(common::ButtonInfo::FunctionType type);
    /// No flag of the machine is set and no free spin is left.
    bool Idle() const;
    /// Steps until Idle(); false if that takes longer than `maxSeconds`.
    bool StepUntilIdle(double maxSeconds = 30);
    /// On a settled, idle machine: evaluates `windows[0]` as if a paid spin had just dropped it
    /// and lets the machine settle, so the next frame starts a cascade step; the re-evaluations
    /// of the cascade see the later windows.
    void BeginScriptedCascade(std::initializer_list<std::array<int, 15>> windows);
    /// Top of the column stacks: the highest resting point of any symbol body.
    float HighestSymbolTop() const;

    /// Symbol kinds of the fixture (pictures from assets when present, generated otherwise).
    static std::vector<common::IconInfo> Kinds(platform::Engine& engine);

  private:
    ProbeDropSlots* machine_ = nullptr;
    platform::Ref<common::UserData> user_;
    std::array<platform::ObjectRef, 5> doors_;
    std::vector<std::pair<common::ButtonInfo::FunctionType, platform::ObjectRef>> buttons_;
};

}  // namespace support
