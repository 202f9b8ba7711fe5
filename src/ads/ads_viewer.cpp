/*
 * Requests interstitials on a fixed timer and lets only one request wait at a time. Start settles
 * the game id before it initializes the network, then begins the endless timer routine. Each round
 * calls ShowAd, which keeps the shared wait-and-show routine in waiting_ so that the next round
 * can tell whether it has ended.
 */
#include "ads/ads_viewer.h"

#include "ads/ad_service.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "rules/text_format.h"

namespace ads {

const platform::OperationTable& AdsViewer::Operations() const {
    static const platform::OperationTable table{
        {"WaitAndDisplayInterstatialAd", platform::Op(&AdsViewer::WaitAndDisplayInterstatialAd)},
        {"ShowAd", platform::Op(&AdsViewer::ShowAd)},
        {"ShowAdWhenReady", platform::Op(&AdsViewer::ShowAdWhenReady)},
    };
    return table;
}

void AdsViewer::Start() {
    platform::log::Info("Start Main AdsViewer");
    platform::log::Info("Initialize video AdsViewer");
    if (gameId.empty()) gameId = AdServiceGameId(engine().store());
    if (platform::AdNetwork* network = engine().ads()) network->Initialize(gameId, testMode);
    waitRoutine = WaitAndDisplayInterstatialAd(93);
}

platform::Routine AdsViewer::WaitAndDisplayInterstatialAd(float waitTime) {
    for (;;) {
        // The wait comes first: with 93, the first request falls at about 93 s and the next at
        // about 186 s, whether or not an ad was shown.
        co_await platform::Seconds{waitTime};
        platform::log::Info("WaitAndDisplayInterstatialAd " +
                            common::FormatGeneral(static_cast<float>(engine().Time())));
        ShowAd();
    }
}

void AdsViewer::ShowAd() {
    // If the placement stays unready from 93 s on, the requests at 186 s and 279 s end here.
    if (!waiting_.Done()) return;
    waiting_ = ShowAdWhenReady();
}

platform::Routine AdsViewer::ShowAdWhenReady() {
    return ShowInterstitialWhenReady(*this, placementId);
}

}  // namespace ads
