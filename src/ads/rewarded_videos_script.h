#pragma once
// Offers coins for watching a rewarded video: the earn-credits button is hidden for a while, then
// shown; its press plays the video, and a finished video raises the reward flag in the settings
// store, which the machines turn into coins at their next poll.
#include <string>

#include "overlays/reward_video.h"
#include "platform/ads.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace ads {

class RewardedVideosScript : public platform::Component, public common::RewardVideoOffer {
  public:
    platform::ObjectRef earnCreditsButton;
    platform::Routine waitRoutine;
    /// Raised when a video was started, lowered at the next frame update. It no longer pays:
    /// only a finished video does, so a skipped or failed one is never rewarded.
    bool AdWatched = false;
    std::string gameId;  ///< empty: taken from AdServiceGameId at start
    std::string placementId = "rewardedVideo";
    bool testMode = false;

    void Start() override;
    void FrameUpdate() override;
    const platform::OperationTable& Operations() const override;

    bool RewardVideoReady() const override;
    void ShowRewardVideo() override { ShowRewardBasedAd(); }

    /// The earn-credits button's press.
    virtual void ShowRewardBasedAd();
    virtual void HideEarnCreditsButton();
    virtual void PrepareAdButton(float waitTime);
    virtual platform::Routine WaitAndDisplayRewordButon(float waitTime);
    /// Asks the network to show the placement; false when it has no showable content now.
    virtual bool ShowAd();
    virtual void HandleShowResult(platform::ShowResult result);
};

}  // namespace ads
