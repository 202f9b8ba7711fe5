#pragma once
// A lobby scene built in code on a headless engine with a fake clock, and helpers to find and
// press what it draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lobby/lobby.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "profile/user_data.h"
#include "support/player_fixture.h"

namespace lobby_test {

inline platform::TextureRef MakeTexture(const std::string& name) {
    auto t = std::make_shared<platform::Texture>();
    t->name = name;
    t->width = t->height = 64;
    return t;
}

class LobbyTest : public testing::Test {
  protected:
    LobbyTest() {
        auto clock = std::make_unique<platform::FakeClock>();
        clock_ = clock.get();
        h->SetClock(std::move(clock));
        h->RegisterScene("Lobby", [this](platform::Engine& e) {
            platform::ObjectRef o = e.CreateObject("Lobby");
            lobby::Lobby& l = o->AddComponent<lobby::Lobby>();
            Configure(l);
            if (configure) configure(l);
        });
        h->RegisterScene("VegasSlots", [this](platform::Engine&) { ++machineLoads; });
    }

    /// The scene's configuration; tests adjust it with `configure` before loading.
    void Configure(lobby::Lobby& l) {
        l.userDataTemplate = support::PlayerObjectTemplate();
        l.buttonSize = {100, 80};
        l.lockTexture = lockTexture;
        l.lockSize = {40, 40};
        l.lockOffset = {30, 20};
        l.collectionAmount = 500;
        l.hoursBetweenCollection = 2;
        l.coinBonusTexture = giftTexture;
    }

    /// Loads the lobby and runs its first frame (start and the first GUI pass).
    lobby::Lobby& Open() {
        h->LoadScene("Lobby");
        h.Step();
        auto* l = h->Find("Lobby")->GetComponent<lobby::Lobby>();
        EXPECT_NE(l, nullptr);
        return *l;
    }

    std::vector<platform::GuiCommand> Drawn(platform::GuiCommand::Kind kind,
                                            const platform::TextureRef& tex) {
        std::vector<platform::GuiCommand> r;
        for (const auto& c : h->LastDrawList().gui)
            if (c.kind == kind && c.texture == tex) r.push_back(c);
        return r;
    }
    bool GiftShown() { return !Drawn(platform::GuiCommand::Button, giftTexture).empty(); }

    /// The countdown text drawn last frame, checking that it comes as shadow then white text.
    std::string Countdown() {
        std::vector<platform::GuiCommand> texts;
        for (const auto& c : h->LastDrawList().gui)
            if (c.text.rfind("Free Reward In ", 0) == 0) texts.push_back(c);
        if (texts.empty()) return "";
        EXPECT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, texts[1].text);
        EXPECT_EQ(texts[0].style.textColor, platform::Color::Black());
        EXPECT_EQ(texts[1].style.textColor, platform::Color::White());
        return texts[0].text.substr(std::string("Free Reward In ").size());
    }

    /// Presses at the centre of a command's visible part, in the next frame, and runs it.
    void TapOn(const platform::GuiCommand& c) {
        h.Tap({c.clip.x + c.clip.w / 2, h.screenSize.y - (c.clip.y + c.clip.h / 2)});
        h.Step();
    }
    void PressGift() {
        auto gift = Drawn(platform::GuiCommand::Button, giftTexture);
        ASSERT_EQ(gift.size(), 1u);
        TapOn(gift[0]);
    }

    common::UserData* Profile() {
        auto* p = h->FindWithTag("Player");
        return p ? p->GetComponent<common::UserData>() : nullptr;
    }
    std::string Stored() { return h->store().GetString("LastCollection", "<missing>"); }

    platform::Headless h;
    platform::FakeClock* clock_ = nullptr;
    std::function<void(lobby::Lobby&)> configure;
    int machineLoads = 0;
    platform::TextureRef giftTexture = MakeTexture("CoinBonus");
    platform::TextureRef lockTexture = MakeTexture("Lock");
};

}  // namespace lobby_test
