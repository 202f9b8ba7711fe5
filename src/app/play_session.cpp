#include "app/play_session.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "machine/slot_machine.h"
#include "overlays/style.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/local_ads.h"
#include "platform/log.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "profile/user_data.h"
#include "scenes/scene_loader.h"
#if defined(SLOTS_HAVE_SDL)
#include "platform/sdl/desktop.h"
#endif

namespace app {

namespace fs = std::filesystem;
using platform::Key;

std::string MachineLock(platform::Engine& engine, const fs::path& assetsRoot,
                        const std::string& scene) {
    if (scene == "Lobby") return {};
    std::vector<common::LevelInfo> machines;
    try {
        machines = scenes::LobbyMachines(assetsRoot);
    } catch (const std::exception& e) {
        // Without the lobby's list the level that opens the machine is unknown: it stays shut.
        return "the level that opens \"" + scene + "\" is unknown (" + e.what() +
               "); opening the lobby";
    }
    const common::UserData* profile = common::UserData::Of(engine);
    const int level = profile ? profile->level : 0;
    for (const common::LevelInfo& m : machines) {
        if (m.sceneName != scene || level >= m.levelToUnlock) continue;
        return "\"" + scene + "\" opens at level " + std::to_string(m.levelToUnlock) +
               " and this profile is at level " + std::to_string(level) + "; opening the lobby";
    }
    return {};
}

std::string OpeningScene(platform::Engine& engine, const fs::path& assetsRoot,
                         const std::string& asked) {
    platform::SettingsStore& store = engine.store();
    const std::optional<std::string> pending = common::PendingPlayScene(store);
    if (!pending) return asked;
    // Nowhere to finish it: the bet goes back in one commit and the game starts as asked, in
    // the lobby when the machine asked for is the one that cannot be opened.
    const auto abandon = [&](const std::string& why) {
        common::AbandonStoredPlays(store, *pending, why, common::UserData::Of(engine));
        return asked == *pending ? std::string("Lobby") : asked;
    };
    std::error_code ec;
    const bool plainName =
        pending->find_first_of("/\\") == std::string::npos && *pending != "." && *pending != "..";
    const fs::path file = assetsRoot / "scenes" / (*pending + ".json");
    if (!plainName || !fs::is_regular_file(file, ec))
        return abandon("the unsettled play names the scene \"" + *pending +
                       "\", which does not exist");
    // The scene's whole check, machine included, as loading it would run it.
    try {
        platform::Assets assets(assetsRoot);
        scenes::ReadSceneFile(file, assets,
                              scenes::ShownName(assetsRoot, "scenes/" + *pending + ".json"));
    } catch (const std::exception& e) {
        return abandon("the unsettled play of \"" + *pending +
                       "\" cannot be finished, its scene is broken (" + e.what() + ")");
    }
    if (*pending == asked) return asked;
    platform::log::Info("an unsettled play is finished first: opening \"" + *pending +
                        "\" instead of \"" + asked + "\"");
    return *pending;
}

fs::path DefaultDataDir() {
    // A relative XDG_DATA_HOME is to be ignored, as the base-directory rules say: it would put
    // the progress wherever the game happens to be started.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "golden-reels";
    fs::path home;
    if (const char* env = std::getenv("HOME"); env && fs::path(env).is_absolute()) home = env;
    // Without HOME (a service, `env -i`), the password database still knows the home folder.
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
            home = pw->pw_dir;
        if (!home.is_absolute()) return {};
    }
    return home / ".local" / "share" / "golden-reels";
}

// --- desktop keys ------------------------------------------------------------------------------

common::SlotMachine* FindMachine(platform::Engine& engine) {
    for (platform::SceneObject* o : engine.AllObjects()) {
        if (o->IsRemoved() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components())
            if (auto* m = dynamic_cast<common::SlotMachine*>(c.get()); m && m->enabled) return m;
    }
    return nullptr;
}

void DesktopKeys::FrameUpdate() {
    if (ads && ads->Showing()) return;
    platform::Input& input = engine().input();
    common::SlotMachine* machine = FindMachine(engine());
    if (machine && machine->OverlayOpen()) {
        // The overlay hides the machine, so its keys only close it.
        if (input.KeyPressed(Key::Escape) || (machine->showPayTable && input.KeyPressed(Key::P)) ||
            (machine->settingsPanel.IsOpen() && input.KeyPressed(Key::S)))
            machine->CloseOverlays();
        return;
    }
    if (input.KeyPressed(Key::Escape)) {
        if (machine && machine->historyPanel.IsOpen())
            machine->Call("History");  // closes the recall panel first
        else if (machine)
            machine->Call("Lobby");  // refuses by itself while a spin or feature would be lost
        else
            engine().RequestQuit();
        return;
    }
    if (!machine) return;
    // With the keyboard's focus on a button, Space presses that button instead (in the GUI).
    if (input.KeyPressed(Key::Space) && !engine().gui().HasFocus()) machine->PressSpin();
    // Under a feature's own screen the deck is dimmed: its keys wait with its buttons.
    if (machine->DeckCovered()) return;
    if (input.KeyPressed(Key::Left)) machine->Call("DecreaseBet");
    if (input.KeyPressed(Key::Right)) machine->Call("IncreaseBet");
    if (input.KeyPressed(Key::Up)) machine->Call("IncreaseLines");
    if (input.KeyPressed(Key::Down)) machine->Call("DecreaseLines");
    if (input.KeyPressed(Key::P)) machine->PayTable();
    if (input.KeyPressed(Key::S)) machine->Settings();
    if (input.KeyPressed(Key::H)) machine->Call("History");
}

// --- the session -------------------------------------------------------------------------------

#if defined(SLOTS_HAVE_SDL)

namespace {
// Only a window's session fills in the player (the headless build has none).
constexpr const char* kPlayerTemplate = "templates/Player.json";
}  // namespace

PlaySession::~PlaySession() {
    engine_.reset();  // its sound sink and scene go before the window (the store, and its lock)
    desktop_.reset();
}

std::unique_ptr<PlaySession> PlaySession::Open(const PlayOptions& o, std::string& error,
                                               int& exitCode) {
    std::unique_ptr<PlaySession> s(new PlaySession());
    std::string why;
    platform::DesktopOptions window;
    window.vsync = o.vsync;
    s->desktop_ = platform::Desktop::Open(window, &why);
    if (!s->desktop_) {
        error = "slots play: " + why + "; " + kHeadlessHint;
        exitCode = 2;
        return nullptr;
    }
    exitCode = 1;
    fs::path dir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    if (dir.empty()) {
        error =
            "slots play: no home folder to keep the progress in (HOME is unset and the "
            "password database has none); set HOME or give --data-dir";
        return nullptr;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "slots play: cannot create the data folder " + dir.string() + ": " + ec.message();
        return nullptr;
    }
    std::unique_ptr<platform::InstanceLock> lock =
        platform::InstanceLock::Acquire(dir / "settings.db", why);
    if (!lock) {
        error = "slots play: " + why;
        return nullptr;
    }
    platform::EngineServices services;
    try {
        services.store = platform::SettingsStore::OpenFile(dir / "settings.db", std::move(lock));
    } catch (const platform::StoreError& e) {
        error = std::string("slots play: ") + e.what();
        return nullptr;
    }
    auto ads = std::make_unique<platform::LocalAdNetwork>(
        platform::LocalAdOptions::FromStore(*services.store));
    s->ads_ = ads.get();
    services.ads = std::move(ads);
    services.clock = platform::SystemClock();
    services.audio = s->desktop_->CreateAudioSink();
    services.assetsRoot = o.assetsRoot;
    services.seed =
        o.seed ? *o.seed
               : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    s->engine_ = std::make_unique<platform::Engine>(std::move(services));
    s->engine_->SetAdCardLook(common::style::AdCard());
    platform::Engine& engine = *s->engine_;
    engine.SetScreenSize(s->desktop_->LogicalSize());

    platform::ObjectRef keys = engine.CreateObject("DesktopKeys");
    keys->KeepAcrossLoads();
    keys->AddComponent<DesktopKeys>().ads = s->ads_;

    scenes::InstallSceneFiles(engine, o.assetsRoot);
    // Only the lobby creates the player; a session started straight in a machine brings the
    // saved profile along first (at the origin, where the lobby stands), since a machine looks
    // for it when it is set up and cannot spin without it, and its level decides whether the
    // machine may open.
    const auto bringProfile = [&] {
        if (common::UserData::Of(engine)) return true;
        try {
            engine.Instantiate(scenes::LoadTemplate(kPlayerTemplate, engine.assets()));
            return true;
        } catch (const std::exception& e) {
            error = std::string("slots play: ") + e.what();
            return false;
        }
    };
    std::string asked = o.scene;
    if (asked != "Lobby") {
        if (!bringProfile()) return nullptr;
        // The lobby's level lock holds whatever the command line asks.
        if (const std::string why = MachineLock(engine, o.assetsRoot, asked); !why.empty()) {
            platform::log::Warning(why);
            asked = "Lobby";
        }
    }
    // An unsettled play is finished first, in its own machine, whatever scene was asked for.
    const std::string scene = OpeningScene(engine, o.assetsRoot, asked);
    if (scene != "Lobby" && !bringProfile()) return nullptr;
    if (!engine.LoadScene(scene) || !engine.LastSceneError().empty()) {
        error = "slots play: " + engine.LastSceneError();
        return nullptr;
    }
    exitCode = 0;
    return s;
}

bool PlaySession::Step(double dt, bool draw) {
    platform::WindowEvents ev = desktop_->Poll();
    if (ev.closeRequested) return false;
    drew_ = false;
    redraw_ = redraw_ || ev.redraw;
    if (ev.hidden != hidden_) {
        hidden_ = ev.hidden;
        engine_->audio().SetPaused(hidden_);
        if (!hidden_) redraw_ = true;
    }
    if (hidden_) return true;
    platform::FrameInput in = std::move(ev.input);
    in.dt = dt;
    for (Key k : in.keysPressed) {
        if (k == Key::M) {
            muted_ = !muted_;
            engine_->audio().SetMuted(muted_);
        } else if (k == Key::F11) {
            desktop_->ToggleFullscreen();
        }
    }
    engine_->SetDrawing(draw);
    // A write that fails (full disk, a file made read-only) ends the session: playing on would
    // show coins that are not saved. A failure inside a timed routine reaches here only through
    // the store's record of it.
    try {
        engine_->RunFrame(in);
    } catch (const platform::StoreError& e) {
        storeFailure_ = e.what();
    }
    if (storeFailure_.empty()) storeFailure_ = engine_->store().WriteFailure();
    if (!storeFailure_.empty()) return false;
    if (draw && (!onlyChanges_ || redraw_ || engine_->DrawListChanged())) {
        desktop_->Draw(engine_->LastDrawList());
        drew_ = true;
        redraw_ = false;
    }
    return true;
}

void PlaySession::Present() {
    desktop_->Present();
}

platform::Image PlaySession::Capture() {
    return desktop_->Capture();
}

void PlaySession::FinishBusyMachine() {
    if (!storeFailure_.empty()) return;  // nothing more can be saved
    engine_->SetDrawing(false);
    const double until = engine_->Time() + 60;
    while (engine_->Time() < until) {
        common::SlotMachine* m = FindMachine(*engine_);
        if (!m || !m->IsBusy()) break;
        platform::FrameInput in;
        in.dt = platform::kFixedFrameSeconds;
        in.screenSize = desktop_->LogicalSize();
        engine_->RunFrame(in);
    }
}

#endif  // SLOTS_HAVE_SDL

}  // namespace app
