// Readers of the advertising components. An empty gameId means the ad-service setting.
#include "ads/ad_mob.h"
#include "ads/ads_viewer.h"
#include "ads/game_over_ads_script.h"
#include "ads/rewarded_videos_script.h"
#include "scenes/reader_registry.h"

namespace scenes {

namespace {

// Reading goes in two steps: the fields are checked and copied into locals here, and the returned
// plan writes them to the component once a build context can turn the link into an object. The
// lambda captures copies, so it needs neither f nor these locals when it is called.
ComponentPlan ReadRewardedVideos(const Fields& f, int) {
    // Get refuses a missing key, so the button is required, while the other three fields have
    // fallbacks.
    auto button = f.Get("earnCreditsButton").Object();
    std::string gameId = f.String("gameId");
    // The fallback comes from a default-constructed component, which keeps the default in one
    // place.
    std::string placementId = f.String("placementId", ads::RewardedVideosScript{}.placementId);
    bool testMode = f.Bool("testMode", false);
    return Plan<ads::RewardedVideosScript>(
        "RewardedVideosScript", [=](ads::RewardedVideosScript& c, const BuildContext& b) {
            c.earnCreditsButton = b.Get(button);
            c.gameId = gameId;
            c.placementId = placementId;
            c.testMode = testMode;
        });
}

template <class T>
ComponentPlan ReadInterstitial(const Fields& f, const char* type) {
    std::string gameId = f.String("gameId");
    std::string placementId = f.String("placementId", T{}.placementId);
    bool testMode = f.Bool("testMode", false);
    return Plan<T>(type, [=](T& c, const BuildContext&) {
        c.gameId = gameId;
        c.placementId = placementId;
        c.testMode = testMode;
    });
}

}  // namespace

void AddAdsReaders(ReaderRegistry& r) {
    // The first list must name every key the reader asks for, or Fields throws a logic_error;
    // names in the second are refused as set at run time.
    r["RewardedVideosScript"] = {{"earnCreditsButton", "gameId", "placementId", "testMode"},
                                 {"waitRoutine", "AdWatched"},
                                 ReadRewardedVideos};
    r["AdsViewer"] = {
        {"gameId", "placementId", "testMode"}, {"waitRoutine"}, [](const Fields& f, int) {
            return ReadInterstitial<ads::AdsViewer>(f, "AdsViewer");
        }};
    r["GameOverAdsScript"] = {
        {"gameId", "placementId", "testMode"},
        {"hasShownAdOneTime", "isGameOver", "adFreeGamesRemain", "prefSkipCount"},
        [](const Fields& f, int) {
            return ReadInterstitial<ads::GameOverAdsScript>(f, "GameOverAdsScript");
        }};
    // With no fields declared, any key except a "//" comment is refused.
    r["AdMob"] = {{}, {}, [](const Fields&, int) {
                      return Plan<ads::AdMob>("AdMob", [](ads::AdMob&, const BuildContext&) {});
                  }};
}

}  // namespace scenes
