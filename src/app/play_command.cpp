#include "app/play_command.h"

#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/number_options.h"
#include "machine/slot_machine.h"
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

namespace {
constexpr const char* kHeadlessHint =
    "the headless commands work without one: slots validate, "
    "slots sim, slots par";
// A day of fixed frames: more than any scripted session runs.
constexpr uint64_t kMaxFrames = 24 * 3600 * 60;

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of one frame: the game's own thread (events, engine, draw calls), and the whole
// process, which adds the threads of the sound mixer and of a software rasteriser (Xvfb's GL).
class FrameTimer {
  public:
    FrameTimer()
        : thread_(CpuSeconds(CLOCK_THREAD_CPUTIME_ID)),
          process_(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID)) {}
    void Stop(FrameStats& stats) const {
        stats.gameMs.push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread_) * 1000);
        stats.processMs.push_back((CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process_) * 1000);
    }

  private:
    double thread_, process_;
};

std::optional<Key> KeyByName(const std::string& name) {
    static const std::pair<const char*, Key> names[] = {
        {"Space", Key::Space}, {"Left", Key::Left}, {"Right", Key::Right},   {"Up", Key::Up},
        {"Down", Key::Down},   {"P", Key::P},       {"M", Key::M},           {"H", Key::H},
        {"S", Key::S},         {"F11", Key::F11},   {"Escape", Key::Escape},
    };
    for (auto& [n, k] : names)
        if (name == n) return k;
    return std::nullopt;
}
}  // namespace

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
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "golden-reels";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "golden-reels";
}

// --- scripts -----------------------------------------------------------------------------------

std::vector<ScriptStep> ParseScript(std::istream& in, const std::string& name) {
    std::vector<ScriptStep> steps;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            throw ScriptError(name + " line " + std::to_string(number) + ": " + why + " in \"" +
                              line +
                              "\"; expected \"<frame> tap <x> <y>\", \"<frame> touch <x> "
                              "<y>\", \"<frame> key <name>\" or \"<frame> screenshot "
                              "<file.png>\"");
        };
        ScriptStep step;
        char* end = nullptr;
        long frame = std::strtol(first.c_str(), &end, 10);
        if (*end != '\0' || frame < 1 || frame > 100'000'000)
            fail("the frame is not a whole number from 1");
        step.frame = static_cast<int>(frame);
        std::string command, rest;
        words >> command;
        if (command == "tap" || command == "touch") {
            step.kind = command == "tap" ? ScriptStep::Tap : ScriptStep::Touch;
            if (!(words >> step.at.x >> step.at.y)) fail("the point is missing or not two numbers");
        } else if (command == "key") {
            std::string keyName;
            words >> keyName;
            auto k = KeyByName(keyName);
            if (!k)
                fail("unknown key \"" + keyName +
                     "\" (Space, Left, Right, Up, Down, P, M, H, S, F11, Escape)");
            step.kind = ScriptStep::Key;
            step.key = *k;
        } else if (command == "screenshot") {
            std::string file;
            if (!(words >> file)) fail("the picture's file is missing");
            step.kind = ScriptStep::Screenshot;
            step.file = file;
        } else {
            fail(command.empty() ? "the command is missing"
                                 : "unknown command \"" + command + "\"");
        }
        if (words >> rest) fail("unexpected \"" + rest + "\"");
        steps.push_back(step);
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return steps;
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
            (machine->showSettings && input.KeyPressed(Key::S)))
            machine->CloseOverlays();
        return;
    }
    if (input.KeyPressed(Key::Escape)) {
        if (machine && machine->showHistory)
            machine->Call("History");  // closes the recall panel first
        else if (machine)
            machine->Call("Lobby");  // refuses by itself while a spin or feature would be lost
        else
            engine().RequestQuit();
        return;
    }
    if (!machine) return;
    if (input.KeyPressed(Key::Space)) machine->PressSpin();
    if (input.KeyPressed(Key::Left)) machine->Call("DecreaseBet");
    if (input.KeyPressed(Key::Right)) machine->Call("IncreaseBet");
    if (input.KeyPressed(Key::Up)) machine->Call("IncreaseLines");
    if (input.KeyPressed(Key::Down)) machine->Call("DecreaseLines");
    if (input.KeyPressed(Key::P)) machine->PayTable();
    if (input.KeyPressed(Key::S)) machine->Settings();
    if (input.KeyPressed(Key::H)) machine->Call("History");
}

// --- statistics --------------------------------------------------------------------------------

double FrameStats::Percentile(const std::vector<double>& ms, double p) {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

void FrameStats::Print(std::ostream& out) const {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto line = [&](const char* what, const std::vector<double>& ms) {
        out << std::fixed << std::setprecision(2) << what << " over " << ms.size()
            << " frames: p50 " << Percentile(ms, 0.5) << " ms, p90 " << Percentile(ms, 0.9)
            << " ms, p99 " << Percentile(ms, 0.99) << " ms, max " << Percentile(ms, 1.0) << " ms\n";
    };
    line("frame CPU time of the game thread", gameMs);
    line("frame CPU time of the whole process (with mixer and rasteriser threads)", processMs);
    out << std::setprecision(1) << "peak resident memory: " << usage.ru_maxrss / 1024.0 << " MB\n";
}

// --- the session -------------------------------------------------------------------------------

#if defined(SLOTS_HAVE_SDL)
namespace {
// The desktop window's own constants: the headless build has no window to step or fill.
constexpr double kFixedStep = platform::kFixedFrameSeconds;
constexpr const char* kPlayerTemplate = "templates/Player.json";

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

PlaySession::~PlaySession() {
    engine_.reset();  // its sound sink and scene go before the window
    lock_.reset();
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
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "slots play: cannot create the data folder " + dir.string() + ": " + ec.message();
        return nullptr;
    }
    s->lock_ = platform::InstanceLock::Acquire(dir / "settings.db", why);
    if (!s->lock_) {
        error = "slots play: " + why;
        return nullptr;
    }
    platform::EngineServices services;
    try {
        services.store = platform::SettingsStore::OpenFile(dir / "settings.db");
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
    platform::Engine& engine = *s->engine_;
    engine.SetScreenSize(s->desktop_->LogicalSize());

    platform::ObjectRef keys = engine.CreateObject("DesktopKeys");
    keys->KeepAcrossLoads();
    keys->AddComponent<DesktopKeys>().ads = s->ads_;

    scenes::InstallSceneFiles(engine, o.assetsRoot);
    // An unsettled play is finished first, in its own machine, whatever scene was asked for.
    const std::string scene = OpeningScene(engine, o.assetsRoot, o.scene);
    // Only the lobby creates the player; a session started straight in a machine brings the
    // saved profile along first (at the origin, where the lobby stands), since a machine looks
    // for it when it is set up and cannot spin without it.
    if (scene != "Lobby") {
        try {
            engine.Instantiate(scenes::LoadTemplate(kPlayerTemplate, engine.assets()));
        } catch (const std::exception& e) {
            error = std::string("slots play: ") + e.what();
            return nullptr;
        }
    }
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
    if (draw) desktop_->Draw(engine_->LastDrawList());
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
        in.dt = kFixedStep;
        in.screenSize = desktop_->LogicalSize();
        engine_->RunFrame(in);
    }
}

namespace {

bool Save(PlaySession& s, const fs::path& file, std::ostream& err) {
    std::string why;
    if (platform::SavePng(s.Capture(), file, &why)) return true;
    err << "slots play: cannot save the screenshot: " << why << "\n";
    return false;
}

// Fixed 1/60 s frames, as fast as they go: the same session gives the same pictures.
int RunScripted(PlaySession& s, const PlayOptions& o, const std::vector<ScriptStep>& steps,
                FrameStats& stats, std::ostream& err) {
    int last = o.frames;
    if (last <= 0) last = steps.empty() ? 1 : steps.back().frame;
    for (const ScriptStep& st : steps)
        if (st.frame > last) {
            err << "slots play: the script has a step at frame " << st.frame
                << " but the run ends at frame " << last << "\n";
            return 1;
        }
    size_t next = 0;
    for (int frame = 1; frame <= last; ++frame) {
        const FrameTimer timer;
        for (size_t i = next; i < steps.size() && steps[i].frame == frame; ++i) {
            const ScriptStep& st = steps[i];
            if (st.kind == ScriptStep::Tap) s.desktop().PushTap(st.at);
            if (st.kind == ScriptStep::Touch) s.desktop().PushFingerTap(st.at);
            if (st.kind == ScriptStep::Key) s.desktop().PushKey(st.key);
        }
        if (!s.Step(kFixedStep)) {
            s.FinishBusyMachine();
            return 0;
        }
        for (; next < steps.size() && steps[next].frame == frame; ++next)
            if (steps[next].kind == ScriptStep::Screenshot && !Save(s, steps[next].file, err))
                return 1;
        if (frame == last && !o.screenshot.empty() && !Save(s, o.screenshot, err)) return 1;
        s.Present();
        timer.Stop(stats);
        if (s.engine().QuitRequested()) break;
    }
    return 0;
}

// Real time at the display's rate; with vsync the present waits for the display, without it
// (some X servers) the loop sleeps out the rest of the frame.
int RunInteractive(PlaySession& s, FrameStats& stats) {
    const double period = 1.0 / std::max(s.desktop().RefreshRate(), 1);
    double last = WallSeconds() - period;
    while (!s.engine().QuitRequested()) {
        const double start = WallSeconds();
        const FrameTimer timer;
        const double dt = std::clamp(start - last, 0.0, 0.1);
        last = start;
        if (!s.Step(dt)) {
            s.FinishBusyMachine();
            break;
        }
        s.Present();
        timer.Stop(stats);
        const double left = period - (WallSeconds() - start);
        if (left > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.001));
    }
    return 0;
}

}  // namespace

#endif  // SLOTS_HAVE_SDL

int RunPlay(const PlayOptions& o, std::ostream& out, std::ostream& err) {
#if defined(SLOTS_HAVE_SDL)
    std::vector<ScriptStep> steps;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            err << "slots play: cannot read the script " << o.script.string() << "\n";
            return 1;
        }
        try {
            steps = ParseScript(in, o.script.string());
        } catch (const ScriptError& e) {
            err << "slots play: " << e.what() << "\n";
            return 1;
        }
    }
    std::string error;
    int code = 0;
    auto session = PlaySession::Open(o, error, code);
    if (!session) {
        err << error << "\n";
        return code;
    }
    FrameStats stats;
    try {
        if (o.frames > 0 || !o.script.empty())
            code = RunScripted(*session, o, steps, stats, err);
        else
            code = RunInteractive(*session, stats);
    } catch (const platform::StoreError& e) {
        // The progress can no longer be saved (disk full, folder gone): stop rather than play on
        // with coins that would be lost.
        err << "slots play: " << e.what() << "\n";
        code = 1;
    }
    if (!session->StoreFailure().empty()) {
        err << "slots play: " << session->StoreFailure()
            << " (the game stopped; the balance saved last is kept)\n";
        code = 1;
    }
    session.reset();
    if (o.stats) stats.Print(out);
    return code;
#else
    (void)o;
    (void)out;
    err << "slots play: this build has no desktop window (configured with SLOTS_HEADLESS_ONLY); "
        << kHeadlessHint << "\n";
    return 2;
#endif
}

void AddPlayCommand(CLI::App& cli) {
    auto* cmd = cli.add_subcommand("play", "Play the game in a window");
    auto o = std::make_shared<PlayOptions>();
    auto frames = std::make_shared<std::string>();
    auto seed = std::make_shared<std::string>();
    cmd->add_option("--data-dir", o->dataDir,
                    "Folder of the saved progress (default: $XDG_DATA_HOME/golden-reels)");
    cmd->add_option("--scene", o->scene, "The scene to start in")->capture_default_str();
    auto* framesOpt =
        cmd->add_option("--frames", *frames, "Run this many fixed 1/60 s frames, then exit");
    cmd->add_option("--screenshot", o->screenshot, "Save the last frame as this PNG file");
    cmd->add_option("--script", o->script,
                    "Timed taps, keys and screenshots: lines \"<frame> tap <x> <y>\", \"<frame> "
                    "key <name>\", \"<frame> screenshot <file.png>\"")
        ->check(CLI::ExistingFile);
    cmd->add_flag("--stats", o->stats, "Print frame CPU time percentiles and peak memory at exit");
    auto* seedOpt =
        cmd->add_option("--seed", *seed, "Seed of the random source (default: the clock)");
    cmd->callback([o, frames, framesOpt, seed, seedOpt] {
        std::optional<uint64_t> seedValue;
        try {
            if (framesOpt->count() > 0)
                o->frames = static_cast<int>(ParseWhole("--frames", *frames, 1, kMaxFrames));
            if (seedOpt->count() > 0) seedValue = ParseWhole("--seed", *seed, 0);
        } catch (const OptionError& e) {
            std::cerr << "slots play: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
        if (!o->screenshot.empty() && o->frames <= 0 && o->script.empty())
            throw CLI::ValidationError("--screenshot",
                                       "needs --frames N or --script (when to save)");
        PlayOptions run = *o;
        run.seed = seedValue;
        run.vsync = run.frames <= 0 && run.script.empty();
        int code = RunPlay(run, std::cout, std::cerr);
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace app
