/*
 * Simulates an ad network with timers: a placement becomes ready after a load delay, and a shown
 * ad is a timed card whose outcome goes to the caller's handler. Initialize starts the loads,
 * GetPlacementContent makes the offer of a ready placement, and Show accepts only that offer. Time
 * moves through Update, which also delivers queued failures and ends a card that has run out. Each
 * Show adds a history record, and its index travels with the show so that Resolve can fill in the
 * result.
 */
#include "platform/local_ads.h"

#include <climits>
#include <cmath>

#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/store.h"

namespace platform {

std::optional<AdFailMode> ParseAdFailMode(const std::string& text) {
    if (text == "none") return AdFailMode::None;
    if (text == "fail") return AdFailMode::Fail;
    if (text == "never-ready") return AdFailMode::NeverReady;
    return std::nullopt;
}

// Stored settings override the options passed in, key by key; an unusable value is logged and the
// passed one stays.
LocalAdOptions LocalAdOptions::FromStore(SettingsStore& store, LocalAdOptions options) {
    if (store.HasKey(kAdLoadSecondsKey)) {
        const std::optional<double> seconds = store.GetNumber(kAdLoadSecondsKey);
        if (seconds && std::isfinite(*seconds) && *seconds >= 0) {
            options.loadSeconds = *seconds;
        } else {
            // A value that parsed but is negative or not finite is shown as a number, and one that
            // did not parse as its stored text in quotes.
            const std::string found = seconds ? std::to_string(*seconds)
                                              : "\"" + store.GetString(kAdLoadSecondsKey) + "\"";
            log::Warning("setting \"AdLoadSeconds\" is " + found +
                         ", not a number of seconds (0 or more); keeping " +
                         std::to_string(options.loadSeconds));
        }
    }
    if (store.HasKey(kAdFailModeKey)) {
        const std::string text = store.GetString(kAdFailModeKey, "");
        if (const auto mode = ParseAdFailMode(text)) {
            options.failMode = *mode;
        } else {
            log::Warning("setting \"AdFailMode\" is \"" + text +
                         "\"; expected none, fail or never-ready; ignoring it");
        }
    }
    return options;
}

LocalAdNetwork::LocalAdNetwork(LocalAdOptions options) : options_(std::move(options)) {
    placements_.push_back({kInterstitialPlacement, false, 0, nullptr});
    placements_.push_back({kRewardedPlacement, true, 0, nullptr});
}

LocalAdNetwork::Placement* LocalAdNetwork::Find(const std::string& id) {
    for (Placement& p : placements_)
        if (p.id == id) return &p;
    return nullptr;
}

// Dropping the content makes an offer handed out earlier stale, because Show compares pointers.
// With now_ = 10 and loadSeconds = 2 the placement is ready again from 12.
void LocalAdNetwork::Load(Placement& p) {
    p.content.reset();
    p.readyAt = now_ + options_.loadSeconds;
}

void LocalAdNetwork::Initialize(const std::string& gameId, bool testMode) {
    if (initialized_) {
        // Every ad component initialises on its own start; only the first one counts.
        if (gameId != gameId_)
            log::Warning("ad network already initialised for game \"" + gameId_ +
                         "\"; ignoring game \"" + gameId + "\"");
        return;
    }
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    for (Placement& p : placements_)
        Load(p);
}

bool LocalAdNetwork::IsReady(const std::string& placementId) {
    const Placement* p = Find(placementId);
    // No placement is ready while a card is on screen, so two ads cannot overlap.
    return p && initialized_ && options_.failMode != AdFailMode::NeverReady && !showing_ &&
           now_ >= p->readyAt;
}

std::shared_ptr<AdContent> LocalAdNetwork::GetPlacementContent(const std::string& placementId) {
    if (!IsReady(placementId)) return nullptr;
    // Find cannot return null here, since IsReady has just found the same id.
    Placement& p = *Find(placementId);
    // One offer is made per load and handed out again on later calls, which lets Show recognise it
    // by pointer.
    if (!p.content) {
        p.content = std::make_shared<AdContent>();
        p.content->placementId = p.id;
        p.content->isVideo = true;
        p.content->rewarded = p.rewarded;
        p.content->durationSeconds =
            p.rewarded ? options_.rewardedVideoSeconds : options_.videoSeconds;
    }
    return p.content;
}

void LocalAdNetwork::Show(const std::shared_ptr<AdContent>& content,
                          std::function<void(ShowResult)> handler) {
    // The index of the record added next; it stays right while later shows append their own.
    const size_t record = history_.size();
    history_.push_back({content ? content->placementId : std::string(), now_, std::nullopt});

    Placement* p = content ? Find(content->placementId) : nullptr;
    // Only the current offer of a ready placement plays; anything else is a failed show, reported
    // later so that the caller never hears its outcome before Show returns.
    if (!p || p->content != content || !IsReady(p->id)) {
        pending_.push_back({std::move(handler), ShowResult::Failed, record});
        return;
    }
    // A scripted failure still uses up the offer: the placement reloads, and the handler hears of
    // it in the next Update.
    if (options_.failMode == AdFailMode::Fail) {
        Load(*p);
        pending_.push_back({std::move(handler), ShowResult::Failed, record});
        return;
    }
    // Unlike the failures above, this outcome reaches the handler before Show returns. The reload
    // comes first, so the handler already finds the old offer gone.
    if (options_.scriptedOutcome && options_.resolveAtOnce) {
        Load(*p);
        Resolve(std::move(handler), *options_.scriptedOutcome, record);
        return;
    }
    // The end time is fixed here: a 5 second video shown at now_ = 10 ends in the first Update at
    // 15 or later.
    showing_ = OnScreen{content, std::move(handler), now_ + content->durationSeconds, record};
}

void LocalAdNetwork::Update(double now) {
    // Set before any handler runs, so that loads and shows started by handlers count from the new
    // time.
    now_ = now;
    if (!pending_.empty()) {
        // A handler may show again and queue more; those wait for the next update.
        std::vector<Pending> due = std::move(pending_);
        pending_.clear();
        for (Pending& d : due)
            Resolve(std::move(d.handler), d.result, d.record);
    }
    // Checked after the queued handlers, so a card they put up with no duration ends in this same
    // update. Without a scripted outcome, running out of time counts as finished.
    if (showing_ && now_ >= showing_->endsAt)
        EndCard(options_.scriptedOutcome.value_or(ShowResult::Finished));
}

double LocalAdNetwork::RemainingSeconds() const {
    if (!showing_) return 0;
    // Queued handlers run after now_ has moved but before an expired card is ended, so the
    // difference can be negative there and is held at 0.
    return std::max(0.0, showing_->endsAt - now_);
}

std::optional<AdCard> LocalAdNetwork::Card() const {
    if (!showing_) return std::nullopt;
    AdCard card;
    const std::string& placement = showing_->content->placementId;
    card.skippable = Skippable();
    card.title = placement == kRewardedPlacement       ? "Rewarded Video"
                 : placement == kInterstitialPlacement ? "Advertisement"
                                                       : placement;
    card.message =
        card.skippable ? "Watch to the end to earn your coins" : "The game goes on in a moment";
    card.secondsLeft = RemainingSeconds();
    return card;
}

std::string LocalAdNetwork::ShowingPlacement() const {
    return showing_ ? showing_->content->placementId : std::string();
}

bool LocalAdNetwork::Skip() {
    if (!Skippable()) return false;
    EndCard(ShowResult::Skipped);
    return true;
}

bool LocalAdNetwork::Fail() {
    if (!showing_) return false;
    EndCard(ShowResult::Failed);
    return true;
}

// Needs a card on screen. The card is moved out and showing_ cleared before the handler runs, so
// the handler may start another show without this method wiping it.
void LocalAdNetwork::EndCard(ShowResult result) {
    OnScreen card = std::move(*showing_);
    showing_.reset();
    if (Placement* p = Find(card.content->placementId)) Load(*p);
    Resolve(std::move(card.handler), result, card.record);
}

void LocalAdNetwork::Resolve(std::function<void(ShowResult)> handler, ShowResult result,
                             size_t record) {
    // Written before the call, so the history already holds the result when the handler runs; an
    // empty handler is skipped.
    history_[record].result = result;
    if (handler) handler(result);
}

}  // namespace platform
