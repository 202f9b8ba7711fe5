/*
 * Resolves the ad-service game id from three sources in turn and runs the polling routine that
 * holds an interstitial back until network, placement and machine all allow it.
 */
#include "ads/ad_service.h"

#include <cstdlib>
#include "profile/stored_keys.h"

#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "platform/store.h"

namespace ads {

std::string AdServiceGameId(platform::SettingsStore& store) {
    std::string id = store.GetString(common::keys::AdServiceGameId.name, "");
    if (!id.empty()) return id;
    if (const char* env = std::getenv("SLOTS_AD_GAME_ID"); env && *env) return env;
    return kDefaultAdServiceGameId;
}

platform::Routine ShowInterstitialWhenReady(platform::Component& owner, std::string placementId) {
    platform::Engine& engine = owner.engine();
    if (!engine.ads()) co_return;
    // Never over a play: a spin, its win, free spins or a pick game finish first.
    while (!engine.ads() || !engine.ads()->IsReady(placementId) || !common::SceneIdle(engine))
        co_await platform::Seconds{0.25f};
    // The loop ends only in a check that found a network, and nothing suspends after it, so the
    // dereference holds here.
    platform::AdNetwork& network = *engine.ads();
    auto content = network.GetPlacementContent(placementId);
    if (content && content->isVideo) network.Show(content, {});
}

}  // namespace ads
