#include "menu/MenuManager.h"

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "menu/BikeTumbnail.h"
#include "menu/GameModeScroll.h"
#include "menu/MenuPanel.h"
#include "menu/MissionTumbnail.h"
#include "menu/RivalsText.h"
#include "menu/ThumbnailScroll.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "services/PopupManager.h"

namespace kestrio {

namespace {

using menu::Show;
using menu::ShowOf;

UX* Flags(UserExperienceManager* m) { return m ? &m->ux : nullptr; }

}  // namespace

// ---- Start-up ----

// The panels are bound on a detached copy; the live one points them at itself.
void MenuManager::AttachPanels() {
  home.Attach(*this);
  missions.Attach(*this);
  popups.Attach(*this);
  settings.Attach(*this);
}

void MenuManager::OnCreate() {
  AttachPanels();
  duplicate_ = !ClaimInstance(this);  // a second copy's object is destroyed; its steps still run
  if (!duplicate_)
    for (Enums::RewardedAds kind :
         {Enums::RewardedAds::FreeCoins, Enums::RewardedAds::UnlockBike, Enums::RewardedAds::FreeRide})
      AdsManager::SetRewardOwner(kind, this);
  missions.missionLockedColor.a = missions.missionUnlockedColor.a = missions.missionCompletedColor.a = 1;

  // The layout's start: the home page, every popup's panel in place under its hidden canvas.
  Show(home.headerPanel, true);
  Show(home.homePanel, true);
  ShowOf(popups.statPanel, true);
  ShowOf(settings.settingPanel, true);
  ShowOf(popups.noInternet, true);
  ShowOf(popups.owned, true);
  ShowOf(popups.forceUpgrade, true);
  ShowOf(popups.rewardPopup, true);
  Show(missions.missionPanel, false);
  ShowOf(home.homeButton, false);
  for (UiLayer* c : {settings.canvasSetting, popups.canvasStat, popups.canvasInternet, popups.canvasOwned,
                     popups.canvasUpgrade, popups.canvasReward})
    ShowOf(c, false);
  for (GameObject* o : {home.playBG, home.playTG, home.nextBG, home.upgBG, home.upgTG}) Show(o, false);
  ShowOf(home.actionBtn, false);
  page_ = MenuPage::Home;

  // The catalogues are needed by the thumbnails already; the start step looks them up again.
  bikeManager = game.bikes;
  missionManager = game.missions;
  home.BikeThumbnail();
  missions.MissionThumbnail();
}

void MenuManager::OnDestroyed() {
  AdsManager::ReleaseRewardOwner(this);
  if (!duplicate_) ReleaseInstance(this);
}

void MenuManager::RewardResult(Enums::RewardedAds kind, bool paid) {
  switch (kind) {
    case Enums::RewardedAds::FreeCoins: ++freeCoinsCalls; return popups.FreeCoins(paid);
    case Enums::RewardedAds::UnlockBike: ++freeBikeCalls; return home.FreeBike(paid);
    case Enums::RewardedAds::FreeRide: ++freeRideCalls; return home.FreeRide(paid);
    default: break;
  }
}

void MenuManager::OnFirstEnable() {
  if (duplicate_) return;
  if (PopupManager* p = services.popups) {
    if (p->loadingFill) p->loadingFill->SetFillAmount(1);
    p->landingScreen = false;
  }
  // The catalogues live on the persistent "BaseManager" object.
  if (GameObject* base = engine().Find(BaseManager::kObjectName)) {
    if (BikeManager* b = base->GetComponent<BikeManager>()) bikeManager = b;
    if (MissionManager* m = base->GetComponent<MissionManager>()) missionManager = m;
  }
  if (!bikeManager) bikeManager = game.bikes;
  if (!missionManager) missionManager = game.missions;
  if (missionManager) {
    missionManager->curMission = missionManager->lastMission;
    missionManager->daily = {};  // the menu's own races are not the daily road
  }
  // They change only at a race's end, which comes back through a new menu.
  ShowRivalsLines(engine().store(), {popups.statRecords, popups.statRecords2},
                  {popups.statDaily, popups.statDaily2, popups.statDaily3, popups.statDaily4});
  home.thumbnailScroll = home.thumbnailHolder ? home.thumbnailHolder->GetComponent<ThumbnailScroll>() : nullptr;
  modeScroll = engine().FindComponent<GameModeScroll>();

  if (!buttonsBound_) {
    buttonsBound_ = true;
    home.BindButtons();
    missions.BindButtons();
    popups.BindButtons();
    settings.BindButtons();
  }
  RewardStatUpdate();
  home.BikeStatUpdate();
  missions.MissionStatUpdate();
  settings.ShowSaved();

  const int cur = bikeManager ? bikeManager->curBike : 0;
  if (home.prevButton) home.prevButton->SetInteractable(cur > 0);
  if (home.nextButton) home.nextButton->SetInteractable(cur < home.bikeTumbnail.size() - 1);
  if (BikeTumbnail* t = home.bikeTumbnail[cur]; t && t->isActive) t->isActive->SetEnabled(true);
  if (missionManager)
    if (MissionTumbnail* t = missions.missionTumbnail[missionManager->curMission]) Show(t->isCurrent, true);
  home.SelectInitialBike();

  // First-time guidance.
  const UX* ux = Flags(game.ux);
  if (ux && !ux->nxt) HomePanel();
  else if (ux && !ux->upgd) home.OfferFreeUpgrade();
}

// ---- Pages ----

void MenuManager::HomePanel() {
  if (missionManager && missionManager->lastMission < missionManager->curMission)
    missionManager->curMission = missionManager->lastMission;
  if (missionManager) missions.SetMission(missionManager->curMission);
  page_ = MenuPage::Home;
  home.ShowPage(true);
  Show(missions.missionPanel, false);
  if (popups.SettingsUp()) popups.Settings(false);
  if (const UX* ux = Flags(game.ux); ux && !ux->nxt) home.ShowPlayHint();
}

void MenuManager::MissionPanel() {
  if (!missionManager) return;
  missions.SetMission(missionManager->curMission);
  if (bikeManager) home.SetBikeIndex(bikeManager->lastBike);
  missions.ScrollMissionsTo(missionManager->curMission);
  page_ = MenuPage::Missions;
  home.ShowPage(false);
  Show(missions.missionPanel, true);
  if (popups.SettingsUp()) popups.Settings(false);
  const int cur = missionManager->curMission;
  if (cur >= 0 && cur < missionManager->missionCount() && bikeManager && bikeManager->data &&
      missionManager->collection.mdata[static_cast<std::size_t>(cur)].neededPower > bikeManager->data->ui_speed)
    popups.Upgrade(true);
}

void MenuManager::ToggleMode() {
  if (!missionManager) return;
  if (modeScroll) {
    modeScroll->ChangePage(modeScroll->CurrentPage() == 0 ? 1 : 0);
    return;
  }
  // Without the carousel: its page-changed step for the other page.
  missionManager->_isEndless = !missionManager->_isEndless;
  if (missionManager->_isEndless) HomePanel();
  else missions.SetMission(missionManager->curMission);
  missions.MissionStatUpdate();
}

void MenuManager::RewardStatUpdate() {
  const BaseManager* base = game.base;
  const int coins = base ? base->stats.reward : 0;
  home.ShowBalance(coins);
  popups.ShowBalance(coins);
}

// ---- The back key ----

void MenuManager::OnFrame() {
  if (duplicate_) return;
  // The bike row measures itself after the start step, which jumps it back
  // to its start: scroll to the selected bike once it can.
  if (!scrolledOnce_ && home.thumbnailScroll && home.thumbnailScroll->_pages > 0 && bikeManager) {
    scrolledOnce_ = true;
    home.ScrollBikesTo(bikeManager->curBike);
  }
  if (!engine().device().backPressedThisFrame) return;
  if (const PopupManager* p = services.popups; p && p->landingScreen.shown()) return;
  const UX* ux = Flags(game.ux);
  if (!ux || !ux->tut) return;
  BackKey();
}

void MenuManager::BackKey() {
  // A popup still sliding out takes the press: two quick presses close one popup.
  if (popups.AnySlidingOut()) return;
  const UX* ux = Flags(game.ux);
  PopupManager* p = services.popups;
  if (const std::optional<MenuPopup> top = popups.BackTarget()) popups.Set(*top, false);
  else if (MissionPageShown() && ux && ux->upgd) HomePanel();
  else if (HomeShown() && p && p->quitPopup.shown()) p->quitPopup = false;
  else if (HomeShown() && ux && ux->nxt && ux->upgd && p) p->quitPopup = true;
}

}  // namespace kestrio
