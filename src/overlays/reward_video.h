#pragma once
// The coin offer's window onto a rewarded video. The ads layer sits above the machines, so the
// offer cannot include it; the component that runs rewarded videos implements this instead and
// the offer finds it among the scene's components.

namespace common {

class RewardVideoOffer {
  public:
    /// Whether a video can be shown now (the network has one ready for this placement).
    virtual bool RewardVideoReady() const = 0;
    /// Shows the video; its reward arrives the usual way once it finishes.
    virtual void ShowRewardVideo() = 0;

  protected:
    ~RewardVideoOffer() = default;
};

}  // namespace common
