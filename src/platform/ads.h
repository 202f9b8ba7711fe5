#pragma once
// The ad-network client: placements of interstitial and rewarded videos.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class ShowResult { Failed, Skipped, Finished };

/// What a placement offers when it is ready.
struct AdContent {
    std::string placementId;
    bool isVideo = true;    ///< only video content can be shown
    bool rewarded = false;  ///< a rewarded video offers a skip button
    double durationSeconds = 5;
};

/// The full-screen card of a show, as the engine draws it over the game (common to every
/// backend, and in the draw list like any other GUI).
struct AdCard {
    std::string title;    ///< "Rewarded Video", "Advertisement"
    std::string message;  ///< one line under the title
    double secondsLeft = 0;
    bool skippable = false;  ///< a Skip button ends it as skipped
};

/// The client of an ad network, as the ad components use it. Every call is made on the game's
/// thread; none of them throws.
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    /// Starts the network for a game id; call before asking for placements.
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    /// Whether the placement has content to show now.
    virtual bool IsReady(const std::string& placementId) = 0;
    /// The placement's content, or nullptr when it has none to show.
    virtual std::shared_ptr<AdContent> GetPlacementContent(const std::string& placementId) = 0;
    /// Shows the content; `handler` (may be empty) is called once with the outcome, never from
    /// inside Show itself unless the network is scripted to (see LocalAdOptions::resolveAtOnce).
    virtual void Show(const std::shared_ptr<AdContent>& content,
                      std::function<void(ShowResult)> handler) = 0;
    /// Advances load times and a showing video; called by the engine once per frame.
    virtual void Update(double now) { (void)now; }
    /// The card of the show on screen; empty while none shows (a network that shows its videos
    /// elsewhere never has one).
    virtual std::optional<AdCard> Card() const { return std::nullopt; }
    /// A card covers the game. Machines hold back what the player would not see (autoplay).
    bool Showing() const { return Card().has_value(); }
    /// The player pressed the card's Skip button: ends a skippable card as skipped. False when
    /// no skippable card shows.
    virtual bool Skip() { return false; }
};

}  // namespace platform
