/*
 * Passes advert requests to the ad service, listens to its events and tells the owner of a
 * rewarded advert whether it paid. A rewarded request runs from RewardedShow through the load
 * event to the show, perhaps the reward event, and then the close; a close or a failed load ends
 * in AdEventReturn and Dispatch. The field rewarded picks both the unit and the owner, so it must
 * be set before RewardedShow and stay the same until the outcome is dispatched. pending_ marks a
 * request still without an outcome, and RewardReceived whether it was earned. Interstitials have
 * no owner to tell.
 */
#include "services/AdsManager.h"

#include "data/BikeManager.h"
#include "platform/Log.h"
#include "services/PopupManager.h"

namespace kestrio {

// Units are copied up to the shorter of the two lists: settings with two rewarded units fill slots
// 0 and 1, and the later slots stay as declared.
AdsManager::AdsManager() : settings_(LoadAdServiceSettings()) {
  _interstitialAdUnits[0] = settings_.interstitialUnit;
  for (std::size_t i = 0; i < _rewardedVideoAdUnits.size() && i < settings_.rewardedUnits.size(); ++i)
    _rewardedVideoAdUnits[i] = settings_.rewardedUnits[i];
  rewardedAdUnit.reserve(64);  // set on every request, mid-race: no allocation then
}

// Copies only the set-up. The service pointer, the owners and the request state start afresh,
// because the event handlers and owners belong to the original; OnCreate then finds the copy's own
// service.
AdsManager::AdsManager(const AdsManager& o)
    : ComponentOf<AdsManager>(o),
      SingleInstance<AdsManager>(o),
      rewarded(o.rewarded),
      _interstitialAdUnits(o._interstitialAdUnits),
      _rewardedVideoAdUnits(o._rewardedVideoAdUnits),
      fill(o.fill),
      mode(o.mode),
      settings_(o.settings_) {
  rewardedAdUnit.reserve(64);
}

// The settings must list the rewarded units in this order: the fourth one, index 3, serves
// FreeCoins.
int AdsManager::UnitIndex(Enums::RewardedAds kind) {
  switch (kind) {
    case Enums::RewardedAds::UnlockBike: return 0;
    case Enums::RewardedAds::FreeRide: return 1;
    case Enums::RewardedAds::DoubleReward: return 2;
    case Enums::RewardedAds::FreeCoins: return 3;
    case Enums::RewardedAds::Continue: return 4;
  }
  // An unknown kind still gets a unit to request, but OwnerSlot gives -1 for it, so its outcome
  // reaches no owner.
  return 0;
}

namespace {
// The owner slot of a kind, or -1 for a value outside the five.
int OwnerSlot(Enums::RewardedAds kind) {
  // Uses the enum's own number, not UnitIndex, so an owner's slot and its unit's slot need not
  // agree.
  const int k = static_cast<int>(kind);
  return k >= 0 && k < 5 ? k : -1;
}
}  // namespace

// Replaces the slot's earlier owner. The pointer is not owned: an owner has to release itself
// before it dies, or Dispatch would call a dead object.
void AdsManager::SetRewardOwner(Enums::RewardedAds kind, RewardOwner* owner) {
  if (const int s = OwnerSlot(kind); s >= 0) owners_[static_cast<std::size_t>(s)] = owner;
}

// Matches by address, so one owner may leave several slots at once, and a slot already taken over
// by a newer owner is kept.
void AdsManager::ReleaseRewardOwner(const RewardOwner* owner) {
  for (RewardOwner*& o : owners_)
    if (o == owner) o = nullptr;
}

RewardOwner* AdsManager::OwnerOf(Enums::RewardedAds kind) {
  const int s = OwnerSlot(kind);
  return s >= 0 ? owners_[static_cast<std::size_t>(s)] : nullptr;
}

void AdsManager::OnCreate() {
  duplicate_ = !ClaimInstance(this);
  // A duplicate stops before it touches the service; OnFirstEnable and OnDestroyed test the same
  // flag.
  if (duplicate_) return;
  service_ = gameObject().GetComponent<AdService>();
  if (!service_) service_ = &gameObject().AddComponent<AdService>();
  // The service's timings come from the same settings asset as the unit ids.
  const AdServiceSettings& s = settings_;
  service_->settings.loadSeconds = s.loadSeconds;
  service_->settings.rewardedSeconds = s.rewardedSeconds;
  service_->settings.interstitialCloseSeconds = s.interstitialCloseSeconds;
  service_->settings.expirySeconds = s.expirySeconds;
  service_->settings.fill = mode;
  Subscribe();
}

// Each handler captures this manager, so the service must not raise events after the manager is
// gone.
void AdsManager::Subscribe() {
  AdService::Events& e = service_->events;
  e.interstitialLoaded = [this](const std::string& u) { OnInterstitialLoaded(u); };
  e.interstitialFailed = [this](const std::string& u, const std::string& err) { OnInterstitialFailed(u, err); };
  e.interstitialExpired = [this](const std::string& u) { OnInterstitialExpired(u); };
  e.interstitialShown = [this](const std::string& u) { OnInterstitialShown(u); };
  e.interstitialClicked = [this](const std::string& u) { OnInterstitialClicked(u); };
  e.interstitialDismissed = [this](const std::string& u) { OnInterstitialDismissed(u); };
  e.rewardedLoaded = [this](const std::string& u) { OnRewardedLoaded(u); };
  e.rewardedFailed = [this](const std::string& u, const std::string& err) { OnRewardedFailed(u, err); };
  e.rewardedExpired = [this](const std::string& u) { OnRewardedExpired(u); };
  e.rewardedShown = [this](const std::string& u) { OnRewardedShown(u); };
  e.rewardedClosed = [this](const std::string& u) { OnRewardedClosed(u); };
  e.rewardedClicked = [this](const std::string& u) { OnRewardedClicked(u); };
  e.rewardedFailedToPlay = [this](const std::string& u, const std::string& err) { OnRewardedFailedToPlay(u, err); };
  e.rewardedReceivedReward = [this](const std::string& u, const std::string& label, float amount) {
    OnRewardedReceivedReward(u, label, amount);
  };
  e.rewardedLeavingApplication = [this](const std::string& u) { OnRewardedLeavingApplication(u); };
}

void AdsManager::OnFirstEnable() {
  if (duplicate_ || !service_) return;
  service_->Initialize(_interstitialAdUnits[0]);
  service_->PrepareInterstitialNetworks({_interstitialAdUnits.begin(), _interstitialAdUnits.end()});
  service_->PrepareRewardedNetworks({_rewardedVideoAdUnits.begin(), _rewardedVideoAdUnits.end()});
  FillHouseAdverts();
}

// Rebuilds the list with one advert per bike, in bikeUI order. It uses service_ unchecked, which
// OnFirstEnable has tested before the call.
void AdsManager::FillHouseAdverts() {
  const BikeManager* bikes = BikeManager::Instance();
  if (!bikes) return;
  service_->adverts.clear();
  for (std::size_t i = 0; i < bikes->bikeUI.size(); ++i) {
    HouseAdvert ad;
    ad.headline = "New in the garage: " + bikes->bikeUI[i].dispName;
    ad.caption = "Open the garage and take it down the highway";
    ad.sprite = bikes->bikeUI[i].sprite;  // the picture rendered from the bike's own model
    service_->adverts.push_back(std::move(ad));
  }
}

void AdsManager::OnDestroyed() {
  // Only the manager that claimed the instance may give it up.
  if (duplicate_) return;
  ReleaseInstance(this);
}

void AdsManager::RequestInterstitial() {
  // Gives the new request its full set of retries in OnInterstitialFailed.
  count = 0;
  ++interstitialRequests;
  if (!service_) return;
  service_->settings.fill = mode;
  service_->RequestInterstitial(_interstitialAdUnits[0]);
}

void AdsManager::InterstitialShow() {
  ++interstitialShows;
  if (service_) service_->ShowInterstitial(_interstitialAdUnits[0]);
}

void AdsManager::RewardedShow() {
  ++rewardedShows;
  rewardedAdUnit = _rewardedVideoAdUnits[static_cast<std::size_t>(UnitIndex(rewarded))];
  // Both flags are set before the service is called, so an event raised during the request already
  // finds them right.
  RewardReceived = false;
  pending_ = true;
  if (PopupManager* p = PopupManager::Instance()) p->adsPopup = true;
  if (!service_) {
    // With no service no event will come, so the request is answered here as unpaid.
    AdEventReturn(false, Enums::AdsType::Rewarded, rewardedAdUnit);
    return;
  }
  // Set anew on each request: a NotPaid fill forces no fill for this one, and mode applies again
  // once fill changes.
  service_->settings.fill = fill == Fill::NotPaid ? AdFill::NoFill : mode;
  service_->RequestRewardedVideo(rewardedAdUnit);
}

void AdsManager::AdEventReturn(bool /*success*/, Enums::AdsType type, const std::string& /*adUnitId*/) {
  // The outcome is whether the reward event arrived, whatever the service says of the close.
  const bool paid = RewardReceived;
  if (PopupManager* p = PopupManager::Instance()) p->adsPopup = false;
  if (type != Enums::AdsType::Rewarded) return;
  // One outcome per request: a late second event (a close after a failure) pays nothing more.
  if (!pending_) return;
  // Cleared before Dispatch, so an owner that asks for another advert from RewardResult keeps its
  // new pending mark.
  pending_ = false;
  Dispatch(paid);
}

void AdsManager::Dispatch(bool paid) {
  ++dispatches;
  if (RewardOwner* owner = OwnerOf(rewarded)) return owner->RewardResult(rewarded, paid);
  // The owner has gone (its scene changed while the advert played) or the kind is unknown.
  log::Info("nothing");
}

// ---------------------------------------------------------------- interstitial events

void AdsManager::OnInterstitialLoaded(const std::string&) {}

void AdsManager::OnInterstitialFailed(const std::string&, const std::string&) {
  // Allows three retries: count goes 0, 1, 2 to 3, and the fourth failure in a row of the same
  // request is let go.
  if (count <= 2) {
    ++count;
    if (service_) service_->RequestInterstitial(_interstitialAdUnits[0]);
  }
}

void AdsManager::OnInterstitialExpired(const std::string&) {
  // Leaves count alone, so a reload after expiry has only the retries that remain.
  if (service_) service_->RequestInterstitial(_interstitialAdUnits[0]);
}

void AdsManager::OnInterstitialShown(const std::string&) {}
void AdsManager::OnInterstitialClicked(const std::string&) {}
void AdsManager::OnInterstitialDismissed(const std::string&) {}

// ---------------------------------------------------------------- rewarded events

void AdsManager::OnRewardedLoaded(const std::string&) {
  // Shows the unit of the current request, whichever unit the event names; a
  // load nobody waits for any more (its outcome already dispatched) stays unseen.
  if (service_ && pending_) service_->ShowRewardedVideo(rewardedAdUnit);
}

void AdsManager::OnRewardedFailed(const std::string& unit, const std::string&) {
  AdEventReturn(false, Enums::AdsType::Rewarded, unit);
}

// Only notes the reward; the owner hears of it when the advert closes.
void AdsManager::OnRewardedReceivedReward(const std::string&, const std::string&, float) { RewardReceived = true; }

void AdsManager::OnRewardedClosed(const std::string& unit) {
  // Read before AdEventReturn clears it, so a late close after a failure does not reach
  // RewardClosed.
  const bool dispatching = pending_;
  AdEventReturn(false, Enums::AdsType::Rewarded, unit);
  if (!dispatching) return;
  // The Continue owner is told of the close whatever kind was shown, and after RewardResult. It is
  // looked up only now, so an owner released during the dispatch is not called.
  if (RewardOwner* race = OwnerOf(Enums::RewardedAds::Continue)) race->RewardClosed();
}

// Each RewardedShow requests its unit afresh, so an expired one is not reloaded here as an
// interstitial is.
void AdsManager::OnRewardedExpired(const std::string&) {}
void AdsManager::OnRewardedShown(const std::string&) {}
void AdsManager::OnRewardedClicked(const std::string&) {}
void AdsManager::OnRewardedFailedToPlay(const std::string&, const std::string&) {}
void AdsManager::OnRewardedLeavingApplication(const std::string&) {}

}  // namespace kestrio
