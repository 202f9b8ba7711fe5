// Turbo, slam stop, autoplay and the big-win celebration of a machine.
#include "machine/player_aids.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "machine/slot_machine.h"
#include "overlays/spoken.h"
#include "overlays/style.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_view.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace common {

namespace {

using platform::Color;
using platform::GuiStyle;
using platform::Rect;
using platform::Vec2;

// Seconds of the celebration's count and of its stay afterwards, by tier; turbo halves both.
constexpr std::array<float, 4> kCountSeconds = {0, 3.0f, 4.5f, 6.0f};
constexpr float kHoldSeconds = 1.5f;
// A feature's moment stands this long (no count).
constexpr float kMomentSeconds = 2.5f;
// Shorter than the wait before the first free spin, which it does not hold back.
constexpr float kFreeSpinsWonSeconds = 1.8f;
// The tiers' thresholds, in total bets.
constexpr float kBigTimes = 10, kSuperTimes = 25, kMegaTimes = 50;

// Autoplay's pause between spins: long enough to see a win, short when nothing was won.
constexpr float kRestAfterWin = 1.0f;
constexpr float kRestAfterLoss = 0.4f;
// An autoplayed pick game takes one pick this long after the items can be picked.
constexpr float kAutoPickSeconds = 2.0f;
// How long the reason autoplay stopped stays up.
constexpr double kStopMessageSeconds = 4;

// The amounts the autoplay menu steps through for its two limits (0: no limit).
constexpr std::array<float, 12> kLimitSteps = {0,    50,   100,   250,   500,   1000,
                                               2500, 5000, 10000, 25000, 50000, 100000};

float StepLimit(float current, int direction) {
    if (direction > 0) {
        for (float v : kLimitSteps)
            if (v > current) return v;
        return kLimitSteps.back();
    }
    for (auto it = kLimitSteps.rbegin(); it != kLimitSteps.rend(); ++it)
        if (*it < current) return *it;
    return 0;
}

using platform::FillStyle;
using platform::TextStyle;

const char* const kCoinPicture = "pictures/ui/coin.svg";
const char* const kFanfareSound = "sounds/celebration.wav";
// In the order of Cue.
const std::array<const char*, 3> kCueSounds = {"sounds/click.wav", "sounds/win_small.wav",
                                               "sounds/win_medium.wav"};
// A win from this many total bets plays the medium win's sound.
constexpr double kMediumWinTimes = 2;

std::string LimitText(float v) {
    return v > 0 ? FormatGrouped(v, 0) : std::string("Off");
}

int Px(float v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

// --- tiers and the celebration ----------------------------------------------------------------

WinTier TierOf(Coins win, Coins totalBet) {
    if (!(totalBet > 0) || !(win > 0)) return WinTier::None;
    if (win >= kMegaTimes * totalBet) return WinTier::Mega;
    if (win >= kSuperTimes * totalBet) return WinTier::Super;
    if (win >= kBigTimes * totalBet) return WinTier::Big;
    return WinTier::None;
}

const char* TierTitle(WinTier tier) {
    switch (tier) {
        case WinTier::Big:
            return "BIG WIN";
        case WinTier::Super:
            return "SUPER WIN";
        case WinTier::Mega:
            return "MEGA WIN";
        case WinTier::None:
            break;
    }
    return "";
}

std::optional<Cue> WinCue(Coins win, Coins totalBet) {
    if (!(win > 0)) return std::nullopt;
    return totalBet > 0 && win < kMediumWinTimes * totalBet ? Cue::SmallWin : Cue::MediumWin;
}

void Celebration::Start(WinTier tier, Coins amount, Coins totalBet, bool turbo, bool still) {
    showing_ = tier != WinTier::None;
    moment_ = Moment::Win;
    tier_ = tier;
    amount_ = amount;
    bet_ = totalBet;
    still_ = still;
    const float pace = turbo ? 0.5f : 1.0f;
    duration_ = still ? 0 : kCountSeconds[static_cast<size_t>(tier)] * pace;
    hold_ = kHoldSeconds * pace * (still ? 2 : 1);
    elapsed_ = 0;
}

void Celebration::StartMoment(Moment moment, Coins amount, bool turbo, bool still) {
    Start(WinTier::Big, amount, 0, turbo, still);
    moment_ = moment;
    tier_ = WinTier::None;
    hold_ = kMomentSeconds * (turbo ? 0.5f : 1.0f);
    // Spins won are said, not counted, and gone before the first of them spins.
    if (moment == Moment::FreeSpinsWon) {
        duration_ = 0;
        hold_ = std::min(hold_, kFreeSpinsWonSeconds);
    }
}

void Celebration::Update(float dt) {
    if (!Showing()) return;
    elapsed_ += dt;
    if (elapsed_ >= duration_ + hold_) showing_ = false;
}

void Celebration::Skip() {
    if (!Showing()) return;
    if (elapsed_ < duration_)
        elapsed_ = duration_;
    else
        showing_ = false;
}

Coins Celebration::Shown() const {
    if (!Showing() || elapsed_ >= duration_ || duration_ <= 0) return amount_;
    // Fast at first and slowing toward the end, like a counter running out of breath.
    // Whole coins while counting, as the WIN display counts.
    const float x = elapsed_ / duration_;
    return std::min(amount_, std::floor(amount_ * static_cast<double>(1 - (1 - x) * (1 - x))));
}

float Celebration::TimeOfShare(float share) const {
    // The inverse of Shown's curve: share = 1 - (1 - x)^2.
    if (share <= 0 || duration_ <= 0) return 0;
    if (share >= 1) return duration_;
    return duration_ * (1 - std::sqrt(1 - share));
}

WinTier Celebration::ShownTier() const {
    if (moment_ != Moment::Win || tier_ == WinTier::None) return WinTier::None;
    // The title starts at BIG and climbs only as far as the win goes.
    const WinTier reached = TierOf(Shown(), bet_);
    return std::clamp(reached, WinTier::Big, tier_);
}

std::string Celebration::Title() const {
    switch (moment_) {
        case Moment::Win:
            return TierTitle(ShownTier());
        case Moment::FreeSpinsWon:
            return "FREE SPINS";
        case Moment::PickTotal:
            return "BONUS WIN";
        case Moment::FreeSpinsTotal:
            return "FREE SPINS WIN";
    }
    return "";
}

float Celebration::TitleScale() const {
    if (still_) return 1;
    // Since the title last changed: the start, or the count passing SUPER's or MEGA's threshold.
    float since = elapsed_;
    if (moment_ == Moment::Win && amount_ > 0) {
        for (float times : {kSuperTimes, kMegaTimes}) {
            const float share = times * bet_ / amount_;
            if (share > 1) break;
            const float at = TimeOfShare(share);
            if (elapsed_ >= at) since = elapsed_ - at;
        }
    }
    if (since >= kTitleGrowSeconds) return 1;
    // Grows in past its size and settles back: 0.3 to 1.12, then 1.
    const float x = since / kTitleGrowSeconds;
    return x < 0.75f ? 0.3f + 0.82f * (x / 0.75f) : 1.12f - 0.12f * ((x - 0.75f) / 0.25f);
}

void Celebration::Draw(platform::Gui& gui, Vec2 screen, const platform::ParticleEmitter* fountain,
                       const platform::TextureRef& coin) const {
    if (!Showing()) return;
    const float s = style::Scale(screen);
    const Color before = gui.color;
    gui.color = Color::White();
    gui.Label({0, 0, screen.x, screen.y}, "", FillStyle(style::kScrim));
    if (fountain && coin && !still_) {
        // The coins rise from the bottom centre, a twelfth of the screen's height a unit.
        const float unit = screen.y / 12;
        for (const platform::ParticleEmitter::Particle& p : fountain->Particles()) {
            const float size = p.size * unit;
            const Rect r{screen.x / 2 + p.position.x * unit - size / 2,
                         screen.y - p.position.y * unit - size / 2, size, size};
            // Only whole coins: one half past an edge would be drawn beyond the view.
            if (r.x < 0 || r.y < 0 || r.x + r.w > screen.x || r.y + r.h > screen.y) continue;
            gui.DrawTexture(r, coin);
        }
    }
    const std::string title = Title();
    const float grow = TitleScale();
    const int size = Px((ShownTier() == WinTier::Mega ? 120 : 104) * s * grow);
    const float h = 150 * s * std::max(1.0f, grow);
    // Narrower than the view by the glow's reach on each side, so no copy passes its edges.
    const float reach = 9 * s;
    const Rect titleRect{reach, screen.y * 0.22f + 75 * s - h / 2, screen.x - 2 * reach, h};
    // A soft glow behind: faint copies of the same size all around, so the halo follows the
    // letters (a larger copy would stand out as a second, blurred title). Then a dark outline
    // around and the gold fill on top.
    const Color glow{1, 0.75f, 0.2f, 0.12f};
    const float g = reach, gd = g * 0.7071f;
    for (const Vec2 d : {Vec2{-g, 0}, Vec2{g, 0}, Vec2{0, -g}, Vec2{0, g}, Vec2{-gd, -gd},
                         Vec2{gd, -gd}, Vec2{-gd, gd}, Vec2{gd, gd}})
        gui.Label({titleRect.x + d.x, titleRect.y + d.y, titleRect.w, titleRect.h}, title,
                  TextStyle(size, glow));
    const Color outline{0.3f, 0.08f, 0, 1};
    const float o = 4 * s;
    for (const Vec2 d : {Vec2{-o, 0}, Vec2{o, 0}, Vec2{0, -o}, Vec2{0, o}})
        gui.Label({titleRect.x + d.x, titleRect.y + d.y, titleRect.w, titleRect.h}, title,
                  TextStyle(size, outline));
    gui.Label(titleRect, title, style::Title(size));
    const std::string amount = moment_ == Moment::FreeSpinsWon
                                   ? FormatInteger(static_cast<int64_t>(std::lround(amount_)))
                                   : FormatCoins(Shown());
    gui.Label({0, screen.y * 0.45f, screen.x, 110 * s}, amount, TextStyle(Px(84 * s)));
    gui.Label({0, screen.y * 0.72f, screen.x, 40 * s},
              Counting() ? "Tap to skip" : "Tap to continue",
              TextStyle(Px(28 * s), style::kSoftText));
    gui.color = before;
}

void PlayerAids::CelebrateMoment(Celebration::Moment moment, Coins amount) {
    if (!Prefs().bigWins || !(amount > 0)) return;
    // A big win of the same spin is celebrated first; the moment then has nothing to add.
    if (celebration_.Showing()) return;
    celebration_.StartMoment(moment, amount, m_.settings.turbo, m_.settings.reducedMotion);
    StartFountain(false);  // the feature's own cue plays
}

void PlayerAids::StartFountain(bool fanfare) {
    if (!fountainTried_) {
        // Made once; a picture or sound that cannot be loaded is said once, and the
        // celebration goes on without it.
        fountainTried_ = true;
        platform::Assets& assets = m_.engine().assets();
        try {
            coin_ = assets.LoadTexture(kCoinPicture);
        } catch (const platform::AssetError& e) {
            platform::log::Warning(std::string("the celebration's coins are left out: ") +
                                   e.what());
        }
        try {
            fanfare_ = assets.LoadClip(kFanfareSound);
        } catch (const platform::AssetError& e) {
            platform::log::Warning(std::string("the celebration plays silent: ") + e.what());
        }
        platform::ObjectRef o = m_.engine().CreateObject("CoinFountain");
        auto& emitter = o->AddComponent<platform::ParticleEmitter>();
        emitter.rate = 40;
        emitter.lifetime = 2.2f;
        emitter.speed = 11;
        emitter.spread = 3;
        emitter.direction = {0, 1, 0};
        emitter.gravity = -9.8f;
        emitter.size = 0.45f;
        emitter.maxParticles = 120;
        // Stepped and drawn by the celebration, over its backdrop: the scene's own pass would
        // draw the coins under it.
        emitter.enabled = false;
        fountain_ = o->GetRef<platform::ParticleEmitter>();
    }
    if (fanfare && fanfare_)
        if (platform::SoundOutput* out = m_.OwnSound()) out->PlayOneShot(fanfare_);
}

void PlayerAids::Play(Cue cue) {
    if (!cuesTried_) {
        cuesTried_ = true;
        for (size_t i = 0; i < kCueSounds.size(); ++i) {
            try {
                cues_[i] = m_.engine().assets().LoadClip(kCueSounds[i]);
            } catch (const platform::AssetError& e) {
                platform::log::Warning(std::string("a sound is left out: ") + e.what());
            }
        }
    }
    const platform::AudioClipRef& clip = cues_[static_cast<size_t>(cue)];
    if (clip)
        if (platform::SoundOutput* out = m_.OwnSound()) out->PlayOneShot(clip);
}

// --- preferences --------------------------------------------------------------------------------

void PlayerAids::EnsureLoaded() {
    if (loaded_) return;
    m_.settings = Preferences::Load(m_.engine().store());
    m_.settings.Apply(m_.engine());
    style::SetHighContrast(m_.settings.highContrast);
    loaded_ = true;
}

const Preferences& PlayerAids::Prefs() {
    EnsureLoaded();
    return m_.settings;
}

void PlayerAids::SetPrefs(const Preferences& p) {
    EnsureLoaded();
    if (p == m_.settings) return;
    p.Save(m_.engine().store());
    m_.settings = p;
    p.Apply(m_.engine());
    style::SetHighContrast(p.highContrast);
}

// --- the frame step ----------------------------------------------------------------------------

void PlayerAids::FrameStep() {
    EnsureLoaded();
    const float dt = m_.engine().DeltaTime();
    if (m_.book.SpinsTaken() != seenSpins_) {
        seenSpins_ = m_.book.SpinsTaken();
        spinOpen_ = true;
        spinIsFree_ = m_.book.play && m_.book.play->freeSpin;
    }
    if (spinOpen_ && !m_.SpinInProgress()) {
        spinOpen_ = false;
        Settled(m_.book.SpinWin(), m_.book.SpinBet());
    }
    celebration_.Update(dt);
    if (platform::ParticleEmitter* f = fountain_.get()) {
        f->emission.enabled = celebration_.Showing() && !m_.settings.reducedMotion;
        if (f->emission.enabled || !f->Particles().empty()) f->FrameUpdate();
    }
    RunAutoplay(dt);
}

void PlayerAids::Settled(Coins win, Coins bet) {
    const WinTier tier = TierOf(win, bet);
    if (m_.settings.bigWins && tier != WinTier::None) {
        celebration_.Start(tier, win, bet, m_.settings.turbo, m_.settings.reducedMotion);
        StartFountain(true);
    } else if (const std::optional<Cue> cue = WinCue(win, bet)) {
        Play(*cue);
    }
    if (spinIsFree_) {
        // A free spin: its win joins the run's, said when the last one ends.
        freeSpinsTotal_ += win;
        if (m_.scattersLeft == 0) {
            CelebrateMoment(Celebration::Moment::FreeSpinsTotal, freeSpinsTotal_);
            freeSpinsTotal_ = 0;
        }
    }
    rest_ = win > 0 ? kRestAfterWin : kRestAfterLoss;
    if (m_.settings.turbo) rest_ *= 0.5f;
    if (!autoplayOn_) return;
    if (running_.stopWinAbove > 0 && win > running_.stopWinAbove) {
        StopAutoplay(AutoplayEnd::BigWin);
        return;
    }
    UserData* user = m_.userData.get();
    if (user && running_.stopBalanceBelow > 0 && user->coins < running_.stopBalanceBelow)
        StopAutoplay(AutoplayEnd::LowBalance);
}

bool PlayerAids::FeatureOpen() {
    const int* bonus = m_.BonusState();
    return m_.scattersLeft > 0 || m_.PicksPending() || (bonus && *bonus > 0);
}

void PlayerAids::StartAutoplay(const AutoplayChoice& choice) {
    Preferences p = Prefs();
    p.autoplay = choice;
    SetPrefs(p);
    running_ = choice;
    autoplayOn_ = true;
    left_ = choice.spins > 0 ? choice.spins : -1;
    lastEnd_ = AutoplayEnd::None;
    pickWait_ = 0;
    menuOpen_ = false;
}

void PlayerAids::StopAutoplay(AutoplayEnd why) {
    if (!autoplayOn_) return;
    autoplayOn_ = false;
    lastEnd_ = why;
    // A stop the player did not ask for is said, or autoplay would seem to have stalled.
    std::string reason;
    switch (why) {
        case AutoplayEnd::Done:
            reason = "All " + FormatInteger(running_.spins) + " spins played";
            break;
        case AutoplayEnd::Feature:
            reason = "A feature started";
            break;
        case AutoplayEnd::BigWin:
            reason = "A win above " + FormatGrouped(running_.stopWinAbove, 0);
            break;
        case AutoplayEnd::LowBalance:
            reason = "The balance fell below " + FormatGrouped(running_.stopBalanceBelow, 0);
            break;
        case AutoplayEnd::CannotPay:
            reason = "Not enough coins for the bet";
            break;
        case AutoplayEnd::Pressed:
        case AutoplayEnd::None:
            return;
    }
    m_.Tell({"Autoplay stopped", reason}, kStopMessageSeconds);
}

void PlayerAids::RunAutoplay(float dt) {
    if (!autoplayOn_) return;
    if (running_.stopOnFeature && FeatureOpen()) {
        StopAutoplay(AutoplayEnd::Feature);
        return;
    }
    // Nothing behind an ad card: the player could not follow it (free spins, like any running
    // spin, go on as they do without autoplay).
    if (m_.AdShowing()) return;
    // Free spins play on by themselves; a pick game inside autoplay picks for the player.
    if (m_.CanAutoPick()) {
        pickWait_ += dt;
        if (pickWait_ >= kAutoPickSeconds) {
            pickWait_ = 0;
            m_.AutoPick();
        }
        return;
    }
    pickWait_ = 0;
    UserData* user = m_.userData.get();
    if (spinOpen_ || m_.LobbyBlocked() || celebration_.Showing() || !user) return;
    if (user->fluxCoins != user->coins) return;  // the win counts up first
    rest_ -= dt;
    if (rest_ > 0) return;

    if (left_ == 0) {
        StopAutoplay(AutoplayEnd::Done);
        return;
    }
    if (running_.stopBalanceBelow > 0 && user->coins < running_.stopBalanceBelow) {
        StopAutoplay(AutoplayEnd::LowBalance);
        return;
    }
    const uint64_t before = m_.book.SpinsTaken();
    if (user->CanStake(m_.TotalBet())) m_.RequestSpin(m_.TotalBet());
    if (m_.book.SpinsTaken() == before) {
        // Refused (the balance cannot pay, or the machine would not take it): asking again every
        // frame would only keep the loop busy.
        StopAutoplay(AutoplayEnd::CannotPay);
        return;
    }
    if (left_ > 0) --left_;
}

// --- presses ------------------------------------------------------------------------------------

bool PlayerAids::TakePress(platform::Vec3 position) {
    if (celebration_.Showing()) {
        celebration_.Skip();
        pressUsed_ = true;  // a closing tap must not also land on a deck button
        return true;
    }
    if (menuOpen_) return true;  // the menu is modal; its own buttons act in the GUI pass
    if (m_.showPayTable || m_.DeckCovered()) return false;
    const Vec2 at{position.x, m_.engine().ScreenSize().y - position.y};
    return turboRect_.Contains(at) || autoRect_.Contains(at);
}

bool PlayerAids::TakeSpinPress() {
    if (celebration_.Showing()) {
        celebration_.Skip();
        return true;
    }
    if (menuOpen_) return true;
    if (autoplayOn_) {
        StopAutoplay(AutoplayEnd::Pressed);
        return true;
    }
    if (Prefs().slamStop && m_.CanSlamStop()) {
        m_.SlamStop();
        return true;
    }
    return false;
}

void PlayerAids::OpenMenu() {
    menuChoice_ = Prefs().autoplay;
    menuOpen_ = true;
}

// --- the GUI step -------------------------------------------------------------------------------

void PlayerAids::PlaceButtons(Vec2 screen) {
    const float s = style::Scale(screen);
    // As tall as wide: a finger's width on a phone (the deck's own buttons are as large).
    const Vec2 size{84 * s, 84 * s};
    // Between the spin button and the lobby button where the deck has both; else bottom right.
    platform::SceneView* view = m_.MachineView();
    const platform::SceneObject* spin = nullptr;
    const platform::SceneObject* home = nullptr;
    for (const ButtonInfo& b : m_.buttonInfo) {
        if (b.functionType == ButtonInfo::FunctionType::Spin && b.sprite) spin = b.sprite.get();
        if (b.functionType == ButtonInfo::FunctionType::Lobby && b.sprite) home = b.sprite.get();
    }
    Vec2 mid{screen.x - size.x - 12 * s, screen.y - 40 * s};
    if (view && spin && home) {
        const platform::Vec3 a = view->WorldToScreenPoint(spin->Position());
        const platform::Vec3 b = view->WorldToScreenPoint(home->Position());
        mid = {(a.x + b.x) / 2, screen.y - (a.y + b.y) / 2};
    }
    const float gap = 6 * s;
    turboRect_ = {mid.x - size.x - gap / 2, mid.y - size.y / 2, size.x, size.y};
    autoRect_ = {mid.x + gap / 2, mid.y - size.y / 2, size.x, size.y};
}

void PlayerAids::DrawDeckButtons(platform::Gui& gui) {
    const float s = turboRect_.h / 84;
    const int font = Px(19 * s);
    // Under a panel they are not drawn at all: the panel covers the deck they stand on.
    if (m_.OverlayOpen() || m_.historyPanel.IsOpen()) return;
    // Under the pick game's backdrop they show dimmed and do nothing.
    const bool covered = m_.DeckCovered();
    const bool live = !celebration_.Showing() && !menuOpen_ && !pressUsed_ && !covered;
    const Color before = gui.color;
    if (covered) gui.color = Color{1, 1, 1, 0.35f};
    const GuiStyle turbo = style::Button(font, Prefs().turbo);
    const std::string autoText =
        autoplayOn_ ? (left_ >= 0 ? "STOP " + FormatInteger(left_) : std::string("STOP"))
                    : std::string("AUTO");
    const GuiStyle autoStyle = style::Button(font, autoplayOn_);
    if (!live) {
        gui.Label(turboRect_, "TURBO", turbo);
        gui.Label(autoRect_, autoText, autoStyle);
        gui.color = before;
        return;
    }
    if (gui.Button(turboRect_, "TURBO", turbo)) {
        Play(Cue::Click);
        Preferences p = Prefs();
        p.turbo = !p.turbo;
        SetPrefs(p);
    }
    if (gui.Button(autoRect_, autoText, autoStyle)) {
        Play(Cue::Click);
        if (autoplayOn_)
            StopAutoplay(AutoplayEnd::Pressed);
        else
            OpenMenu();
    }
}

void PlayerAids::DrawMenu(platform::Gui& gui, Vec2 screen) {
    const float s = style::Scale(screen);
    const float w = 720 * s, h = 380 * s;
    menuRect_ = {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
    // Modal: the machine dims behind it.
    gui.Label({0, 0, screen.x, screen.y}, "", FillStyle(style::kScrim));
    const int font = Px(22 * s);
    GuiStyle box = style::Panel();
    box.fontSize = Px(30 * s);
    gui.BeginGroup(menuRect_, "AUTOPLAY", box);
    const GuiStyle text = TextStyle(font, Color::White(), platform::GuiAlign::MiddleLeft);
    auto choice = [&](bool on) { return style::Button(font, on); };
    const float left = 24 * s, row = 58 * s, bh = 44 * s;

    float y = 64 * s;
    gui.Label({left, y, 120 * s, bh}, "Spins", text);
    for (size_t i = 0; i < kAutoplayCounts.size(); ++i) {
        const int n = kAutoplayCounts[i];
        const Rect r{140 * s + static_cast<float>(i) * 114 * s, y, 108 * s, bh};
        if (gui.Button(r, n > 0 ? FormatInteger(n) : "No limit", choice(menuChoice_.spins == n)))
            menuChoice_.spins = n;
    }
    y += row;
    gui.Label({left, y, 460 * s, bh}, "Stop on any feature", text);
    if (gui.Button({500 * s, y, 196 * s, bh}, menuChoice_.stopOnFeature ? "ON" : "OFF",
                   choice(menuChoice_.stopOnFeature)))
        menuChoice_.stopOnFeature = !menuChoice_.stopOnFeature;
    auto stepper = [&](const char* title, float& value) {
        y += row;
        gui.Label({left, y, 460 * s, bh}, title, text);
        if (gui.Button({500 * s, y, 44 * s, bh}, "-", choice(false))) value = StepLimit(value, -1);
        gui.Label({544 * s, y, 108 * s, bh}, LimitText(value), TextStyle(font));
        if (gui.Button({652 * s, y, 44 * s, bh}, "+", choice(false))) value = StepLimit(value, 1);
    };
    stepper("Stop when one win exceeds", menuChoice_.stopWinAbove);
    stepper("Stop when the balance falls below", menuChoice_.stopBalanceBelow);

    y += row + 10 * s;
    const AutoplayChoice picked = menuChoice_;
    const bool start = gui.Button({w / 2 - 200 * s, y, 190 * s, 50 * s}, "START", choice(true));
    const bool cancel = gui.Button({w / 2 + 10 * s, y, 190 * s, 50 * s}, "CANCEL", choice(false));
    gui.EndGroup();
    if (start) StartAutoplay(picked);
    if (cancel) menuOpen_ = false;
}

std::vector<PlayerAids::DeckTarget> PlayerAids::DeckTargets(Vec2 screen) const {
    std::vector<DeckTarget> out;
    platform::SceneView* view = m_.MachineView();
    // Where a press reaches the deck's buttons: not under a panel, the menu or a celebration.
    if (!view || m_.OverlayOpen() || m_.historyPanel.IsOpen() || menuOpen_ ||
        celebration_.Showing() || m_.DeckCovered())
        return out;
    for (size_t i = 0; i < m_.buttonInfo.size(); ++i) {
        const platform::SceneObject* o = m_.buttonInfo[i].sprite.get();
        if (!o || !o->ActiveInHierarchy()) continue;
        const auto* sprite = o->GetComponent<platform::SpriteView>();
        if (!sprite) continue;
        const Vec2 half = sprite->BoundsExtents();
        const platform::Vec3 a =
            view->WorldToScreenPoint(o->Position() + platform::Vec3{-half.x, -half.y, 0});
        const platform::Vec3 b =
            view->WorldToScreenPoint(o->Position() + platform::Vec3{half.x, half.y, 0});
        const Rect r{std::min(a.x, b.x), screen.y - std::max(a.y, b.y), std::abs(b.x - a.x),
                     std::abs(b.y - a.y)};
        if (r.w > 0 && r.h > 0) out.push_back({r, i});
    }
    // The keyboard goes through them as the eye reads: the top row, then the deck left to right.
    std::stable_sort(out.begin(), out.end(), [&](const DeckTarget& x, const DeckTarget& y) {
        const bool xTop = x.rect.y + x.rect.h / 2 < screen.y / 2;
        const bool yTop = y.rect.y + y.rect.h / 2 < screen.y / 2;
        if (xTop != yTop) return xTop;
        return x.rect.x < y.rect.x;
    });
    return out;
}

void PlayerAids::DrawDeckTargets(platform::Gui& gui, const std::vector<DeckTarget>& targets,
                                 bool beforeTurbo) {
    for (const DeckTarget& t : targets) {
        if ((t.rect.x < turboRect_.x || t.rect.y + t.rect.h < turboRect_.y) != beforeTurbo)
            continue;
        const ButtonInfo& b = m_.buttonInfo[t.button];
        if (!gui.Target(t.rect, spoken::DeckButton(b.functionType))) continue;
        // As a click on it does.
        if (b.functionType == ButtonInfo::FunctionType::Spin)
            m_.PressSpin();
        else
            m_.Invoke(Name(b.functionType), 0);
    }
}

void PlayerAids::GuiStep() {
    platform::Gui& gui = m_.engine().gui();
    const Vec2 screen = m_.engine().ScreenSize();
    PlaceButtons(screen);
    const std::vector<DeckTarget> targets = DeckTargets(screen);
    DrawDeckTargets(gui, targets, true);
    DrawDeckButtons(gui);
    DrawDeckTargets(gui, targets, false);
    if (menuOpen_) DrawMenu(gui, screen);
    celebration_.Draw(gui, screen, fountain_.get(), coin_);
    pressUsed_ = false;
}

}  // namespace common
