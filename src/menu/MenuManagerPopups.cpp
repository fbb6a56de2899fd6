// The menu's popups: the shared slide, the stats figures, the reward popup
// (free coins and missing coins) and the advert offers.
#include "data/BaseManager.h"
#include "menu/MenuManager.h"
#include "menu/MenuText.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTween.h"
#include "services/AdsManager.h"

namespace kestrio {

namespace {
enum Which { kStat, kSetting, kInternet, kOwned, kUpgrade, kReward };
const Color kWhite{1, 1, 1, 1};
const Color kNeedCoinsColor{0.98f, 0.31f, 0.31f, 1};
}  // namespace

MenuManager::PopupParts MenuManager::PartsOf(int which) {
  switch (which) {
    case kStat: return {canvasStat, statPanel, &closing_[kStat]};
    case kSetting: return {canvasSetting, settingPanel, &closing_[kSetting]};
    case kInternet: return {canvasInternet, noInternet, &closing_[kInternet]};
    case kOwned: return {canvasOwned, owned, &closing_[kOwned]};
    case kUpgrade: return {canvasUpgrade, forceUpgrade, &closing_[kUpgrade]};
    default: return {canvasReward, rewardPopup, &closing_[kReward]};
  }
}

// Put up: opacity 0, panel at y 1440, canvas shown, then both to their rest
// linearly over 0.5 s. Take down: the reverse; the canvas is hidden when the
// fade ends. A popup being taken down no longer counts as up, so the back key
// moves on to the next popup instead of closing this one twice.
void MenuManager::Popup(int which, bool show) {
  PopupParts p = PartsOf(which);
  if (!p.canvas || !p.panel) {
    bare_[which] = show;  // no widgets (a bare controller): only the state
    return;
  }
  if (show) {
    *p.closing = false;
    UiTween::ShowPanel(*p.canvas, *p.panel);
    return;
  }
  if (!p.canvas->gameObject().activeSelf()) return;
  *p.closing = true;
  bool* closing = p.closing;
  UiTween::HidePanel(*p.canvas, *p.panel, [closing] { *closing = false; });
}

bool MenuManager::PopupUp(int which) const {
  PopupParts p = const_cast<MenuManager*>(this)->PartsOf(which);
  if (!p.canvas || !p.panel) return bare_[which];
  return p.panel->gameObject().activeInHierarchy() && !*p.closing;
}

void MenuManager::Stats(bool stat) {
  UserStatUpdate();
  Popup(kStat, stat);
}
void MenuManager::Settings(bool stat) { Popup(kSetting, stat); }
void MenuManager::Internet(bool stat) { Popup(kInternet, stat); }
void MenuManager::Purchase(bool stat) { Popup(kOwned, stat); }
void MenuManager::Upgrade(bool stat) { Popup(kUpgrade, stat); }
void MenuManager::Reward(bool stat) { Popup(kReward, stat); }

bool MenuManager::StatsUp() const { return PopupUp(kStat); }
bool MenuManager::SettingsUp() const { return PopupUp(kSetting); }
bool MenuManager::InternetUp() const { return PopupUp(kInternet); }
bool MenuManager::PurchaseUp() const { return PopupUp(kOwned); }
bool MenuManager::UpgradeUp() const { return PopupUp(kUpgrade); }
bool MenuManager::RewardUp() const { return PopupUp(kReward); }

// ---- Stats ----

void MenuManager::UserStatUpdate() {
  const BaseManager* base = game.base;
  if (!base) return;
  const UserStats& s = base->stats;
  MenuText::Int(statLevel, s.level);
  MenuText::Int(statHighscore, s.highscore);
  MenuText::Int(statGameCount, s.count);
  char buf[48];
  if (statTime) statTime->SetText(std::string_view(buf, static_cast<std::size_t>(MenuText::PlayTime(buf, sizeof buf, s.time))));
  if (statDistance)
    statDistance->SetText(std::string_view(buf, static_cast<std::size_t>(MenuText::Distance(buf, sizeof buf, s.distance))));
  MenuText::Int(statCrash, s.crash);
  if (statSpeed) statSpeed->SetText(std::string_view(buf, static_cast<std::size_t>(MenuText::Speed(buf, sizeof buf, s.speed))));
  MenuText::Int(statOvertake, s.overtake);
}

// ---- Reward popup ----

void MenuManager::FreeCoins(bool stat) {
  ++freeCoinsCalls;
  if (!stat) {
    Internet(true);
    return;
  }
  BaseManager* base = game.base;
  if (base) base->stats.reward += kFreeCoins;
  if (popRewardHeading) {
    popRewardHeading->SetText("free reward!");
    popRewardHeading->color = kWhite;
  }
  if (popHolder) popHolder->sprite = _50;
  MenuText::Int(popRewardValue, kFreeCoins);
  Reward(true);
  RewardStatUpdate();
  if (base) base->Save();
}

void MenuManager::NeedMoreCoins(int shortfall) {
  if (popRewardHeading) {
    popRewardHeading->SetText("need more coins!");
    popRewardHeading->color = kNeedCoinsColor;
  }
  if (popHolder) popHolder->sprite = _50;
  // The shortfall, worded as one: a bare number under a coin pile reads as a reward.
  MenuText::Printf(popRewardValue, "%d more", shortfall < 0 ? -shortfall : shortfall);
  Reward(true);
}

// ---- Advert offers ----

namespace {
void RequestAdvert(AdsManager* ads, Enums::RewardedAds kind) {
  if (!ads) return;
  ads->rewarded = kind;
  ads->RewardedShow();
}
}  // namespace

void MenuManager::RequestFreeCoins() { RequestAdvert(services.ads, Enums::RewardedAds::FreeCoins); }

void MenuManager::RequestFreeUnlock() {
  _bikeIndex = bikeManager ? bikeManager->curBike : 0;
  RequestAdvert(services.ads, Enums::RewardedAds::UnlockBike);
}

void MenuManager::RequestFreeRide() {
  _bikeIndex = bikeManager ? bikeManager->curBike : 0;
  RequestAdvert(services.ads, Enums::RewardedAds::FreeRide);
}

}  // namespace kestrio
