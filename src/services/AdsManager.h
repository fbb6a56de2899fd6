#pragma once
// The game's one link to the ad service: keeps an interstitial ready when the
// race asks for one, shows it on request, and runs rewarded videos whose
// outcome (paid or not) goes to the owner of the reward's kind.
#include <array>
#include <string>

#include "data/Enums.h"
#include "platform/AdService.h"
#include "platform/Engine.h"

namespace kestrio {

// Whoever offers a rewarded advert of a kind (the race for a continue, the
// result screen, the menu) registers for it and gets the outcome back.
class RewardOwner {
 public:
  virtual void RewardResult(Enums::RewardedAds kind, bool paid) = 0;
  // The advert of a paid-out request closed (said to the continue's owner).
  virtual void RewardClosed() {}

 protected:
  ~RewardOwner() = default;
};

class AdsManager : public ComponentOf<AdsManager>, public SingleInstance<AdsManager> {
 public:
  static AdsManager* instance() { return Instance(); }

  // Paid: the service answers by `mode`; NotPaid: rewarded requests go unfilled
  // (race tests and headless runs that should see a failed payout).
  enum class Fill { Paid, NotPaid };

  Enums::RewardedAds rewarded = Enums::RewardedAds::Continue;
  int count = 0;               // interstitial load retries since the last RequestInterstitial()
  bool RewardReceived = false;
  std::array<std::string, 1> _interstitialAdUnits;
  std::array<std::string, 5> _rewardedVideoAdUnits;  // by unit index (UnlockBike, FreeRide, DoubleReward, FreeCoins, Continue)
  std::string rewardedAdUnit;
  Fill fill = Fill::Paid;
  AdFill mode = AdFill::Ok;    // the service's fill (the --ads setting)

  // What was asked, for diagnostics and tests.
  int interstitialRequests = 0, interstitialShows = 0, rewardedShows = 0, dispatches = 0;
  int lastInterstitialLevel = -1;

  AdsManager();
  AdsManager(const AdsManager& other);

  void RequestInterstitial();
  void InterstitialShow();
  void RewardedShow();
  void AdEventReturn(bool success, Enums::AdsType type, const std::string& adUnitId);

  // Outcomes of `kind` go to `owner` (nullptr: nobody). Kept across scenes and
  // ad managers: the owners come and go with their scenes.
  static void SetRewardOwner(Enums::RewardedAds kind, RewardOwner* owner);
  // Every kind `owner` holds goes to nobody (from its OnDestroyed).
  static void ReleaseRewardOwner(const RewardOwner* owner);
  static RewardOwner* OwnerOf(Enums::RewardedAds kind);

  // The unit of a rewarded kind; a value outside the five uses unit 0.
  static int UnitIndex(Enums::RewardedAds kind);
  AdService* service() const { return service_; }

  // Ad service events.
  void OnInterstitialLoaded(const std::string& unit);
  void OnInterstitialFailed(const std::string& unit, const std::string& error);
  void OnInterstitialExpired(const std::string& unit);
  void OnInterstitialShown(const std::string& unit);
  void OnInterstitialClicked(const std::string& unit);
  void OnInterstitialDismissed(const std::string& unit);
  void OnRewardedLoaded(const std::string& unit);
  void OnRewardedFailed(const std::string& unit, const std::string& error);
  void OnRewardedExpired(const std::string& unit);
  void OnRewardedShown(const std::string& unit);
  void OnRewardedClosed(const std::string& unit);
  void OnRewardedClicked(const std::string& unit);
  void OnRewardedFailedToPlay(const std::string& unit, const std::string& error);
  void OnRewardedReceivedReward(const std::string& unit, const std::string& label, float amount);
  void OnRewardedLeavingApplication(const std::string& unit);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  void Subscribe();
  void FillHouseAdverts();
  void Dispatch(bool paid);

  static inline std::array<RewardOwner*, 5> owners_{};

  AdServiceSettings settings_;
  AdService* service_ = nullptr;
  bool pending_ = false;  // a rewarded request waits for its outcome
  bool duplicate_ = false;
};

}  // namespace kestrio
