#pragma once
// `slots play`: the game in a desktop window. Also renders scripted sessions into pictures
// (`--frames`, `--script`, `--screenshot`) for the README and the real-window tests, and measures
// frame times (`--stats`).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/play_session.h"

namespace CLI {
class App;
}

namespace app {

/// One line of a script: at the start of frame `frame` (the first frame is 1) tap a point, tap it
/// with a finger or press a key; or, once that frame is drawn, save it as a picture.
struct ScriptStep {
    /// Expect: the frame must draw a GUI text holding `text`, or the run stops with exit 1 (a
    /// screenshot script says what its picture shows, and fails when it no longer does).
    enum Kind { Tap, Touch, Key, Screenshot, Expect } kind = Tap;
    int frame = 1;
    platform::Vec2 at;  ///< logical pixels, origin top left as the player sees it
    platform::Key key = platform::Key::Other;
    std::filesystem::path file;
    std::string text;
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
/// The player's loop of `slots play`: frames at FramePacer's pace, each drawn only when it shows
/// something new, until the game quits, the window closes, or `goOn` (when given) says false
/// before a frame. Returns the exit code.
int RunLive(PlaySession& s, FrameStats& stats, const std::function<bool()>& goOn = {});
#endif

/// Runs `slots play` with these options; returns the exit code. Messages go to `err`, the
/// statistics to `out`.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

/// Adds the "play" subcommand.
void AddPlayCommand(CLI::App& cli);

}  // namespace app
