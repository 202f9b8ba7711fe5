#pragma once
// Interstitials around game-over: one 2 seconds after the scene starts, and one at every fourth
// game-over signal (a positive int under "isGameOver" in the settings store, polled every 151
// frames).
#include <string>

#include "platform/object.h"
#include "platform/routine.h"

namespace ads {

class GameOverAdsScript : public platform::Component {
  public:
    std::string gameId;  ///< empty: taken from AdServiceGameId at start
    std::string placementId = "video";
    bool hasShownAdOneTime = false;
    bool isGameOver = false;
    int adFreeGamesRemain = 0;
    int prefSkipCount = 0;
    bool testMode = false;

    void SetUp() override;
    void Start() override;
    void FrameUpdate() override;
    const platform::OperationTable& Operations() const override;

    virtual void runGameover();
    virtual void ShowAd();
    virtual platform::Routine ShowAdWhenReady();
};

}  // namespace ads
