#pragma once
// A complete, playable reel machine scene on a headless engine: the player object with its
// profile and labels, the machine with its view, sound, reels, nine (or more) pay lines with line
// objects, buttons that the tap ray hits, displays, the free-spin panel, the pick game with its
// items, camera, background and fade objects, and the sound cues from assets/sounds.
//
// Tests that need a particular outcome queue windows on ScriptedReels: the strips are still
// drawn and built as always, then the last three symbols of each strip are set to the window, so
// the evaluation, the stop and everything after it run the real path.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "profile/user_data.h"
#include "reels/vegas_slots.h"
#include "rules/records.h"

namespace support {

/// A symbol kind of the fixture: its picture is pictures/symbols/<picture>.svg.
struct KindSpec {
    std::string picture;
    common::IconType type = common::IconType::Normal;
    common::Frequency frequency = common::Frequency::MostCommon;
    float xTwo = 0, xThree = 0, xFour = 0, xFive = 0;
};

/// Indices of the standard kinds (StandardKinds()).
enum StandardKind : int {
    kCherry = 0,
    kLemon,
    kOrange,
    kPlum,
    kBell,
    kBar,
    kSeven,
    kWild,
    kScatter,
    kBonus,
    kEmpty
};
/// Ten drawable kinds (seven fruits and figures, a wild, a scatter, a bonus) and a last kind
/// that is never drawn. Pays are whole numbers, so balances stay exact at whole line bets.
std::vector<KindSpec> StandardKinds();

/// A window: kind per cell, cell = 3 * reel + row (row 0 top).
using Window = std::array<int, 15>;
/// A window on which no line pays, no scatter or bonus counts: oranges and plums by reel.
Window NoWinWindow();
/// Top row lemons (10 x the line bet), middle row cherries (5 x), bottom row no run: two lines pay.
Window TwoPayingLines();

class ScriptedReels : public reels::VegasSlots {
  public:
    /// Windows forced on the next builds, first in first out; random draws once empty.
    std::deque<Window> windows;
    /// Every spin request (its deduction), accepted or not.
    std::vector<double> requests;
    int acceptedSpins = 0;

    void UpdateIconsPerReel() override;
    void Spin(double Deduction) override;
};

struct ReelOptions {
    std::vector<KindSpec> kinds = StandardKinds();
    int iconsPerReel = 6;
    int iconsPerReelDifference = 1;
    uint64_t seed = 1;
    int lines = 9;  ///< up to 20
    float spinSpeed = 200;
    int reboundAmount = 1;
    int reboundSpeed = 10;
    /// Scale of the symbol objects; 0 makes the symbols 2 scene units high.
    float iconSize = 0;
    /// Symbol pictures made in code (200 px, 2 units at scale 1) instead of the SVG files.
    bool generatedSymbols = false;
    int items = 5;
    std::vector<float> winningAmounts = {5, 10, 15, 20, 25};
    int audioCues = 8;
    bool withPlayer = true;
    /// Balance stored before the profile loads (a returning player); empty: first run (1000).
    std::optional<double> coins;
    common::PayoutOrder order = common::PayoutOrder::fromLeft;
    int maxBet = 17;
    bool drawing = true;
    /// Last changes to the machine before its set-up runs.
    std::function<void(ScriptedReels&)> configure;
};

/// A reel machine in its own headless engine, with its own player profile and store: fixtures
/// may live side by side.
class ReelFixture {
  public:
    explicit ReelFixture(ReelOptions options = {});
    ReelFixture(const ReelFixture&) = delete;
    ReelFixture& operator=(const ReelFixture&) = delete;

    platform::Headless h;
    ReelOptions options;

    ScriptedReels& machine() const { return *machine_.get(); }
    common::UserData* user() const { return user_.get(); }
    platform::SceneObject* machineObject() const { return machineObject_.get(); }
    platform::SceneObject* button(common::ButtonInfo::FunctionType f) const;
    platform::TextLabel* display(common::DisplayInfo::FunctionType f) const;
    platform::SceneObject* item(int i) const;
    common::BonusObjectValue* itemValue(int i) const;
    platform::SoundOutput* specialAudio() const { return specialAudio_.get(); }
    platform::SoundOutput* bonusMusic() const;

    /// Clip of each cue by index, and the player's count-up clip.
    std::vector<platform::AudioClipRef> cueClips;

    /// Screen point of an object through a view (the machine view by default).
    platform::Vec2 ScreenPoint(const platform::SceneObject* o,
                               const platform::SceneView* view = nullptr) const;
    /// A tap on a button in the next frame, through the real ray cast.
    void TapButton(common::ButtonInfo::FunctionType f);
    /// A tap on a pick item, through the bonus camera.
    void TapItem(int i);

    /// No spin, no pick game open or pending, reels shown again.
    bool Idle() const;
    /// Steps until the machine is idle (and no free spins are left when `freeSpinsToo`).
    bool StepUntilIdle(double maxSeconds = 30, bool freeSpinsToo = true);
    /// Spins through the machine's operation and steps until reel 4 has stopped.
    bool SpinAndStop(double deduction, double maxSeconds = 10);

    /// Sound events of one kind on one object since `from` (an index into the recorder).
    size_t CountSounds(const std::string& objectName, platform::SoundEvent::Kind kind,
                       size_t from = 0) const;

  private:
    void Build();
    platform::SpriteRef Picture(const std::string& relativePath, int fallbackPx);
    platform::AudioClipRef Clip(const std::string& name);

    platform::Ref<ScriptedReels> machine_;
    platform::Ref<common::UserData> user_;
    platform::ObjectRef machineObject_;
    std::map<common::ButtonInfo::FunctionType, platform::ObjectRef> buttons_;
    std::map<common::DisplayInfo::FunctionType, platform::Ref<platform::TextLabel>> displays_;
    platform::Ref<platform::SoundOutput> specialAudio_;
};

}  // namespace support
