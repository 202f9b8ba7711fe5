#pragma once
// Interstitials on a timer: every 93 seconds, for as long as the component lives, one video of
// the placement is shown as soon as the placement is ready.
#include <string>

#include "platform/object.h"
#include "platform/routine.h"

namespace ads {

class AdsViewer : public platform::Component {
  public:
    platform::Routine waitRoutine;
    std::string gameId;  ///< empty: taken from AdServiceGameId at start
    std::string placementId = "video";
    bool testMode = false;

    void Start() override;
    const platform::OperationTable& Operations() const override;

    virtual platform::Routine WaitAndDisplayInterstatialAd(float waitTime);
    /// Begins ShowAdWhenReady, unless an earlier request still waits for the placement: when the
    /// network comes back after a long outage the player sees one interstitial, not a burst.
    virtual void ShowAd();
    virtual platform::Routine ShowAdWhenReady();

  private:
    platform::Routine waiting_;
};

}  // namespace ads
