#pragma once
// The game's session in a window, as `slots play` and the browser page both run it: the options,
// the scene it opens, the desktop keys and the session that owns the window, the store and the
// engine. Kept apart from the command line, so that the browser game links only this.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"

namespace common {
class SlotMachine;
}
namespace platform {
class Desktop;
class LocalAdNetwork;
class InstanceLock;
struct Image;
}  // namespace platform

namespace app {

/// What a message about a missing display adds: the commands that need none.
inline constexpr const char* kHeadlessHint =
    "the headless commands work without one: slots validate, slots sim, slots par";

struct PlayOptions {
    std::filesystem::path dataDir;  ///< empty: the user's data folder (DefaultDataDir)
    std::string scene = "Lobby";
    int frames = 0;                    ///< > 0: that many fixed 1/60 s frames, then exit
    std::filesystem::path screenshot;  ///< the last frame, as PNG
    std::filesystem::path script;
    bool stats = false;
    std::optional<uint64_t> seed;  ///< empty: from the clock
    /// Wait for the display's refresh at each present (a player's session); scripted runs step
    /// fixed frames as fast as they go.
    bool vsync = true;
    std::filesystem::path assetsRoot = platform::DefaultAssetsRoot();
    /// How a player's session (no frames, no script) says why it cannot start, besides the
    /// error line: by default a message box under the game's name, since a game started from
    /// the desktop's menu has no terminal to read. Scripted runs only write the line.
    std::function<void(const std::string& title, const std::string& text)> tellPlayer;
};

/// The scene a session opens: the machine of an unsettled play the engine's store holds (with a
/// line in the log), else `asked`. When that machine's scene is missing or fails its check, the
/// play is refunded and its free spins dropped in one commit (to the engine's live profile, if
/// any), with one warning naming the scene and what is wrong; the session then opens `asked`,
/// or the lobby when `asked` is that scene.
std::string OpeningScene(platform::Engine& engine, const std::filesystem::path& assetsRoot,
                         const std::string& asked);

/// Why `scene` may not open for the engine's live profile, as one line: the lobby lists it with a
/// level the profile has not reached, or the lobby's list does not read; empty when it may open
/// (the lobby itself, a scene the lobby does not list, assets without a lobby scene).
std::string MachineLock(platform::Engine& engine, const std::filesystem::path& assetsRoot,
                        const std::string& scene);

/// $XDG_DATA_HOME/golden-reels when XDG_DATA_HOME is an absolute path, else
/// ~/.local/share/golden-reels, the home being $HOME when it is absolute, else the user's home in
/// the password database. Empty when there is no home at all.
std::filesystem::path DefaultDataDir();

/// The machine of the current scene (the active component deriving from SlotMachine), or nullptr
/// in the lobby.
common::SlotMachine* FindMachine(platform::Engine& engine);

/// Desktop keys as the player expects them, on a component that lives across scene loads: Space
/// spins as the spin button does, Left/Right step the bet, Up/Down the lines, P opens the pay
/// table, S the settings panel, Escape goes back to the lobby (or quits from it). While the pay
/// table or the panel is up, P, S and Escape close it and every other key does nothing. They act
/// in the frame update, where taps act too. While an ad card is up the keys do nothing.
class DesktopKeys : public platform::Component {
  public:
    platform::LocalAdNetwork* ads = nullptr;
    void FrameUpdate() override;
};

/// The pace of a player's session. While anything on screen moves, frames come at the display's
/// rate; once the draw list has not changed for kStillFrames frames, at one per kIdlePeriod (the
/// logic still runs, so waiting conditions and countdowns from the clock are seen), sooner when a
/// timer of the game is due. Input ends any wait at once (the loop's business: it waits for
/// events, not for the time). Each frame's time step is the real time since the last one.
class FramePacer {
  public:
    static constexpr double kIdlePeriod = 0.1;
    static constexpr int kStillFrames = 30;
    /// The longest time step of one frame: longer pauses (the window dragged, the computer
    /// asleep) are not made up in one jump.
    static constexpr double kLongestStep = 2.5 * kIdlePeriod;

    /// After each frame: whether its draw list changed.
    void Frame(bool changed) { still_ = changed ? 0 : still_ + 1; }
    bool Idle() const { return still_ >= kStillFrames; }
    /// Seconds from the start of a frame to the start of the next: `period` (the display's) while
    /// busy; when idle the idle period, or less when the engine's next timed wake (`wake`, scene
    /// time) comes earlier than that after `now` (the scene time of the frame).
    double Interval(double period, double now, std::optional<double> wake) const {
        if (!Idle()) return period;
        double interval = kIdlePeriod;
        if (wake) interval = std::min(interval, std::max(*wake - now, 0.0));
        return std::max(interval, period);
    }

  private:
    int still_ = 0;
};

#if defined(SLOTS_HAVE_SDL)

/// The game in a window: data folder and store, engine with the desktop's services, the first
/// scene loaded. The real loop, the scripted runs and the tests drive it frame by frame.
class PlaySession {
  public:
    /// Opens everything; on failure returns nullptr with the one-line message and the exit code
    /// (1: the data folder or store, or the scene; 2: no display).
    static std::unique_ptr<PlaySession> Open(const PlayOptions& options, std::string& error,
                                             int& exitCode);
    ~PlaySession();

    platform::Engine& engine() { return *engine_; }
    platform::Desktop& desktop() { return *desktop_; }
    platform::LocalAdNetwork& ads() { return *ads_; }

    /// Reads the window's events and runs one frame of `dt` seconds, drawing it unless `draw` is
    /// false. Returns false once the player asked to close the window (the frame is not run).
    /// While the window is minimised or hidden no frame runs (the game's time stands still) and
    /// its sounds are paused; they go on once it shows again. With RedrawOnlyChanges, a frame
    /// that shows nothing new is not drawn (the window keeps the picture it has).
    bool Step(double dt, bool draw = true);
    /// Off (the default): every frame is drawn, as scripted runs and screenshots need.
    void RedrawOnlyChanges(bool on) { onlyChanges_ = on; }
    /// Whether the last Step drew a frame (Present shows it).
    bool Drew() const { return drew_; }
    /// Whether the last Step found the window minimised or hidden.
    bool Hidden() const { return hidden_; }
    /// Shows the frame drawn last.
    void Present();
    platform::Image Capture();
    bool Muted() const { return muted_; }
    /// The store write that failed and ended the session (Step then returns false), or empty.
    const std::string& StoreFailure() const { return storeFailure_; }

    /// After the window was closed: steps frames without drawing while the machine is busy (at
    /// most 60 seconds of game time), so a running spin's win is credited and stored.
    void FinishBusyMachine();

  private:
    PlaySession() = default;
    // Declared first, destroyed last: the engine's sound sink and textures need SDL.
    std::unique_ptr<platform::Desktop> desktop_;
    std::unique_ptr<platform::Engine> engine_;
    platform::LocalAdNetwork* ads_ = nullptr;
    bool muted_ = false;
    bool onlyChanges_ = false, drew_ = false, hidden_ = false, redraw_ = false;
    std::string storeFailure_;
};

#endif

}  // namespace app
