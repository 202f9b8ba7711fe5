#pragma once
// `slots play`: the game in a desktop window. Also renders scripted sessions into pictures
// (`--frames`, `--script`, `--screenshot`) for the README and the real-window tests, and measures
// frame times (`--stats`).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"

namespace CLI {
class App;
}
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
};

/// The scene a session opens: the machine of an unsettled play the engine's store holds (with a
/// line in the log), else `asked`. When that machine's scene is missing or fails its check, the
/// play is refunded and its free spins dropped in one commit (to the engine's live profile, if
/// any), with one warning naming the scene and what is wrong; the session then opens `asked`,
/// or the lobby when `asked` is that scene.
std::string OpeningScene(platform::Engine& engine, const std::filesystem::path& assetsRoot,
                         const std::string& asked);

/// $XDG_DATA_HOME/golden-reels, else ~/.local/share/golden-reels.
std::filesystem::path DefaultDataDir();

/// One line of a script: at the start of frame `frame` (the first frame is 1) tap a point, tap it
/// with a finger or press a key; or, once that frame is drawn, save it as a picture.
struct ScriptStep {
    enum Kind { Tap, Touch, Key, Screenshot } kind = Tap;
    int frame = 1;
    platform::Vec2 at;  ///< logical pixels, origin top left as the player sees it
    platform::Key key = platform::Key::Other;
    std::filesystem::path file;
};

class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Reads a script: lines "<frame> tap <x> <y>", "<frame> touch <x> <y>", "<frame> key <name>"
/// (Space, Left, Right, Up, Down, P, M, S, F11, Escape) and "<frame> screenshot <file.png>"; blank
/// lines and lines starting with '#' are skipped. Throws ScriptError naming `name` and the line
/// number of the first line that is none of these. Steps come back in frame order.
std::vector<ScriptStep> ParseScript(std::istream& in, const std::string& name);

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

/// Frame CPU times and memory of a session, printed by --stats.
struct FrameStats {
    std::vector<double> gameMs;     ///< per frame: CPU time of the thread that runs the game
    std::vector<double> processMs;  ///< per frame: CPU time of every thread of the process
    /// The percentile lines of both series, then "peak resident memory: N MB".
    void Print(std::ostream& out) const;
    /// Nearest rank: the smallest time that at least the fraction p of the frames do not exceed.
    static double Percentile(const std::vector<double>& ms, double p);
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
    bool Step(double dt, bool draw = true);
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
    std::unique_ptr<platform::InstanceLock> lock_;
    std::unique_ptr<platform::Engine> engine_;
    platform::LocalAdNetwork* ads_ = nullptr;
    bool muted_ = false;
    std::string storeFailure_;
};

#endif

/// Runs `slots play` with these options; returns the exit code. Messages go to `err`, the
/// statistics to `out`.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

/// Adds the "play" subcommand.
void AddPlayCommand(CLI::App& cli);

}  // namespace app
