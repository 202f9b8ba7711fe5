/*
 * Builds a reel machine scene in code and drives it for tests. The constructor starts a headless
 * engine with the chosen seed and runs Build, which creates the player, the machine and the
 * objects around it inside one engine batch and wires them into the machine's fields. References
 * kept along the way let the helpers find buttons, displays and items later, turn them into screen
 * points for taps, and step the engine until the machine reaches a wanted state. Forced windows
 * change the strips after the normal build, so a spin then runs as usual on known symbols.
 */
#include "reel_fixture.h"

#include <algorithm>
#include <memory>

#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene_view.h"

namespace support {

using common::ButtonInfo;
using common::DisplayInfo;
using common::Frequency;
using common::IconType;
using platform::ObjectRef;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

// The order must match the StandardKind enum: Build appends the kinds to iconInfo in this order,
// and the windows name a kind by that index. The four numbers are the pays for runs of two to
// five, so five lemons pay 10 and two pay nothing.
std::vector<KindSpec> StandardKinds() {
    return {
        {"cherry", IconType::Normal, Frequency::MostCommon, 0, 1, 2, 5},
        {"lemon", IconType::Normal, Frequency::MostCommon, 0, 2, 4, 10},
        {"orange", IconType::Normal, Frequency::Common, 0, 3, 6, 15},
        {"plum", IconType::Normal, Frequency::Common, 0, 4, 8, 20},
        {"bell", IconType::Normal, Frequency::LessCommon, 0, 5, 10, 25},
        {"bar", IconType::Normal, Frequency::LessCommon, 0, 10, 20, 50},
        {"seven", IconType::Normal, Frequency::Rare, 0, 20, 50, 100},
        {"wild", IconType::Wild, Frequency::Rare, 0, 25, 75, 200},
        {"scatter", IconType::Scatter, Frequency::LessCommon, 0, 0, 0, 0},
        {"bonus", IconType::Bonus, Frequency::LessCommon, 0, 0, 0, 0},
        {"empty", IconType::Normal, Frequency::MostCommon, 0, 0, 0, 0},
    };
}

// The kind depends on the reel alone: cell 4 is on reel 1 (4 / 3) and gets a plum, while reels 0,
// 2 and 4 hold oranges. Neighbouring reels always differ, so no line can start a run of two from
// either side.
Window NoWinWindow() {
    Window w{};
    for (int c = 0; c < 15; ++c)
        w[c] = (c / 3) % 2 == 0 ? kOrange : kPlum;
    return w;
}

// Rows 0 and 1 of each reel are overwritten; row 2 keeps its alternating oranges and plums. Of the
// nine default lines, TTMBB also starts with two lemons, but a run of two pays 0.
Window TwoPayingLines() {
    Window w = NoWinWindow();
    for (int r = 0; r < 5; ++r) {
        w[3 * r] = kLemon;
        w[3 * r + 1] = kCherry;
    }
    return w;
}

// --- ScriptedReels ------------------------------------------------------------------------------

void ScriptedReels::UpdateIconsPerReel() {
    // The base build must come first: it makes the strips and their objects, which the forced
    // window then overwrites. Each build uses up one queued window.
    VegasSlots::UpdateIconsPerReel();
    if (windows.empty()) return;
    const Window w = windows.front();
    windows.pop_front();
    // A window has 15 cells, so this relies on there being at most five reels.
    for (size_t r = 0; r < reelInfo.size(); ++r) {
        auto& strip = reelInfo[r].slotOrder;
        const int len = static_cast<int>(strip.size());
        // The last slot of a strip is the top row, and rows go down towards the front. With six
        // slots on reel 1, slots 5, 4 and 3 take cells 3, 4 and 5. A strip shorter than three
        // slots takes only the upper rows.
        for (int k = 0; k < 3 && len - 1 - k >= 0; ++k) {
            common::SlotInfo& slot = strip[len - 1 - k];
            slot.ID = w[3 * r + k];
            // The picture has to follow the new ID, or the reel would show another symbol than the
            // one evaluated. A slot without a sprite object still gets its ID.
            if (SceneObject* o = slot.sprite.get())
                if (auto* view = o->GetComponent<platform::SpriteView>())
                    view->sprite = iconInfo[slot.ID].sprite;
        }
    }
}

void ScriptedReels::Spin(double Deduction) {
    requests.push_back(Deduction);
    // The flag is read before the call because it is also set after a request made during a
    // running spin; only a change from false to true counts as accepted. Such a second request
    // adds to requests but not to acceptedSpins.
    const bool was = spinning;
    VegasSlots::Spin(Deduction);
    if (!was && spinning) ++acceptedSpins;
}

// --- the scene ----------------------------------------------------------------------------------

namespace {

platform::EngineServices Services(uint64_t seed) {
    platform::EngineServices s;
    s.seed = seed;
    return s;
}

// Nine classic lines first, then more shapes for machines with up to 20 lines (T, M, B rows).
constexpr const char* kLineRows[20] = {
    "MMMMM", "TTTTT", "BBBBB", "TMBMT", "BMTMB", "TTMBB", "BBMTT", "MTTTM", "MBBBM", "TMMMT",
    "BMMMB", "MTMTM", "MBMBM", "TMTMT", "BMBMB", "MMTMM", "MMBMM", "TTBTT", "BBTBB", "TBTBT"};

// Anything other than T or M counts as the bottom row, so a typing error in kLineRows would not be
// noticed here.
common::LineNumbersInfo::slot Row(char c) {
    using S = common::LineNumbersInfo::slot;
    return c == 'T' ? S::Top : c == 'M' ? S::Middle : S::Bottom;
}

// The scale goes from 0.8 at the start to 1 at the end of the clip's length of 1.
platform::AnimationClip AnimClip(const std::string& name) {
    platform::AnimationClip clip;
    clip.name = name;
    clip.length = 1;
    clip.scale = {{0, 0.8f}, {1, 1}};
    return clip;
}

}  // namespace

// The engine is a member declared before options, so it takes the seed before o is moved from.
// Drawing is switched off before Build creates the first object.
ReelFixture::ReelFixture(ReelOptions o) : h(Services(o.seed)), options(std::move(o)) {
    if (!options.drawing) h->SetDrawing(false);
    Build();
}

// When the asset cannot be loaded, a generated square of fallbackPx takes its place under the same
// name, so callers can go on to read its size. Errors other than AssetError still pass through.
platform::SpriteRef ReelFixture::Picture(const std::string& rel, int fallbackPx) {
    try {
        return h->assets().LoadTexture(rel);
    } catch (const platform::AssetError&) {
        return h->assets().AddGenerated(rel, fallbackPx, fallbackPx);
    }
}

// Falls back to a clip that has just the name and a length of half a second, so cues can be set up
// without the sound file.
platform::AudioClipRef ReelFixture::Clip(const std::string& name) {
    try {
        return h->assets().LoadClip("sounds/" + name + ".wav");
    } catch (const platform::AssetError&) {
        auto clip = std::make_shared<platform::AudioClip>();
        clip->name = name;
        clip->length = 0.5;
        return clip;
    }
}

// Set-up of the new components waits for EndBatch, which is why their fields can be filled in
// after AddComponent. Objects must therefore be complete, and options.configure applied, before
// the batch ends.
void ReelFixture::Build() {
    platform::Engine& e = h.engine();
    e.BeginBatch();

    // The player first: its set-up loads the balance the machine's set-up then finds.
    if (options.coins) {
        // Written before the profile's set-up reads the store. Without options.coins nothing is
        // written, and the profile starts as on a first run.
        platform::SettingsStore& store = e.store();
        store.SetInt("Level", 1);
        store.SetFloat("Experience", 0);
        store.SetFloat("LastLevelExperience", 0);
        store.SetFloat("ExperienceToLevel", 1000);
        store.SetDouble("Coins", *options.coins);
    }
    if (options.withPlayer) {
        ObjectRef player = e.CreateObject("Player");
        player->tag = "Player";
        player->AddComponent<platform::SoundOutput>();
        // Makes a child object of the player with a text label and returns a reference to the
        // label, the form in which the profile's fields hold it.
        auto label = [&](const char* name, Vec3 at) {
            ObjectRef o = e.CreateObject(name);
            o->SetParent(player.get());
            o->SetPosition(at);
            o->AddComponent<platform::TextLabel>();
            return o->GetRef<platform::TextLabel>();
        };
        common::UserData& user = player->AddComponent<common::UserData>();
        user.coinText = label("Coins", {-6, 4.5f, 0});
        user.levelText = label("Level", {0, 4.5f, 0});
        user.expText = label("Experience", {4, 4.5f, 0});
        ObjectRef bar = e.CreateObject("ExpBar");
        bar->SetParent(player.get());
        auto& barView = bar->AddComponent<platform::SpriteView>();
        barView.sprite = Picture("pictures/ui/exp_bar.svg", 100);
        user.expBar = bar->GetRef<platform::SpriteView>();
        user.audioInfo = {{"count up", 0.6f, Clip("coin_count")}};
        // Without a player this stays empty, so tests that set withPlayer to false cannot use
        // user().
        user_ = player->GetRef<common::UserData>();
    }

    // The machine object carries the machine view and the machine's own sound output. The
    // window is centred on x = -1 (reels stand at -2.5 w .. 1.5 w), so the view is too.
    ObjectRef mo = e.CreateObject("Vegas Reels");
    mo->SetPosition({-1, 0, -10});
    machineObject_ = mo;
    auto& view = mo->AddComponent<platform::SceneView>();
    view.orthographicSize = 5;
    mo->AddComponent<platform::SoundOutput>();
    ScriptedReels& m = mo->AddComponent<ScriptedReels>();
    machine_ = mo->GetRef<ScriptedReels>();

    // Symbol kinds.
    const float symbolPx = options.generatedSymbols ? 200.0f : 256.0f;
    // The position in options.kinds becomes the index in iconInfo, which is the ID that slots and
    // windows use. Custom kinds therefore need windows written for their own order.
    for (const KindSpec& k : options.kinds) {
        common::IconInfo info;
        info.Name = k.picture;
        info.sprite = options.generatedSymbols
                          ? e.assets().AddGenerated("symbol " + k.picture, 200, 200)
                          : Picture("pictures/symbols/" + k.picture + ".svg", 256);
        // Win frames are numbered from 0 and loading stops at the first one missing: with _win0
        // and _win1 but no _win2 the kind gets two frames, even if _win3 exists. No frames at all
        // is fine and leaves the animation empty.
        for (int f = 0; f < 4; ++f) {
            const std::string rel =
                "pictures/symbols/anim/" + k.picture + "_win" + std::to_string(f) + ".svg";
            try {
                info.spriteAnimation.push_back(e.assets().LoadTexture(rel));
            } catch (const platform::AssetError&) {
                break;
            }
        }
        info.animatedFramesPerSecond = 0.1f;
        info.iconType = k.type;
        info.frequency = k.frequency;
        info.xTwo = k.xTwo;
        info.xThree = k.xThree;
        info.xFour = k.xFour;
        info.xFive = k.xFive;
        m.iconInfo.push_back(std::move(info));
    }
    // The height of the first kind stands for all of them; symbolPx matters only when there is no
    // kind or no picture to measure.
    const float unitsHigh = m.iconInfo.empty() || !m.iconInfo[0].sprite
                                ? symbolPx / 100
                                : m.iconInfo[0].sprite->SizeInUnits().y;
    // Without an explicit iconSize the scale makes a symbol 2 units high: a generated 200 px
    // picture is already 2 units, giving 1, and one of 2.56 units gives about 0.78.
    m.iconSize = options.iconSize > 0 ? options.iconSize : 2.0f / unitsHigh;
    m.iconsPerReel = options.iconsPerReel;
    m.iconsPerReelDifference = options.iconsPerReelDifference;
    m.spinSpeed = options.spinSpeed;
    m.reboundAmount = options.reboundAmount;
    m.reboundSpeed = options.reboundSpeed;
    m.payoutOrder = options.order;
    m.maxBet = options.maxBet;
    m.payTableImage = Picture("pictures/ui/pay_table.svg", 400);

    // Sound cues: spin, reel stop, free spins, bonus word, bonus start, bonus music, pick, end.
    const char* cueNames[8] = {"spin_start",  "reel_stop",   "free_spins", "bonus_word",
                               "bonus_start", "bonus_music", "pick",       "bonus_end"};
    // The machine gets its cues by position, so the order of cueNames matters. Fewer than eight
    // cues cut the list short; those past the eighth are called "extra" and play the pick sound.
    for (int i = 0; i < options.audioCues; ++i) {
        common::AudioInfo cue;
        cue.clipName = i < 8 ? cueNames[i] : "extra";
        // Each cue has a volume of its own, from 0.5 for cue 0 to 0.85 for cue 7, so cues can be
        // told apart by volume too.
        cue.audioVolume = 0.5f + 0.05f * static_cast<float>(i);
        cue.audioClip = Clip(i < 8 ? cueNames[i] : "pick");
        // The same clip reference goes to the test and to the machine, so a test can compare clips
        // by cue index.
        cueClips.push_back(cue.audioClip);
        m.audioInfo.push_back(cue);
    }
    // An object of its own, apart from the machine's sound output, lets CountSounds tell the two
    // by object name.
    ObjectRef special = e.CreateObject("SpecialAudio");
    special->SetParent(mo.get());
    special->AddComponent<platform::SoundOutput>();
    specialAudio_ = special->GetRef<platform::SoundOutput>();
    m.specialAudio = specialAudio_;

    ObjectRef shower = e.CreateObject("CoinShower");
    shower->SetPosition({-1, 5, 0});
    auto& emitter = shower->AddComponent<platform::ParticleEmitter>();
    emitter.sprite = Picture("pictures/ui/coin.svg", 64);
    m.coinShower = shower->GetRef<platform::ParticleEmitter>();

    // Pay lines: a line object with its lead-in strip and five segments; boxes alternate sides.
    m.linesInfo.lineBlock = Picture("pictures/ui/line_box.svg", 64);
    m.linesInfo.lineBoxSize = {40, 30};
    m.linesInfo.lineNumberSize = 18.5f;
    m.linesInfo.lineShader = e.assets().LoadShader("line");
    m.linesInfo.lineWidth = 0.08f;
    ObjectRef lineManager = e.CreateObject("LineManager");
    m.lines = lineManager;
    // kLineRows has 20 entries, so a larger count is cut to 20, and a negative one gives no lines.
    const int lineTotal = std::clamp(options.lines, 0, 20);
    for (int i = 0; i < lineTotal; ++i) {
        common::LineInfo line;
        const char* rows = kLineRows[i];
        line.LineNumbers = {Row(rows[0]), Row(rows[1]), Row(rows[2]), Row(rows[3]), Row(rows[4])};
        const bool left = i % 2 == 0;
        line.lineBoxPosition = {left ? -7.5f : 5.5f, 3.0f - 0.6f * static_cast<float>(i / 2), 0};
        // Every line gets its own colour, and the parts stay within 0 to 1 up to the last line:
        // index 19 gives 0.965, 0.24 and 0.77.
        line.thisColor = {0.3f + 0.035f * i, 1 - 0.04f * i, 0.2f + 0.03f * i, 1};
        ObjectRef lo = e.CreateObject("Line " + std::to_string(i + 1));
        lo->AddComponent<platform::LineStrip>();
        for (int s = 0; s < 5; ++s) {
            ObjectRef seg = e.CreateObject("Segment " + std::to_string(s));
            seg->AddComponent<platform::LineStrip>();
            seg->SetParent(lo.get());
        }
        lo->SetParent(lineManager.get());
        line.lineParent = lo;
        m.linesInfo.lineInfo.push_back(std::move(line));
    }

    // Buttons along the bottom edge, each with a collider for the tap ray.
    struct ButtonSpec {
        ButtonInfo::FunctionType type;
        const char* picture;
    };
    const ButtonSpec buttons[] = {
        {ButtonInfo::FunctionType::DecreaseLines, "lines_down"},
        {ButtonInfo::FunctionType::IncreaseLines, "lines_up"},
        {ButtonInfo::FunctionType::DecreaseBet, "bet_down"},
        {ButtonInfo::FunctionType::IncreaseBet, "bet_up"},
        {ButtonInfo::FunctionType::PayTable, "pay_table"},
        {ButtonInfo::FunctionType::MaxBet, "max_bet"},
        {ButtonInfo::FunctionType::Settings, "settings"},
        {ButtonInfo::FunctionType::Lobby, "lobby"},
        {ButtonInfo::FunctionType::EarnCredits, "earn_credits"},
        {ButtonInfo::FunctionType::Spin, "spin"},
    };
    // Ten buttons 1.6 apart run from -8.5 to 5.9; at 1.3 wide each, neighbours keep a gap of 0.3
    // and their colliders have room between them.
    float x = -8.5f;
    for (const ButtonSpec& b : buttons) {
        ObjectRef bo = e.CreateObject(std::string(common::Name(b.type)) + " Button");
        auto& sv = bo->AddComponent<platform::SpriteView>();
        sv.sprite = Picture(std::string("pictures/ui/") + b.picture + ".svg", 200);
        const float w = sv.sprite->SizeInUnits().x;
        // Brings any picture to a width of 1.3 units and keeps its proportions: one 2 units wide
        // is scaled by 0.65.
        bo->SetLocalScale({1.3f / w, 1.3f / w, 1});
        bo->SetPosition({x, -4.2f, 0});
        bo->AddComponent<platform::BoxCollider3D>();
        x += 1.6f;
        m.buttonInfo.push_back({bo, b.type});
        // Kept by type for button() and TapButton, which look here and not in the machine's own
        // list.
        buttons_[b.type] = bo;
    }

    // Number displays above the buttons.
    const DisplayInfo::FunctionType displayTypes[] = {
        DisplayInfo::FunctionType::LineCount, DisplayInfo::FunctionType::BetAmount,
        DisplayInfo::FunctionType::TotalBet, DisplayInfo::FunctionType::TotalWin};
    // The four displays stand at -7, -3, 1 and 5, centred on x = -1 like the view.
    float dx = -7;
    for (DisplayInfo::FunctionType t : displayTypes) {
        ObjectRef d = e.CreateObject(std::string(common::Name(t)) + " Display");
        d->SetPosition({dx, -3.3f, 0});
        d->AddComponent<platform::TextLabel>();
        auto ref = d->GetRef<platform::TextLabel>();
        m.displayInfo.push_back({ref, t});
        displays_[t] = ref;
        dx += 4;
    }

    // The free-spin panel with its counter.
    ObjectRef panel = e.CreateObject("FreeSpinPanel");
    panel->SetPosition({-1, 3.6f, -1});
    panel->AddComponent<platform::SpriteView>().sprite = Picture("pictures/ui/panel.svg", 300);
    ObjectRef count = e.CreateObject("FreeSpinCount");
    count->SetParent(panel.get());
    // The view looks from z = -10, so -1.1 puts the number just in front of the panel at -1.
    count->SetPosition({-1, 3.6f, -1.1f});
    count->AddComponent<platform::TextLabel>();
    m.scatterObject = panel;
    m.scatterCountObject = count->GetRef<platform::TextLabel>();

    // Fade objects: the machine's backdrop fades out while the pick game runs.
    for (const char* name : {"MachineBackdrop", "ReelShade"}) {
        ObjectRef f = e.CreateObject(name);
        f->SetPosition({-1, 0, 5});
        auto& fv = f->AddComponent<platform::SpriteView>();
        fv.sprite = Picture("pictures/backgrounds/reels_machine.svg", 800);
        m.bonusInfo.fadeObjects.push_back(f->GetRef<platform::SpriteView>());
    }

    // The pick game stands far to the right, seen by its own camera.
    const Vec3 bonusAt{100, 0, 0};
    ObjectRef cam = e.CreateObject("BonusCamera");
    cam->SetPosition(bonusAt + Vec3{0, 0, -10});
    auto& bonusView = cam->AddComponent<platform::SceneView>();
    bonusView.depth = 1;
    // The bonus view starts without drawing the scene, so at first only the machine's view shows
    // it.
    bonusView.drawsScene = false;
    cam->AddComponent<platform::SoundOutput>();
    m.bonusInfo.bonusCamera = cam->GetRef<platform::SceneView>();

    ObjectRef background = e.CreateObject("BonusBackground");
    background->SetPosition(bonusAt + Vec3{0, 0, 2});
    background->AddComponent<platform::SpriteView>().sprite =
        Picture("pictures/ui/bonus_background.svg", 800);
    auto& bgAnim = background->AddComponent<platform::Animator>();
    bgAnim.clips["BonusStart"] = AnimClip("BonusStart");
    bgAnim.clips["BonusEnd"] = AnimClip("BonusEnd");
    // This is the output that bonusMusic() returns.
    background->AddComponent<platform::SoundOutput>();
    m.bonusInfo.bonusBackground = background;

    ObjectRef word = e.CreateObject("BonusWord");
    word->SetPosition(bonusAt + Vec3{0, 3, 1});
    word->AddComponent<platform::SpriteView>().sprite = Picture("pictures/ui/bonus_word.svg", 400);
    word->AddComponent<platform::Animator>().clips["ShowBonusWord"] = AnimClip("ShowBonusWord");
    m.bonusInfo.bonusText = word;

    ObjectRef group = e.CreateObject("BonusGame");
    group->SetPosition(bonusAt);
    m.bonusInfo.bonusInfoParent = group;
    ObjectRef picksLeft = e.CreateObject("PicksLeft");
    picksLeft->SetParent(group.get());
    // Positions are in scene coordinates even for a child, so bonusAt is added again here although
    // the parent already stands there.
    picksLeft->SetPosition(bonusAt + Vec3{0, -3.5f, 0});
    picksLeft->AddComponent<platform::TextLabel>();
    m.bonusInfo.bonusAmountText = picksLeft->GetRef<platform::TextLabel>();
    for (int i = 0; i < options.items; ++i) {
        ObjectRef it = e.CreateObject("Item " + std::to_string(i));
        it->tag = "Item";
        it->SetParent(group.get());
        auto& sv = it->AddComponent<platform::SpriteView>();
        sv.sprite = Picture("pictures/ui/pick_item.svg", 150);
        const float w = sv.sprite->SizeInUnits().x;
        it->SetLocalScale({1.5f / w, 1.5f / w, 1});
        const int perRow = 5;
        // Rows of five centred on the bonus camera, 2.2 apart both ways: item 7 is in column 2 of
        // the second row, at x 0 and y -1.2 from bonusAt.
        it->SetPosition(bonusAt + Vec3{2.2f * static_cast<float>(i % perRow - 2),
                                       1.0f - 2.2f * static_cast<float>(i / perRow), 0});
        it->AddComponent<platform::BoxCollider3D>();
        it->AddComponent<common::BonusObjectValue>();
        m.bonusInfo.bonusItemInfo.push_back({it, 0});
    }
    m.bonusInfo.winningAmounts = options.winningAmounts;

    // Called after all defaults are in place, so it can override any of them, and before EndBatch,
    // so the machine's set-up sees the result.
    if (options.configure) options.configure(m);
    e.EndBatch();
}

// --- helpers ------------------------------------------------------------------------------------

SceneObject* ReelFixture::button(ButtonInfo::FunctionType f) const {
    // Uses find because the method is const and an unknown type should give null, not a new entry.
    auto it = buttons_.find(f);
    return it == buttons_.end() ? nullptr : it->second.get();
}

platform::TextLabel* ReelFixture::display(DisplayInfo::FunctionType f) const {
    auto it = displays_.find(f);
    return it == displays_.end() ? nullptr : it->second.get();
}

// Reads the machine's current list, so items changed by options.configure are seen. An index
// outside it, negative ones included, gives null.
SceneObject* ReelFixture::item(int i) const {
    const auto& items = machine().bonusInfo.bonusItemInfo;
    return i >= 0 && i < static_cast<int>(items.size()) ? items[i].object.get() : nullptr;
}

common::BonusObjectValue* ReelFixture::itemValue(int i) const {
    SceneObject* o = item(i);
    return o ? o->GetComponent<common::BonusObjectValue>() : nullptr;
}

platform::SoundOutput* ReelFixture::bonusMusic() const {
    SceneObject* bg = machine().bonusInfo.bonusBackground.get();
    return bg ? bg->GetComponent<platform::SoundOutput>() : nullptr;
}

// The object is read without a null check, so it must exist. The depth of the projected point is
// dropped.
Vec2 ReelFixture::ScreenPoint(const SceneObject* o, const platform::SceneView* view) const {
    if (!view) view = machineObject_->GetComponent<platform::SceneView>();
    const Vec3 p = view->WorldToScreenPoint(o->Position());
    return {p.x, p.y};
}

void ReelFixture::TapButton(ButtonInfo::FunctionType f) {
    h.Tap(ScreenPoint(button(f)));
}

// The items stand 100 units to the right, outside the machine's view, so the point has to be taken
// through the bonus camera. The index must be that of an existing item.
void ReelFixture::TapItem(int i) {
    h.Tap(ScreenPoint(item(i), machine().bonusInfo.bonusCamera.get()));
}

bool ReelFixture::Idle() const {
    const ScriptedReels& m = machine();
    // Reel 0 stands for all the reels. While no reels have been built the machine does not count
    // as idle.
    const bool reelsShown =
        !m.reelInfo.empty() && m.reelInfo[0].reel && m.reelInfo[0].reel->ActiveSelf();
    return !m.spinning && !m.inBonusGame && m.tempBonusState == 0 && reelsShown;
}

// With freeSpinsToo false this can return in a pause between two free spins; with the default it
// also waits for scattersLeft to reach 0.
bool ReelFixture::StepUntilIdle(double maxSeconds, bool freeSpinsToo) {
    return h.StepUntil([&] { return Idle() && (!freeSpinsToo || machine().scattersLeft == 0); },
                       maxSeconds);
}

bool ReelFixture::SpinAndStop(double deduction, double maxSeconds) {
    machine().Spin(deduction);
    // A refused spin returns at once without stepping. If an earlier spin is still running,
    // spinning is true here and the wait is for that one.
    if (!machine().spinning) return false;
    // Only the reels are waited for: a pick game or free spins may still follow, which
    // StepUntilIdle covers.
    return h.StepUntil([&] { return !machine().spinning; }, maxSeconds);
}

size_t ReelFixture::CountSounds(const std::string& objectName, platform::SoundEvent::Kind kind,
                                size_t from) const {
    size_t n = 0;
    // The cast is needed to reach the recorder from a const method; the events are only read. A
    // caller can note the number of events, act, and pass that number as from: with 12 events and
    // from 10, events 10 and 11 are looked at.
    const auto& events = const_cast<platform::Headless&>(h).audio()->events;
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].object == objectName && events[i].kind == kind) ++n;
    return n;
}

}  // namespace support
