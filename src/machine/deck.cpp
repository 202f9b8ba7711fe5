#include "machine/deck.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "platform/scene_view.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace common {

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

void Deck::UpdateSpinLight() {
    // A spin darkens and lightens the buttons itself, and a feature's screen keeps them dimmed.
    if (m_.IsBusy() || m_.scattersLeft > 0 || m_.DeckCovered()) return;
    const platform::Color tint =
        m_.ShortOfCoins() ? platform::Color::Grey() : platform::Color::White();
    for (const ButtonInfo& button : m_.buttonInfo)
        if (button.functionType == FunctionType::Spin)
            if (platform::SceneObject* o = button.sprite.get()) TintButton(*o, tint);
}

void Deck::Click(platform::Vec3 position) {
    platform::SceneView* view = m_.MachineView();
    if (!view) return;
    const std::optional<platform::RayHit> hit = view->Raycast(position, kTapRayLength);
    if (!hit || !hit->object) return;
    // Every entry is compared: several entries sharing one object all fire, in list order.
    for (size_t i = 0; i < m_.buttonInfo.size(); ++i) {
        const ButtonInfo& button = m_.buttonInfo[i];
        const platform::SceneObject* target = button.sprite.get();
        if (!target || target != hit->object) continue;
        if (button.functionType != FunctionType::Spin) {
            m_.aids.Play(Cue::Click);
            m_.Invoke(Name(button.functionType), 0);
        } else {
            m_.PressSpin();
        }
    }
}

void Deck::IncreaseBet() {
    if (m_.IsBusy()) return;
    // At or above m_.maxBet (MaxBet may choose an index above it) the next press wraps to 0.
    if (m_.currentBet >= m_.maxBet) {
        m_.currentBet = 0;
    } else {
        m_.currentBet += 1;
    }
    UpdateText();
}

void Deck::DecreaseBet() {
    if (m_.IsBusy()) return;
    if (m_.currentBet <= 0 || m_.currentBet > m_.maxBet) {
        m_.currentBet = m_.maxBet;
    } else {
        m_.currentBet -= 1;
    }
    UpdateText();
}

void Deck::IncreaseLines() {
    if (m_.IsBusy()) return;
    const int n = static_cast<int>(m_.linesInfo.lineInfo.size());
    m_.lineCount = m_.lineCount < n ? m_.lineCount + 1 : 1;
    UpdateText();
    m_.SetVisuals();
}

void Deck::DecreaseLines() {
    if (m_.IsBusy()) return;
    const int n = static_cast<int>(m_.linesInfo.lineInfo.size());
    m_.lineCount = m_.lineCount < 2 ? n : m_.lineCount - 1;
    UpdateText();
    m_.SetVisuals();
}

void Deck::DarkenButtons() {
    for (const ButtonInfo& button : m_.buttonInfo) {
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

void Deck::LightenButtons() {
    for (const ButtonInfo& button : m_.buttonInfo) {
        if (platform::SceneObject* o = button.sprite.get())
            TintButton(*o, platform::Color::White());
    }
}

void Deck::UpdateText() {
    using Display = DisplayInfo::FunctionType;
    for (const DisplayInfo& display : m_.displayInfo) {
        platform::TextLabel* label = display.textObject.get();
        if (!label) continue;
        switch (display.functionType) {
            case Display::LineCount:
                UpdateLineCount(label);
                break;
            case Display::BetAmount:
                UpdateBetAmount(label);
                break;
            case Display::TotalBet:
                UpdateTotalBet(label);
                break;
            case Display::TotalWin:
                UpdateTotalWin(label);
                break;
        }
    }
}

void Deck::UpdateLineCount(platform::TextLabel* label) {
    if (label) label->text = FormatInteger(m_.lineCount);
}

void Deck::UpdateBetAmount(platform::TextLabel* label) {
    if (label) label->text = FormatCoins(m_.LineBet());
}

void Deck::UpdateTotalBet(platform::TextLabel* label) {
    if (label) label->text = FormatCoins(m_.TotalBet());
}

void Deck::UpdateTotalWin(platform::TextLabel* label) {
    const Coins shown = ShownWin();
    if (label) label->text = shown != 0 ? FormatCoins(shown) : std::string();
}

Coins Deck::ShownWin() const {
    // The celebration counts the same win on the screen: both show one figure.
    if (m_.aids.celebration().Showing()) return m_.aids.celebration().Shown();
    const UserData* profile = m_.userData.get();
    if (!profile || profile->fluxCoins >= profile->coins || m_.totalPayout <= 0)
        return m_.totalPayout;
    // A credit that is not a win counts last (it came after the win, or with nothing to count).
    const double toCount = std::max(0.0, profile->coins - profile->fluxCoins - creditNotWon_);
    // Whole coins while counting, so the figure runs like a counter rather than flickering.
    return std::max(0.0, std::floor(m_.totalPayout - toCount));
}

void Deck::CountWinUp() {
    const UserData* profile = m_.userData.get();
    const bool fluxCounting = profile && profile->fluxCoins != profile->coins;
    if (!fluxCounting) creditNotWon_ = 0;
    const bool counting = fluxCounting || m_.aids.celebration().Counting();
    // One more refresh after the count ends shows the exact total.
    if (!counting && !winCounting_) return;
    winCounting_ = counting;
    for (const DisplayInfo& display : m_.displayInfo)
        if (display.functionType == DisplayInfo::FunctionType::TotalWin)
            UpdateTotalWin(display.textObject.get());
}

bool Deck::ConfirmLargeBet(Coins stake) {
    const UserData* profile = m_.userData.get();
    if (!m_.settings.confirmLargeBets || !profile || stake <= profile->coins / 2) return true;
    // Game time (m_.engine().Time()), so a paused or stepped game measures the same 3 seconds.
    const double now = m_.engine().Time();
    if (largeBetAskedAt_ >= 0 && now - largeBetAskedAt_ <= kConfirmSeconds &&
        stake == largeBetAsked_) {
        largeBetAskedAt_ = -1;
        m_.Tell({}, 0);
        return true;
    }
    largeBetAskedAt_ = now;
    largeBetAsked_ = stake;
    m_.Tell({"Bet " + FormatCoins(stake) + "?", "Tap MAX BET again to confirm"}, kConfirmSeconds);
    return false;
}

float Deck::Top() const {
    const float height = m_.engine().ScreenSize().y;
    platform::SceneView* view = m_.MachineView();
    if (!view) return height;
    float top = height;
    // The deck is what stands in the lower half (a settings button in a top corner is not).
    auto take = [&](const platform::SceneObject* o, float halfHeight) {
        if (!o || !o->ActiveInHierarchy()) return;
        if (height - view->WorldToScreenPoint(o->Position()).y < height / 2) return;
        const platform::Vec3 at =
            view->WorldToScreenPoint(o->Position() + platform::Vec3{0, halfHeight, 0});
        top = std::min(top, height - at.y);
    };
    for (const ButtonInfo& b : m_.buttonInfo) {
        const platform::SceneObject* o = b.sprite.get();
        const auto* sprite = o ? o->GetComponent<platform::SpriteView>() : nullptr;
        take(o, sprite ? sprite->BoundsExtents().y : 0);
    }
    for (const DisplayInfo& d : m_.displayInfo) {
        const platform::TextLabel* label = d.textObject.get();
        // A display's text stands on its point with its caption a line above it.
        if (label) take(&label->object(), 1.5f * label->fontSize);
    }
    return std::max(0.0f, top);
}

}  // namespace common
