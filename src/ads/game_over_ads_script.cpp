/*
 * Turns a game-over flag in the settings store into an occasional interstitial. FrameUpdate polls
 * the flag, clears it and passes the signal to runGameover, which counts down the ad-free games
 * and then schedules ShowAd by name. Start schedules one more ad of its own, outside that count.
 */
#include "ads/game_over_ads_script.h"

#include "ads/ad_service.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "profile/stored_keys.h"

namespace ads {

const platform::OperationTable& GameOverAdsScript::Operations() const {
    static const platform::OperationTable table{
        {"runGameover", platform::Op(&GameOverAdsScript::runGameover)},
        {"ShowAd", platform::Op(&GameOverAdsScript::ShowAd)},
        {"ShowAdWhenReady", platform::Op(&GameOverAdsScript::ShowAdWhenReady)},
    };
    return table;
}

void GameOverAdsScript::SetUp() {
    platform::log::Info("AdmobInterstatials Awake Entry");
    hasShownAdOneTime = false;
    isGameOver = true;
    adFreeGamesRemain = 3;
}

void GameOverAdsScript::Start() {
    if (gameId.empty()) gameId = AdServiceGameId(engine().store());
    if (platform::AdNetwork* network = engine().ads()) network->Initialize(gameId, testMode);
    Invoke("ShowAd", 2);
}

void GameOverAdsScript::FrameUpdate() {
    prefSkipCount -= 1;
    if (prefSkipCount >= 0) return;
    // The next 150 updates bring the count down to 0 and return early; the one after reaches -1
    // and polls. Starting from 0, the very first update polls.
    prefSkipCount = 150;
    if (engine().store().GetInt(common::keys::IsGameOver.name, 0) >= 1) {
        hasShownAdOneTime = false;
        isGameOver = true;
        // Cleared so that the next poll does not count this signal again; signals raised between
        // two polls count as one.
        common::Store(engine().store(), common::keys::IsGameOver, 0);
        runGameover();
    }
}

void GameOverAdsScript::runGameover() {
    const int old = adFreeGamesRemain;
    adFreeGamesRemain -= 1;
    // Starting from 3, three calls see 3, 2 and 1 and stop here; the fourth sees 0, refills the
    // count and goes on.
    if (old > 0) return;
    adFreeGamesRemain = 3;
    if (hasShownAdOneTime) return;
    hasShownAdOneTime = true;
    Invoke("ShowAd", 1);
    common::Store(engine().store(), common::keys::IsGameOver, 0);
}

void GameOverAdsScript::ShowAd() {
    (void)ShowAdWhenReady();
}

platform::Routine GameOverAdsScript::ShowAdWhenReady() {
    return ShowInterstitialWhenReady(*this, placementId);
}

}  // namespace ads
