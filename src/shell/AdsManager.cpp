#include "shell/AdsManager.h"

#include "hud/HUDManager.h"
#include "platform/Log.h"
#include "race/GameManager.h"
#include "shell/PopupManager.h"

namespace kestrio {

void AdsManager::RequestInterstitial() {
  count = 0;
  ++interstitialRequests;
}

void AdsManager::RewardedShow() {
  ++rewardedShows;
  RewardReceived = false;
  if (PopupManager* p = PopupManager::Instance()) p->adsPopup = true;
  // The stand-in's video plays at once: the reward arrives or not, then the close event.
  if (fill == Fill::Paid) RewardReceived = true;
  AdEventReturn(true);
  GameManager* gm = GameManager::Instance();
  if (gm && gm->gameState == Enums::GameState::Paused)
    if (HUDManager* hud = HUDManager::Instance()) hud->StartCounter();
}

void AdsManager::AdEventReturn(bool rewardedType) {
  const bool paid = RewardReceived;
  if (PopupManager* p = PopupManager::Instance()) p->adsPopup = false;
  if (!rewardedType) return;
  switch (rewarded) {
    case Enums::RewardedAds::Continue:
      if (GameManager* gm = GameManager::Instance()) gm->RewardedLife(paid);
      break;
    case Enums::RewardedAds::DoubleReward:
      if (HUDManager* hud = HUDManager::Instance()) hud->Reward(paid);
      break;
    default:
      // The menu's rewards arrive with the menu.
      log::Info("nothing");
      break;
  }
}

}  // namespace kestrio
