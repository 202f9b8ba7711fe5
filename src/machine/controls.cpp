// Buttons, the bet and line steppers, the displays, the spin press and the large-bet question.
#include <algorithm>
#include <any>
#include <cmath>
#include <memory>

#include "machine/slot_machine.h"
#include "overlays/style.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace common {

using platform::Vec2;
using platform::Vec3;

namespace {

// Longest reach of a tap ray into the scene, in scene units.
constexpr float kTapRayLength = 100;

using FunctionType = ButtonInfo::FunctionType;

}  // namespace

// Sets a button's material tint. The material is made the button's own first: buttons built from
// one template share a material, and darkening one must not darken the pay-table button with it.
void TintButton(platform::SceneObject& button, platform::Color tint) {
    auto* view = button.GetComponent<platform::SpriteView>();
    if (!view) return;
    if (!view->material) view->material = std::make_shared<platform::Material>();
    if (view->material->color == tint) return;
    if (view->material.use_count() > 1) {
        view->material = std::make_shared<platform::Material>(*view->material);
    }
    view->material->color = tint;
}

void SlotMachine::PressSpin() {
    // A press first stops autoplay, slams the reels or skips a celebration, when one of those
    // is on; only otherwise is it a new spin.
    if (aids.TakeSpinPress()) return;
    if (scattersLeft > 0) return;
    // A spin the balance cannot pay is refused; the player is told so, not left guessing.
    const bool refused = !IsBusy() && ShortOfCoins();
    object().SendMessage("Spin", std::any(TotalBet()));
    if (refused) OfferCoins();
}

bool SlotMachine::ShortOfCoins() const {
    const UserData* profile = userData.get();
    return profile && scattersLeft == 0 && !profile->CanStake(TotalBet());
}

void SlotMachine::UpdateSpinLight() {
    // A spin darkens and lightens the buttons itself, and a feature's screen keeps them dimmed.
    if (IsBusy() || scattersLeft > 0 || DeckCovered()) return;
    const platform::Color tint =
        ShortOfCoins() ? platform::Color::Grey() : platform::Color::White();
    for (const ButtonInfo& button : buttonInfo)
        if (button.functionType == FunctionType::Spin)
            if (platform::SceneObject* o = button.sprite.get()) TintButton(*o, tint);
}

void SlotMachine::Click(Vec3 position) {
    platform::SceneView* view = MachineView();
    if (!view) return;
    const std::optional<platform::RayHit> hit = view->Raycast(position, kTapRayLength);
    if (!hit || !hit->object) return;
    // Every entry is compared: several entries sharing one object all fire, in list order.
    for (size_t i = 0; i < buttonInfo.size(); ++i) {
        const ButtonInfo& button = buttonInfo[i];
        const platform::SceneObject* target = button.sprite.get();
        if (!target || target != hit->object) continue;
        if (button.functionType != FunctionType::Spin) {
            aids.Play(Cue::Click);
            Invoke(Name(button.functionType), 0);
        } else {
            PressSpin();
        }
    }
}

void SlotMachine::IncreaseBet() {
    if (IsBusy()) return;
    // At or above maxBet (MaxBet may choose an index above it) the next press wraps to 0.
    if (currentBet >= maxBet) {
        currentBet = 0;
    } else {
        currentBet += 1;
    }
    UpdateText();
}

void SlotMachine::DecreaseBet() {
    if (IsBusy()) return;
    if (currentBet <= 0 || currentBet > maxBet) {
        currentBet = maxBet;
    } else {
        currentBet -= 1;
    }
    UpdateText();
}

void SlotMachine::IncreaseLines() {
    if (IsBusy()) return;
    const int n = static_cast<int>(linesInfo.lineInfo.size());
    lineCount = lineCount < n ? lineCount + 1 : 1;
    UpdateText();
    SetVisuals();
}

void SlotMachine::DecreaseLines() {
    if (IsBusy()) return;
    const int n = static_cast<int>(linesInfo.lineInfo.size());
    lineCount = lineCount < 2 ? n : lineCount - 1;
    UpdateText();
    SetVisuals();
}

void SlotMachine::DarkenButtons() {
    for (const ButtonInfo& button : buttonInfo) {
        platform::SceneObject* o = button.sprite.get();
        if (!o) continue;
        const FunctionType f = button.functionType;
        // These stay usable during a spin, so they keep their colour.
        if (f == FunctionType::PayTable || f == FunctionType::Settings ||
            f == FunctionType::Lobby) {
            continue;
        }
        TintButton(*o, platform::Color::Grey());
    }
}

void SlotMachine::LightenButtons() {
    for (const ButtonInfo& button : buttonInfo) {
        if (platform::SceneObject* o = button.sprite.get())
            TintButton(*o, platform::Color::White());
    }
}

void SlotMachine::UpdateText() {
    for (size_t i = 0; i < displayInfo.size(); ++i) {
        platform::TextLabel* label = displayInfo[i].textObject.get();
        if (!label) continue;
        object().SendMessage(DisplayOperation(displayInfo[i].functionType), std::any(label));
    }
}

void SlotMachine::UpdateLineCount(platform::TextLabel* label) {
    if (label) label->text = FormatInteger(lineCount);
}

void SlotMachine::UpdateBetAmount(platform::TextLabel* label) {
    if (label) label->text = FormatCoins(LineBet());
}

void SlotMachine::UpdateTotalBet(platform::TextLabel* label) {
    if (label) label->text = FormatCoins(TotalBet());
}

void SlotMachine::UpdateTotalWin(platform::TextLabel* label) {
    const Coins shown = ShownWin();
    if (label) label->text = shown != 0 ? FormatCoins(shown) : std::string();
}

Coins SlotMachine::ShownWin() const {
    // The celebration counts the same win on the screen: both show one figure.
    if (aids.celebration().Showing()) return aids.celebration().Shown();
    const UserData* profile = userData.get();
    if (!profile || profile->fluxCoins >= profile->coins || totalPayout <= 0) return totalPayout;
    // A credit that is not a win counts last (it came after the win, or with nothing to count).
    const double toCount = std::max(0.0, profile->coins - profile->fluxCoins - creditNotWon_);
    // Whole coins while counting, so the figure runs like a counter rather than flickering.
    return std::max(0.0, std::floor(totalPayout - toCount));
}

void SlotMachine::CountWinUp() {
    const UserData* profile = userData.get();
    const bool fluxCounting = profile && profile->fluxCoins != profile->coins;
    if (!fluxCounting) creditNotWon_ = 0;
    const bool counting = fluxCounting || aids.celebration().Counting();
    // One more refresh after the count ends shows the exact total.
    if (!counting && !winCounting_) return;
    winCounting_ = counting;
    for (const DisplayInfo& display : displayInfo)
        if (display.functionType == DisplayInfo::FunctionType::TotalWin)
            UpdateTotalWin(display.textObject.get());
}

bool SlotMachine::ConfirmLargeBet(Coins stake) {
    const UserData* profile = userData.get();
    if (!settings.confirmLargeBets || !profile || stake <= profile->coins / 2) return true;
    // Game time (engine().Time()), so a paused or stepped game measures the same 3 seconds.
    const double now = engine().Time();
    if (largeBetAskedAt_ >= 0 && now - largeBetAskedAt_ <= kConfirmSeconds &&
        stake == largeBetAsked_) {
        largeBetAskedAt_ = -1;
        Tell({}, 0);
        return true;
    }
    largeBetAskedAt_ = now;
    largeBetAsked_ = stake;
    Tell({"Bet " + FormatCoins(stake) + "?", "Tap MAX BET again to confirm"}, kConfirmSeconds);
    return false;
}

}  // namespace common
