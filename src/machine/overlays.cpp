// What a machine draws over itself, and in which order: the pay table, the settings panel, the
// History button and the recall panel, the message panel and the coin offer. The panels are
// drawn by their own classes in overlays/; here the machine hands them what they show and acts
// on what the player chose there.
#include <algorithm>

#include "machine/slot_machine.h"
#include "overlays/pay_table.h"
#include "overlays/style.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "profile/user_data.h"

namespace common {

using platform::Vec2;

namespace {

constexpr double kNoticeSeconds = 2.5;

}  // namespace

void SlotMachine::Lobby() {
    if (LobbyBlocked()) {
        Tell({LobbyRefusal(), ""}, kNoticeSeconds);
        return;
    }
    engine().LoadScene("Lobby");
}

void SlotMachine::PayTable() {
    showPayTable = true;
    settingsPanel.Close();
}

void SlotMachine::DrawPayTable() {
    platform::Gui& gui = engine().gui();
    gui.color = platform::Color::White();
    if (!showPayTable) return;
    const Vec2 screen = engine().ScreenSize();
    const float s = style::Scale(screen);
    // The picture keeps its shape, as large as the view allows inside a margin, over the machine
    // dimmed behind it; its close button stands inside its own corner.
    const float pw = payTableImage && payTableImage->width > 0 ? payTableImage->width
                                                               : static_cast<float>(kPayTableWidth);
    const float ph = payTableImage && payTableImage->height > 0
                         ? payTableImage->height
                         : static_cast<float>(kPayTableHeight);
    const float margin = 16 * s;
    const float fit = std::min((screen.x - 2 * margin) / pw, (screen.y - 2 * margin) / ph);
    const float w = pw * fit, h = ph * fit;
    const platform::Rect panel{(screen.x - w) / 2, (screen.y - h) / 2, w, h};
    gui.Label({0, 0, screen.x, screen.y}, "", platform::FillStyle(style::kScrim));
    gui.BeginGroup(panel, "", style::Panel());
    gui.DrawTexture({0, 0, w, h}, payTableImage);
    const float b = 44 * s;
    const bool close =
        gui.Button({w - b - 8 * s, 8 * s, b, b}, "X", style::Button(style::Px(24, screen)));
    gui.EndGroup();
    if (close) {
        showPayTable = false;
        // The press was the X's: the History button drawn next, where the table was, must not
        // take it too.
        gui.SetPress(std::nullopt);
    }
}

void SlotMachine::Settings() {
    settingsPanel.Toggle();
    if (settingsPanel.IsOpen()) showPayTable = false;
}

void SlotMachine::CloseOverlays() {
    showPayTable = false;
    settingsPanel.Close();
}

void SlotMachine::DrawSettings() {
    if (!settingsPanel.IsOpen()) return;
    platform::Gui& gui = engine().gui();
    // The rows change a copy; the aids store it and make it the machine's, as the deck's switches
    // do.
    Preferences next = settings;
    const SettingsPanel::Choice choice = settingsPanel.Draw(gui, engine().ScreenSize(), HudBottom(),
                                                            deck.Top(), next, !LobbyBlocked());
    if (choice == SettingsPanel::Choice::Reset) {
        if (UserData* profile = userData.get()) profile->ResetProgress();
        engine().LoadScene("Lobby");
    }
    aids.SetPrefs(next);
}

void SlotMachine::History() {
    if (historyPanel.IsOpen())
        historyPanel.Close();
    else
        historyPanel.Open(engine().store());
}

void SlotMachine::OfferCoins() {
    coinOffer.Show(engine().Time());
}

bool SlotMachine::OfferingCoins() const {
    return coinOffer.Showing(engine().Time());
}

void SlotMachine::DrawPlayOverlay() {
    platform::Gui& gui = engine().gui();
    const Vec2 screen = engine().ScreenSize();
    gui.color = platform::Color::White();
    if (DeckCovered()) {
        // Under the feature's screen: seen dimmed, not pressed.
        gui.color = platform::Color{1, 1, 1, 0.35f};
        gui.Label(HistoryButtonRect(), "History", style::Button(style::Px(20, screen)));
        gui.color = platform::Color::White();
    } else if (!historyPanel.IsOpen() && !OverlayOpen() && !aids.MenuOpen() && !PicksPending() &&
               !aids.celebration().Showing() &&
               gui.Button(HistoryButtonRect(), "History", style::Button(style::Px(20, screen)))) {
        // Not over a pick game either: its chests take the presses there; nor over a
        // celebration, which covers the game and takes every tap.
        History();
        // Drawn from the next frame: the press that opened it must not also land on its X.
        return;
    }
    // The coin offer says more than any message, in the same place.
    if (!OfferingCoins() && !OverlayOpen() && !historyPanel.IsOpen())
        DrawMessage(gui, Told(), WindowOnScreen());
    if (!OverlayOpen()) {
        const UserData* profile = userData.get();
        coinOffer.Draw(engine(), WindowOnScreen(), profile ? profile->giftHours : 0);
    }
    if (historyPanel.IsOpen()) {
        PlayTotals session;
        if (const PlayTotals* t = book.SessionTotals()) session = *t;
        historyPanel.Draw(gui, screen, iconInfo, linesInfo.lineInfo, session, engine().store());
    }
}

platform::Rect SlotMachine::HistoryButtonRect() const {
    const Vec2 screen = engine().ScreenSize();
    const float s = style::Scale(screen);
    // A finger's height on a phone, as the deck's buttons are.
    const Vec2 size{120 * s, 84 * s};
    // Under the settings button where it stands in a top corner (beside it is the balance, and
    // the shipped machines' top right is the free-spin counter's); else in the top-right corner.
    platform::SceneView* view = MachineView();
    for (const ButtonInfo& b : buttonInfo) {
        const platform::SceneObject* o = b.sprite.get();
        if (b.functionType != ButtonInfo::FunctionType::Settings || !o || !view) continue;
        const auto* sprite = o->GetComponent<platform::SpriteView>();
        const platform::Vec2 half = sprite ? sprite->BoundsExtents() : platform::Vec2{};
        const platform::Vec3 corner =
            view->WorldToScreenPoint(o->Position() + platform::Vec3{-half.x, -half.y, 0});
        const float x = std::clamp(corner.x, 0.0f, screen.x - size.x);
        const float y = std::clamp(screen.y - corner.y + 8 * s, 0.0f, screen.y - size.y);
        if (y < screen.y / 4) return {x, y, size.x, size.y};
    }
    return {screen.x - size.x - 10 * s, 10 * s, size.x, size.y};
}

}  // namespace common
