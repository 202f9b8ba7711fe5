/*
 * Runs the cycle of the earn-credits button and pays for finished videos. Start hides the button
 * and begins a timed wait that shows it; a press goes through ShowRewardBasedAd to ShowAd, and
 * only a started video hides the button and begins a new, longer wait. The outcome arrives later
 * through the callback given to the network, and a finished video stores the reward mark. Payment
 * therefore hangs on that callback and not on the press or on AdWatched.
 */
#include "ads/rewarded_videos_script.h"

#include <memory>

#include "ads/ad_service.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "profile/stored_keys.h"
#include "rules/text_format.h"

namespace ads {

const platform::OperationTable& RewardedVideosScript::Operations() const {
    static const platform::OperationTable table{
        {"ShowRewardBasedAd", platform::Op(&RewardedVideosScript::ShowRewardBasedAd)},
        {"HideEarnCreditsButton", platform::Op(&RewardedVideosScript::HideEarnCreditsButton)},
        {"PrepareAdButton", platform::Op(&RewardedVideosScript::PrepareAdButton)},
        {"WaitAndDisplayRewordButon",
         platform::Op(&RewardedVideosScript::WaitAndDisplayRewordButon)},
        {"ShowAd",
         [](platform::Component& c, const std::any&) {
             (void)static_cast<RewardedVideosScript&>(c).ShowAd();
             // The entry answers true whatever ShowAd returned. Run this way, a video neither
             // hides the button nor restarts its wait, since ShowRewardBasedAd does both.
             return true;
         }},
    };
    return table;
}

void RewardedVideosScript::Start() {
    HideEarnCreditsButton();
    AdWatched = false;
    platform::log::Info("Initialize rewardedVideo AdsViewer");
    if (gameId.empty()) gameId = AdServiceGameId(engine().store());
    if (platform::AdNetwork* network = engine().ads()) network->Initialize(gameId, testMode);
    // The first offer comes 420 s (7 minutes) after the start; after a started video the wait is
    // 900 s (15 minutes).
    PrepareAdButton(420);
}

void RewardedVideosScript::FrameUpdate() {
    if (AdWatched) AdWatched = false;
}

void RewardedVideosScript::HideEarnCreditsButton() {
    platform::log::Info("HideEarnCreditsButton");
    if (platform::SceneObject* button = earnCreditsButton.get(); button && button->ActiveSelf())
        button->SetActive(false);
}

void RewardedVideosScript::PrepareAdButton(float waitTime) {
    platform::log::Info("PrepareAdButton " +
                        common::FormatGeneral(static_cast<float>(engine().Time())));
    waitRoutine = WaitAndDisplayRewordButon(waitTime);
}

platform::Routine RewardedVideosScript::WaitAndDisplayRewordButon(float waitTime) {
    co_await platform::Seconds{waitTime};
    platform::log::Info("WaitAndDisplayRewordButon");
    // The reference is resolved after the wait, not before it, so a button that is gone by then is
    // skipped.
    if (platform::SceneObject* button = earnCreditsButton.get()) button->SetActive(true);
}

void RewardedVideosScript::ShowRewardBasedAd() {
    platform::log::Info("ShowRewardBasedAd");
    platform::log::Info("ShowRewardBasedAd");
    if (!ShowAd()) return;  // nothing to show: the button stays for another try
    // Set only once a video has started. A press at 500 s that starts one brings the button back
    // at about 1400 s.
    AdWatched = true;
    HideEarnCreditsButton();
    PrepareAdButton(900);
}

bool RewardedVideosScript::RewardVideoReady() const {
    platform::AdNetwork* network = engine().ads();
    // Checks readiness only; ShowAd also requires video content, so it can still return false
    // after this returned true.
    return network && network->IsReady(placementId);
}

bool RewardedVideosScript::ShowAd() {
    platform::AdNetwork* network = engine().ads();
    if (!network) return false;
    std::shared_ptr<platform::AdContent> content = network->GetPlacementContent(placementId);
    // Returning before Show means no handler is registered, and the caller leaves the button and
    // its timer as they are.
    if (!content || !content->isVideo) return false;
    // The outcome may come after this scene is gone (a video over a scene change); a finished
    // video is paid all the same, and a second report of the same show is ignored.
    auto self = RefTo(this);
    // Held by shared pointer so that every copy of the callback sees the same flag.
    auto reported = std::make_shared<bool>(false);
    // Captured on its own because the callback may need the store when the component can no longer
    // be asked for its engine; the engine must outlive the callback.
    platform::Engine* eng = &engine();
    network->Show(content, [self, reported, eng](platform::ShowResult result) {
        // The first report decides, whatever it says: a Finished that follows a Skipped pays
        // nothing.
        if (*reported) return;
        *reported = true;
        // While the component exists, its virtual handler deals with every result. Without it only
        // Finished matters, and the branch below stores the same mark directly; a failed or
        // skipped video then passes without a log line.
        if (RewardedVideosScript* script = self.get()) {
            script->HandleShowResult(result);
        } else if (result == platform::ShowResult::Finished) {
            platform::log::Info("HandleShowResult - Reward the player");
            common::Store(eng->store(), common::keys::AdRewaardCredited,
                          common::keys::kAdRewardMark);
        }
    });
    return true;
}

void RewardedVideosScript::HandleShowResult(platform::ShowResult result) {
    switch (result) {
        case platform::ShowResult::Failed:
            platform::log::Error("Video failed to show");
            break;
        case platform::ShowResult::Skipped:
            platform::log::Warning("The player skipped the video - DO NOT REWARD!");
            break;
        case platform::ShowResult::Finished:
            platform::log::Info("HandleShowResult - Reward the player");
            // Must stay in step with the store call in ShowAd's callback, which pays when the
            // component is gone.
            common::Store(engine().store(), common::keys::AdRewaardCredited,
                          common::keys::kAdRewardMark);
            break;
    }
}

}  // namespace ads
