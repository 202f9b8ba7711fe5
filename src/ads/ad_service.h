#pragma once
// What the ad components share: where the ad-service game id comes from, and the wait for a
// ready placement that both interstitial components use.
#include <string>

#include "platform/routine.h"

namespace platform {
class Engine;
class SettingsStore;
}  // namespace platform

namespace ads {

/// Used when neither the store nor the environment names a game: the local ad network accepts
/// any id, so a neutral one keeps a fresh checkout running with no account of any kind.
inline constexpr const char* kDefaultAdServiceGameId = "local-test-game";

/// The ad-service game id: the store key "AdServiceGameId" when it holds a non-empty text, else
/// the environment variable SLOTS_AD_GAME_ID when set and non-empty, else the neutral default.
std::string AdServiceGameId(platform::SettingsStore& store);

/// Timed routine bound to `owner`: waits (asking every 0.25 s) until the placement is ready and
/// the scene's machine is idle (common::SceneIdle), then shows its content without a result
/// handler. Ends at once when the engine has no ad network,
/// and without a show when the content is not a video.
platform::Routine ShowInterstitialWhenReady(platform::Component& owner, std::string placementId);

}  // namespace ads
