#pragma once
// Stand-in for the advert manager: its own issue links the ad service. Until
// then a rewarded video is answered at once by `fill` (paid, not paid) and the
// outcome goes to its owner by the same route; interstitial requests and
// shows are counted.
#include "data/Enums.h"
#include "platform/Engine.h"

namespace kestrio {

class AdsManager : public ComponentOf<AdsManager>, public SingleInstance<AdsManager> {
 public:
  static AdsManager* instance() { return Instance(); }

  enum class Fill { Paid, NotPaid };

  Enums::RewardedAds rewarded = Enums::RewardedAds::Continue;
  int count = 0;
  bool RewardReceived = false;
  Fill fill = Fill::Paid;

  int interstitialRequests = 0, interstitialShows = 0, rewardedShows = 0;
  int lastInterstitialLevel = -1;

  void RequestInterstitial();
  void InterstitialShow() { ++interstitialShows; }
  void RewardedShow();

  void OnCreate() override { duplicate_ = !ClaimInstance(this); }
  void OnDestroyed() override { ReleaseInstance(this); }

 private:
  void AdEventReturn(bool rewardedType);
  bool duplicate_ = false;
};

}  // namespace kestrio
