// The game in a web page: the same session as the desktop window, driven by the browser's frame
// callback, with its progress in the page's persistent folder. The page reads a small JSON
// status through slots_status() (balance, scene, frame times).
#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/announcer.h"
#include "app/play_session.h"
#include "drop/drop_slots.h"
#include "machine/slot_machine.h"
#include "platform/sdl/desktop.h"
#include "platform/store.h"
#include "platform/web/page.h"
#include "profile/user_data.h"
#include "reels/vegas_slots.h"

namespace {

namespace web = platform::web;

// The intervals between the last frames of one kind, for their median.
class FrameTimes {
  public:
    void Add(double ms) {
        ms_.push_back(ms);
        if (ms_.size() > 600) ms_.pop_front();
    }
    double Median() const {
        if (ms_.empty()) return 0;
        std::vector<double> sorted(ms_.begin(), ms_.end());
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
    size_t Count() const { return ms_.size(); }

  private:
    std::deque<double> ms_;
};

struct WebGame {
    std::unique_ptr<app::PlaySession> session;
    std::string error;
    double lastFrameMs = 0, firstFrameMs = 0;
    long frames = 0;
    FrameTimes lobby, machine, spinning;
    app::FramePacer pacer;
    long drawn = 0;
    nlohmann::json lastPressed;  ///< the GUI button a press reached last (tests check taps)
    app::Announcer announcer;
    std::string controls;  ///< the controls the page's screen-reader layer was given last
    std::string status = R"({"ready":false})";
};

WebGame& Game() {
    static WebGame game;
    return game;
}

enum class State { Lobby, Machine, Spinning };

State StateOf(platform::Engine& engine) {
    common::SlotMachine* m = app::FindMachine(engine);
    if (!m) return State::Lobby;
    return m->IsBusy() ? State::Spinning : State::Machine;
}

void UpdateStatus(WebGame& g) {
    nlohmann::json s;
    s["ready"] = g.session != nullptr && g.error.empty();
    s["error"] = g.error;
    s["frames"] = g.frames;
    s["firstFrameMs"] = g.firstFrameMs;
    s["drawn"] = g.drawn;
    s["idle"] = g.pacer.Idle();
    s["frameMs"] = {{"lobby", g.lobby.Median()},
                    {"machine", g.machine.Median()},
                    {"spinning", g.spinning.Median()}};
    s["frameCounts"] = {{"lobby", g.lobby.Count()},
                        {"machine", g.machine.Count()},
                        {"spinning", g.spinning.Count()}};
    if (g.session) {
        platform::Engine& engine = g.session->engine();
        s["scene"] = engine.CurrentScene();
        common::SlotMachine* m = app::FindMachine(engine);
        s["machine"] = !m                                    ? ""
                       : dynamic_cast<reels::VegasSlots*>(m) ? "reels"
                       : dynamic_cast<drop::DropSlots*>(m)   ? "drop"
                                                             : "other";
        s["spinning"] = m && m->IsBusy();
        if (m) {
            s["lines"] = m->lineCount;
            s["bet"] = m->currentBet;
            s["totalBet"] = m->TotalBet();
            s["payTable"] = m->showPayTable;
            s["settings"] = m->settingsPanel.IsOpen();
            // The deck's buttons are scene objects: where their pictures were drawn last frame
            // (page pixels of the 1280x720 game, origin top left), with their function.
            nlohmann::json deck = nlohmann::json::array();
            for (const common::ButtonInfo& b : m->buttonInfo) {
                if (!b.sprite) continue;
                for (const platform::DrawItem& d : engine.LastDrawList().scene) {
                    if (d.object != b.sprite.get()) continue;
                    deck.push_back({{"function", static_cast<int>(b.functionType)},
                                    {"x", d.center.x - d.size.x / 2},
                                    {"y", d.center.y - d.size.y / 2},
                                    {"w", d.size.x},
                                    {"h", d.size.y}});
                    break;
                }
            }
            s["deck"] = std::move(deck);
        }
        platform::SceneObject* player = engine.FindWithTag("Player");
        if (auto* profile = player ? player->GetComponent<common::UserData>() : nullptr)
            s["balance"] = static_cast<double>(profile->coins);
        // The buttons of the frame drawn last, where a click reaches them (page pixels of the
        // 1280x720 game, origin top left): the lobby's machine entries are those in a group.
        nlohmann::json buttons = nlohmann::json::array();
        int depth = 0;
        for (const platform::GuiCommand& c : engine.LastDrawList().gui) {
            if (c.kind == platform::GuiCommand::BeginGroup) ++depth;
            if (c.kind == platform::GuiCommand::EndGroup) --depth;
            const bool control =
                c.kind == platform::GuiCommand::Button || c.kind == platform::GuiCommand::Target;
            if (!control || c.clip.w <= 0 || c.clip.h <= 0) continue;
            nlohmann::json b = {
                {"x", c.clip.x},        {"y", c.clip.y},
                {"w", c.clip.w},        {"h", c.clip.h},
                {"text", c.text},       {"name", c.name},
                {"focused", c.focused}, {"deck", c.kind == platform::GuiCommand::Target},
                {"grouped", depth > 0}};
            if (c.pressed) {
                g.lastPressed = b;
                g.lastPressed["frame"] = g.frames;
            }
            buttons.push_back(std::move(b));
        }
        s["buttons"] = std::move(buttons);
        s["lastPressed"] = g.lastPressed;
        s["overlay"] = m && m->OverlayOpen();
    }
    g.status = s.dump();
}

// The page's screen-reader layer: the frame's controls, handed over when they changed.
void UpdateControls(WebGame& g) {
    platform::Engine& engine = g.session->engine();
    nlohmann::json list = nlohmann::json::array();
    for (const platform::GuiCommand& c : engine.LastDrawList().gui) {
        if (c.kind != platform::GuiCommand::Button && c.kind != platform::GuiCommand::Target)
            continue;
        if (c.clip.w <= 0 || c.clip.h <= 0) continue;
        list.push_back({{"name", c.name.empty() ? c.text : c.name},
                        {"x", c.clip.x},
                        {"y", c.clip.y},
                        {"w", c.clip.w},
                        {"h", c.clip.h},
                        {"focused", c.focused}});
    }
    const platform::Vec2 screen = engine.ScreenSize();
    std::string json =
        nlohmann::json{{"w", screen.x}, {"h", screen.y}, {"controls", std::move(list)}}.dump();
    if (json == g.controls) return;
    g.controls = std::move(json);
    web::SetControls(g.controls);
}

void Stop(WebGame& g, const std::string& why) {
    g.error = why;
    web::ShowMessage(why);
    web::StopFrames();
    UpdateStatus(g);
}

void Frame() {
    WebGame& g = Game();
    // What the last frame committed reaches the browser's storage before the game goes on.
    if (web::FlushUnderWay()) return;
    const double now = web::NowMs();
    platform::Engine& engine = g.session->engine();
    // The browser calls at the display's rate; while nothing moves most calls do nothing but
    // look for input (FramePacer).
    if (g.frames > 0 && g.pacer.Idle()) {
        const double interval = g.pacer.Interval(0, engine.Time(), engine.NextTimedWake());
        if (now - g.lastFrameMs < interval * 1000 && !g.session->desktop().WaitForEvents(0)) return;
    }
    if (g.frames > 0 && !g.pacer.Idle()) {
        const double interval = now - g.lastFrameMs;
        switch (StateOf(g.session->engine())) {
            case State::Lobby:
                g.lobby.Add(interval);
                break;
            case State::Machine:
                g.machine.Add(interval);
                break;
            case State::Spinning:
                g.spinning.Add(interval);
                break;
        }
    }
    const double dt = g.frames == 0 ? 1.0 / 60
                                    : std::clamp((now - g.lastFrameMs) / 1000, 0.0,
                                                 app::FramePacer::kLongestStep);
    g.lastFrameMs = now;
    if (!g.session->Step(dt)) {
        web::FlushProgress();
        Stop(g, g.session->StoreFailure().empty()
                    ? "The game has stopped."
                    : g.session->StoreFailure() +
                          " (the game stopped; the balance saved last is kept)");
        return;
    }
    if (g.session->Drew()) {
        g.session->Present();
        ++g.drawn;
    }
    g.pacer.Frame(engine.DrawListChanged());
    for (const std::string& line : g.announcer.Update(engine))
        web::Announce(line);
    if (g.session->Drew()) UpdateControls(g);
    web::FlushProgress();
    if (g.frames++ == 0) g.firstFrameMs = web::NowMs();
    UpdateStatus(g);
}

}  // namespace

extern "C" __attribute__((used, visibility("default"))) const char* slots_status() {
    return Game().status.c_str();
}

// A screen reader pressed control `index` of the page's layer: the game presses it next frame.
extern "C" __attribute__((used, visibility("default"))) void slots_press_control(int index) {
    WebGame& g = Game();
    if (g.session) g.session->engine().gui().PressControl(index);
}

int main() {
    WebGame& g = Game();
    app::PlayOptions options;
    options.dataDir = web::kProgressFolder;
    options.assetsRoot = "/assets";
    options.vsync = false;  // the browser's frame callback sets the pace
    options.seed =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    int code = 0;
    // A store that cannot be opened (a damaged file) stops here, before anything is written and
    // before any copy to the browser's storage: the stored file stays as it was.
    g.session = app::PlaySession::Open(options, g.error, code);
    if (!g.session) {
        if (g.error.empty()) g.error = "The game could not start.";
        web::ShowMessage(g.error);
        UpdateStatus(g);
        return 0;
    }
    g.session->RedrawOnlyChanges(true);
    UpdateStatus(g);
    web::RunFrames(Frame);
    return 0;
}
