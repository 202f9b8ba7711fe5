// Readers of the advertising components. An empty gameId means the ad-service setting.
#include "ads/ad_mob.h"
#include "ads/ads_viewer.h"
#include "ads/game_over_ads_script.h"
#include "ads/rewarded_videos_script.h"
#include "scenes/reader_registry.h"

namespace scenes {

namespace {

using ads::RewardedVideosScript;
// Scene entries pair a name with a member and the field reader for its value; Game entries name a
// member without giving a reader. Only the button is marked Needed, the other scene fields being
// Optional.
const auto kRewardedVideos =
    FieldTable<RewardedVideosScript>()
        .Scene("earnCreditsButton", &RewardedVideosScript::earnCreditsButton,
               field::Needed(field::Object()))
        .Scene("gameId", &RewardedVideosScript::gameId, field::Optional(field::String()))
        .Scene("placementId", &RewardedVideosScript::placementId, field::Optional(field::String()))
        .Scene("testMode", &RewardedVideosScript::testMode, field::Optional(field::Bool()))
        .Game("waitRoutine", &RewardedVideosScript::waitRoutine)
        .Game("AdWatched", &RewardedVideosScript::AdWatched);

// Both interstitial components are configured alike.
template <class T>
FieldTable<T> InterstitialFields() {
    // T must have accessible members gameId, placementId and testMode, or the instantiation fails
    // to compile. The table comes back by value, so each component can chain its own Game entries
    // onto the shared ones.
    return FieldTable<T>()
        .Scene("gameId", &T::gameId, field::Optional(field::String()))
        .Scene("placementId", &T::placementId, field::Optional(field::String()))
        .Scene("testMode", &T::testMode, field::Optional(field::Bool()));
}

using ads::AdsViewer;
const auto kAdsViewer =
    InterstitialFields<AdsViewer>().Game("waitRoutine", &AdsViewer::waitRoutine);

using ads::GameOverAdsScript;
// These four members are Game entries, so no field reader is given for them here.
const auto kGameOverAds = InterstitialFields<GameOverAdsScript>()
                              .Game("hasShownAdOneTime", &GameOverAdsScript::hasShownAdOneTime)
                              .Game("isGameOver", &GameOverAdsScript::isGameOver)
                              .Game("adFreeGamesRemain", &GameOverAdsScript::adFreeGamesRemain)
                              .Game("prefSkipCount", &GameOverAdsScript::prefSkipCount);

// AdMob lists no fields, yet has a table so that it can be registered like the others.
const auto kAdMob = FieldTable<ads::AdMob>();

}  // namespace

// Call this once the tables above are initialised, not from a static initialiser in another source
// file: the order between files is unspecified.
void AddAdsReaders(ReaderRegistry& r) {
    // The component name stands both as key and as argument, so a rename must change the two
    // together.
    r["RewardedVideosScript"] = ReaderOf("RewardedVideosScript", kRewardedVideos);
    r["AdsViewer"] = ReaderOf("AdsViewer", kAdsViewer);
    r["GameOverAdsScript"] = ReaderOf("GameOverAdsScript", kGameOverAds);
    r["AdMob"] = ReaderOf("AdMob", kAdMob);
}

}  // namespace scenes
