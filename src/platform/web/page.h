#pragma once
// The browser page around the game (the browser build only): the frame callback that drives the
// game, the progress folder kept in the browser's persistent storage, and one line of text shown
// over the game.
#include <functional>
#include <string>

namespace platform::web {

/// The folder of the saved progress. The page mounts it from IndexedDB before the game starts,
/// or keeps it in memory when the browser has no persistent storage (a private window).
inline constexpr const char* kProgressFolder = "/progress";

/// Calls `frame` once per frame of the browser (its animation-frame callback), from now on; the
/// caller returns to the browser right after. StopFrames ends the calls.
void RunFrames(std::function<void()> frame);
void StopFrames();

/// Milliseconds since the page began to load (the browser's performance clock).
double NowMs();

/// Whether the progress folder outlives the page (false in a private window, or once the
/// browser refused a write).
bool ProgressPersistent();
/// Starts copying the progress folder to persistent storage if a file in it changed since the
/// last copy. While a copy is under way, FlushUnderWay is true and the game runs no frame.
void FlushProgress();
bool FlushUnderWay();

/// Shows one line over the game (an empty text hides it); the page's status reports it too.
void ShowMessage(const std::string& text);

/// Says a line through the page's live region (a screen reader reads it out).
void Announce(const std::string& text);
/// Hands the page the controls of the frame, for its screen-reader layer: JSON
/// {"w": width, "h": height, "controls": [{"name", "x", "y", "w", "h", "focused"}...]} in the
/// game's pixels, in the GUI's order.
void SetControls(const std::string& json);

}  // namespace platform::web
