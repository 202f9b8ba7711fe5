#pragma once
// Game recall: the panel of the last plays (newest first) with the chosen play's window and
// paying lines, the session's and the profile's figures.
#include <optional>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/math.h"
#include "profile/play_record.h"
#include "rules/records.h"

namespace platform {
class SettingsStore;
}

namespace common {

class HistoryPanel {
  public:
    bool IsOpen() const { return open_; }
    /// Opens with the plays the recall log holds now (one read of the log; each play is parsed
    /// when its row is first shown, a page at a time).
    void Open(platform::SettingsStore& store);
    void Close() { open_ = false; }

    /// Draws the open panel over the dimmed view. The chosen play's window is drawn with the
    /// machine's symbol `kinds` and its paying lines in the colours of `lines`; `session` is
    /// what this session has played, the profile's figures are read from `store`.
    void Draw(platform::Gui& gui, platform::Vec2 screen, const std::vector<IconInfo>& kinds,
              const std::vector<LineInfo>& lines, const PlayTotals& session,
              platform::SettingsStore& store);

  private:
    /// Play i of the panel; nullptr for one that does not parse (warned about once).
    const PlayRecord* Play(int i);

    bool open_ = false;
    std::vector<std::string> text_;
    std::vector<std::optional<PlayRecord>> plays_;
    std::vector<bool> parsed_;
    int choice_ = -1;
    int page_ = 0;
};

}  // namespace common
