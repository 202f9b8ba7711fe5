#pragma once
// A local ad network: serves the placements "video" (interstitial) and "rewardedVideo" from this
// machine, with no outside service. A placement becomes ready a load time after initialisation
// and again after each show. A show is a full-screen card with a countdown (Card()), which the
// engine draws and whose Skip button it presses like any other GUI. Headless runs may script the
// outcomes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads.h"

namespace platform {

class SettingsStore;

/// The store keys the network reads its tuning from (written by hand; the game's table of stored
/// keys lists them too).
inline constexpr const char* kAdLoadSecondsKey = "AdLoadSeconds";
inline constexpr const char* kAdFailModeKey = "AdFailMode";

/// How the network misbehaves on purpose, for trying the game's failure paths.
enum class AdFailMode {
    None,        ///< placements load and show normally
    Fail,        ///< placements become ready, but every show fails
    NeverReady,  ///< no placement ever becomes ready
};

struct LocalAdOptions {
    double loadSeconds = 3;            ///< from initialisation (or the end of a show) to ready
    double videoSeconds = 5;           ///< length of an interstitial
    double rewardedVideoSeconds = 15;  ///< length of a rewarded video
    AdFailMode failMode = AdFailMode::None;
    /// Headless: every show ends with this outcome instead of waiting for the player. Empty: the
    /// countdown runs to its end (finished) unless Skip() or Fail() ends it first.
    std::optional<ShowResult> scriptedOutcome;
    /// With a scripted outcome: report it inside Show() rather than when the countdown ends.
    bool resolveAtOnce = false;

    /// The options with "AdLoadSeconds" (a number of seconds, 0 or more) and "AdFailMode"
    /// ("none", "fail" or "never-ready") read from the store over `defaults`. A value that does
    /// not fit is logged as a warning naming the key and is ignored.
    static LocalAdOptions FromStore(SettingsStore& store, LocalAdOptions defaults);
    static LocalAdOptions FromStore(SettingsStore& store) { return FromStore(store, {}); }
};

/// Parses "none", "fail" or "never-ready".
std::optional<AdFailMode> ParseAdFailMode(const std::string& text);

class LocalAdNetwork : public AdNetwork {
  public:
    static constexpr const char* kInterstitialPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    /// Nothing loads before Initialize.
    explicit LocalAdNetwork(LocalAdOptions options = {});

    // --- the client side, as the game uses it ---------------------------------------------------
    /// The first call starts loading every placement; later calls with the same game id do
    /// nothing, and a different game id is refused with a warning (one network, one game).
    void Initialize(const std::string& gameId, bool testMode) override;
    /// Loaded, initialised, not in never-ready mode, and no show on screen.
    bool IsReady(const std::string& placementId) override;
    /// A ready placement's content; nullptr when it is not ready or not one of ours. The content
    /// is good for one show: after it, the placement loads new content.
    std::shared_ptr<AdContent> GetPlacementContent(const std::string& placementId) override;
    /// Starts the card. Content that is stale, not ours, or shown while another card is up fails
    /// (reported at the next Update). The handler, if any, hears the outcome exactly once.
    void Show(const std::shared_ptr<AdContent>& content,
              std::function<void(ShowResult)> handler) override;
    /// Moves the network to scene time `now` (never backward): placements finish loading, a
    /// card whose countdown ran out finishes, and outcomes held back since Show are reported.
    void Update(double now) override;

    // --- the card
    // ---------------------------------------------------------------------------------
    /// The card on screen, with its title and countdown; empty when nothing shows.
    std::optional<AdCard> Card() const override;
    /// Seconds left on the card's countdown; 0 when nothing shows.
    double RemainingSeconds() const;
    /// Whether the player may skip the card on screen (rewarded videos).
    bool Skippable() const { return showing_ && showing_->content->rewarded; }
    /// The placement on screen; empty when nothing shows.
    std::string ShowingPlacement() const;
    /// The player skipped: ends a skippable card as skipped. False when there is none.
    bool Skip() override;
    /// The card could not play: ends it as failed. False when nothing shows.
    bool Fail();

    // --- state, for tests and tools ------------------------------------------------------------
    /// Initialize has been called.
    bool Initialized() const { return initialized_; }
    /// The game id of the first Initialize; empty before it.
    const std::string& GameId() const { return gameId_; }
    bool TestMode() const { return testMode_; }
    /// The options, changeable between shows (a change of load time counts from the next load).
    LocalAdOptions& Options() { return options_; }

    struct ShowRecord {
        std::string placementId;
        double startedAt = 0;
        std::optional<ShowResult> result;  ///< empty while the card is up
    };
    /// Every show asked for, in order, with its outcome once known.
    const std::vector<ShowRecord>& History() const { return history_; }

  private:
    struct Placement {
        std::string id;
        bool rewarded = false;
        double readyAt = 0;
        std::shared_ptr<AdContent> content;  // the offer of the current load, once loaded
    };
    struct OnScreen {
        std::shared_ptr<AdContent> content;
        std::function<void(ShowResult)> handler;
        double endsAt = 0;
        size_t record = 0;
    };
    struct Pending {
        std::function<void(ShowResult)> handler;
        ShowResult result;
        size_t record;
    };

    Placement* Find(const std::string& id);
    void Load(Placement& p);
    void Resolve(std::function<void(ShowResult)> handler, ShowResult result, size_t record);
    void EndCard(ShowResult result);

    LocalAdOptions options_;
    std::vector<Placement> placements_;
    std::optional<OnScreen> showing_;
    std::vector<Pending> pending_;
    std::vector<ShowRecord> history_;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
    double now_ = 0;
};

}  // namespace platform
