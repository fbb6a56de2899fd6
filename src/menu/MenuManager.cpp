#include "menu/MenuManager.h"

#include <algorithm>

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "data/PPConstants.h"
#include "data/SettingsManager.h"
#include "data/UserExperienceManager.h"
#include "menu/BikeTumbnail.h"
#include "menu/GameModeScroll.h"
#include "menu/MenuText.h"
#include "menu/MissionScroll.h"
#include "menu/MissionTumbnail.h"
#include "menu/RivalsText.h"
#include "menu/ThumbnailScroll.h"
#include "platform/Audio.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "platform/ui/UiTween.h"
#include "presentation/MenuMusic.h"
#include "presentation/UIButtonSound.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/PopupManager.h"

namespace kestrio {

namespace {

void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
template <class C>
void ShowOf(C* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

UX* Flags(UserExperienceManager* m) { return m ? &m->ux : nullptr; }

}  // namespace

MenuManager::MenuManager() : termsLink(PPConstants::TermsLink), privacyLink(PPConstants::PrivacyLink) {}

// ---- Start-up ----

void MenuManager::OnCreate() {
  duplicate_ = !ClaimInstance(this);  // a second copy's object is destroyed; its steps still run
  if (!duplicate_)
    for (Enums::RewardedAds kind : {Enums::RewardedAds::FreeCoins, Enums::RewardedAds::UnlockBike, Enums::RewardedAds::FreeRide})
      AdsManager::SetRewardOwner(kind, this);
  missionLockedColor.a = missionUnlockedColor.a = missionCompletedColor.a = 1;

  Show(headerPanel, true);
  Show(homePanel, true);
  ShowOf(statPanel, true);
  ShowOf(settingPanel, true);
  ShowOf(noInternet, true);
  ShowOf(owned, true);
  ShowOf(forceUpgrade, true);
  ShowOf(rewardPopup, true);
  Show(missionPanel, false);
  ShowOf(homeButton, false);
  for (UiLayer* c : {canvasSetting, canvasStat, canvasInternet, canvasOwned, canvasUpgrade, canvasReward}) ShowOf(c, false);
  for (GameObject* o : {playBG, playTG, nextBG, upgBG, upgTG}) Show(o, false);
  ShowOf(actionBtn, false);

  // The catalogues are needed by the thumbnails already; the start step looks them up again.
  bikeManager = game.bikes;
  missionManager = game.missions;
  BikeThumbnail();
  MissionThumbnail();

  GOUpgradeButton = actionButton ? &actionButton->gameObject() : nullptr;
  GOBuyButton = buyBikeButton ? &buyBikeButton->gameObject() : nullptr;
}

void MenuManager::OnDestroyed() {
  AdsManager::ReleaseRewardOwner(this);
  if (!duplicate_) ReleaseInstance(this);
}

void MenuManager::RewardResult(Enums::RewardedAds kind, bool paid) {
  switch (kind) {
    case Enums::RewardedAds::FreeCoins: return FreeCoins(paid);
    case Enums::RewardedAds::UnlockBike: return FreeBike(paid);
    case Enums::RewardedAds::FreeRide: return FreeRide(paid);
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
  ShowRivalsLines(engine().store(), {statRecords, statRecords2}, {statDaily, statDaily2, statDaily3, statDaily4});
  thumbnailScroll = thumbnailHolder ? thumbnailHolder->GetComponent<ThumbnailScroll>() : nullptr;
  modeScroll = engine().FindComponent<GameModeScroll>();

  BindButtons();
  RewardStatUpdate();
  BikeStatUpdate();
  MissionStatUpdate();
  if (SettingsManager* s = game.settings) {
    Sound(s->prefs.sound);
    Music(s->prefs.music);
    Analytics(s->prefs.analytics);
    GraphicsStatUpdate();
  }

  const int cur = bikeManager ? bikeManager->curBike : 0;
  if (prevButton) prevButton->SetInteractable(cur > 0);
  if (nextButton) nextButton->SetInteractable(cur < bikeTumbnail.size() - 1);
  if (BikeTumbnail* t = bikeTumbnail[cur]; t && t->isActive) t->isActive->SetEnabled(true);
  if (missionManager)
    if (MissionTumbnail* t = missionTumbnail[missionManager->curMission]) Show(t->isCurrent, true);

  // The initial bike: the saved one when owned, else the newest reachable.
  if (bikeManager && bikeManager->bikeCount() > 0) {
    bikeManager->Load();
    if (bikeManager->data->beenOwned) {
      SetBikeIndex(bikeManager->curBike);
      ScrollBikesTo(bikeManager->curBike);
    } else {
      SelectNewestReachable();
    }
  }

  // First-time guidance.
  const UX* ux = Flags(game.ux);
  if (ux && !ux->nxt) HomePanel();
  else if (ux && !ux->upgd) OfferFreeUpgrade();
}

void MenuManager::BindButtons() {
  if (buttonsBound_) return;
  buttonsBound_ = true;
  UIButtonSound* sounds = buttonSound;
  auto bind = [sounds](UiButton* b, auto fn, ButtonSound kind = ButtonSound::Click) {
    if (!b) return;
    b->onClick.Add(fn);
    if (sounds) sounds->Attach(*b, kind);
  };
  bind(prevButton, [this] { PrevBikeIndex(); }, ButtonSound::Select);
  bind(nextButton, [this] { NextBikeIndex(); }, ButtonSound::Select);
  bind(homeButton, [this] { HomePanel(); });
  bind(settingButton, [this] { Settings(true); });
  bind(statButton, [this] { Stats(true); });
  bind(upgradeBtn, [this] { HomePanel(); });
  bind(popNewBike, [this] {
    SelectNewestReachable();
    HomePanel();
    Upgrade(false);
  });
  bind(popForceUpgrade, [this] {
    HomePanel();
    Upgrade(false);
  });
  bind(terms, [this] { OpenLink(termsLink); });
  bind(policy, [this] { OpenLink(privacyLink); });
  bind(freeReward, [this] { RequestFreeCoins(); });
  bind(freeUnlock, [this] { RequestFreeUnlock(); });
  bind(freeRide, [this] { RequestFreeRide(); });
  bind(missionPanelButton, [this] { MissionPanel(); });
  bind(loadLevelButton, [this] { LoadGame(); });
  bind(actionButton, [this] { Action(); });
  bind(buyBikeButton, [this] { buyBikePressed(); });
  if (sound) sound->onChanged.Add([this](bool) { Sound(sound->isOn()); });
  if (music) music->onChanged.Add([this](bool) { Music(music->isOn()); });
  if (analytics) analytics->onChanged.Add([this](bool) { Analytics(analytics->isOn()); });
  bind(qualityButton, [this] { NextQuality(); });
  bind(frameRateButton, [this] { NextFrameRate(); });
  bind(vsyncButton, [this] { ToggleVsync(); });
  bind(controlsButton, [this] {
    if (game.settings && game.settings->openControls) game.settings->openControls();
  });
  // The popups' own close controls.
  bind(statClose, [this] { Stats(false); }, ButtonSound::Close);
  bind(settingClose, [this] { Settings(false); }, ButtonSound::Close);
  bind(internetClose, [this] { Internet(false); }, ButtonSound::Close);
  bind(ownedClose, [this] { Purchase(false); }, ButtonSound::Close);
  bind(rewardClose, [this] { Reward(false); }, ButtonSound::Close);
  bind(upgradeClose, [this] { Upgrade(false); }, ButtonSound::Close);
  bind(quitButton, [this] {
    if (PopupManager* p = services.popups) p->quitPopup = true;
  });
}

// ---- Free-upgrade offer (first return to the menu) ----

void MenuManager::SetHomeOrder(int order) {
  if (!homePanel) return;
  if (UiLayer* l = homePanel->GetComponent<UiLayer>()) l->SetSortOrder(order);
}

void MenuManager::OfferFreeUpgrade() {
  SetHomeOrder(kOfferOrder);
  Show(upgBG, true);
  Show(upgTG, true);
  offering_ = true;
  if (UserExperienceManager* m = game.ux) {
    m->ux.rtn = true;
    m->ux.tut = true;
    m->Save();
  }
  if (actionBtn && !offerBound_) {
    offerBound_ = true;
    actionBtn->onClick.Add([this] { FreeUpgrade(); });
  }
  // Shows actionBtn in place of actionButton, with the cost "free".
  BikeStatUpdate();
  SettleFreeUpgradeOffer(true);
}

void MenuManager::SettleFreeUpgradeOffer(bool moveSelection) {
  if (!offering_ || !bikeManager) return;
  const auto& bikes = bikeManager->collection.bdata;
  const auto can = [&bikes](int i) {
    return i >= 0 && i < static_cast<int>(bikes.size()) && bikes[static_cast<std::size_t>(i)].beenOwned &&
           !bikes[static_cast<std::size_t>(i)].beenUpgraded;
  };
  if (can(bikeManager->curBike)) return;
  for (int i = 0; i < static_cast<int>(bikes.size()); ++i)
    if (can(i)) {
      if (moveSelection) SetBikeIndex(i);
      return;
    }
  // Every owned bike is upgraded already (with coins): the offer is over.
  offering_ = false;
  if (UserExperienceManager* m = game.ux) {
    m->ux.upgd = true;
    m->Save();
  }
  Show(upgBG, false);
  Show(upgTG, false);
  SetHomeOrder(kHomeOrder);
  BikeStatUpdate();
}

// Taken once: the flag is saved with the upgrade, and only an owned bike
// that is not upgraded yet can take it (the offer follows the selection).
void MenuManager::FreeUpgrade() {
  UserExperienceManager* uxm = game.ux;
  if (!offering_ || (uxm && uxm->ux.upgd)) return;
  if (!bikeManager || !bikeManager->data || !bikeManager->data->beenOwned || bikeManager->data->beenUpgraded) return;
  BikeData& d = *bikeManager->data;
  d.ui_speed = d.ui_speedUpgrade;
  d.speed = d.speedUpgrade;
  d.ui_starfe = d.ui_starfeUpgrade;
  d.starfe = d.starfeUpgrade;
  d.ui_brake = d.ui_brakeUpgrade;
  d.brake = d.brakeUpgrade;
  d.beenUpgraded = true;
  if (uxm) uxm->ux.upgd = true;
  {
    KeyValueStore::Batch both(engine().store());  // the upgrade and its flag together, or neither
    bikeManager->Save();
    if (uxm) uxm->Save();
  }
  offering_ = false;
  BikeStatUpdate();  // actionButton back in place of actionBtn
  Show(upgBG, false);
  Show(upgTG, false);
  ShowDone(bikeManager->curBike, "bike upgraded");  // its name and picture, as a bought one
  SetHomeOrder(kHomeOrder);
  MissionStatUpdate();
}

// ---- Pages ----

bool MenuManager::HomeShown() const { return homePanel && homePanel->activeInHierarchy(); }
bool MenuManager::MissionPageShown() const { return missionPanel && missionPanel->activeInHierarchy(); }

void MenuManager::HomePanel() {
  if (missionManager && missionManager->lastMission < missionManager->curMission)
    missionManager->curMission = missionManager->lastMission;
  if (missionManager) SetMission(missionManager->curMission);
  Show(homePanel, true);
  Show(bikeHolder, true);
  Show(stand, true);
  ShowOf(missionPanelButton, true);
  ShowOf(homeButton, false);
  Show(missionPanel, false);
  if (SettingsUp()) Settings(false);
  if (const UX* ux = Flags(game.ux); ux && !ux->nxt) {
    Show(playBG, true);
    Show(playTG, true);
  }
}

void MenuManager::LoadGame() {
  if (missionManager) missionManager->Load();
  PopupManager* p = services.popups;
  if (p) p->LoadScene("GameLevel");
  else engine().LoadScene("GameLevel");
}

// ---- Balance and switches ----

void MenuManager::RewardStatUpdate() {
  const BaseManager* base = game.base;
  const int coins = base ? base->stats.reward : 0;
  MenuText::Int(playerBalance, coins);
  MenuText::Int(currentBalance, coins);
}

void MenuManager::SlideKnob(UiToggle* toggle, bool on) {
  if (!toggle) return;
  // The whole track takes the click; only its knob moves.
  const Transform* knob = toggle->gameObject().transform().Find(toggle->gameObject().name() + "Knob");
  UiRect* rect = knob ? knob->gameObject().GetComponent<UiRect>() : nullptr;
  if (!rect) return;
  const Vec2 p = rect->anchoredPosition();
  UiTween::AnchoredPosition(*rect, {on ? kKnobOn : kKnobOff, p.y}, kKnobSeconds);
}

void MenuManager::SetSwitch(UiToggle* toggle, bool on, bool SettingPrefs::*setting) {
  SlideKnob(toggle, on);
  if (toggle) toggle->SetIsOn(on);
  SettingsManager* s = game.settings;
  if (s && s->prefs.*setting != on) {
    s->prefs.*setting = on;
    s->Save();
  }
}

void MenuManager::Sound(bool on) { SetSwitch(sound, on, &SettingPrefs::sound); }

void MenuManager::Music(bool on) {
  SetSwitch(music, on, &SettingPrefs::music);
  if (menuMusic) menuMusic->SetOn(on);
}

void MenuManager::NextQuality() {
  SettingsManager* s = game.settings;
  if (!s) return;
  s->prefs.quality = s->Quality() >= SettingsManager::kQualityHigh ? SettingsManager::kQualityLow : s->Quality() + 1;
  s->Save();
  s->ApplyGraphics(engine().device());
  GraphicsStatUpdate();
}

void MenuManager::NextFrameRate() {
  SettingsManager* s = game.settings;
  if (!s) return;
  int& cap = s->prefs.frameRateCap;
  cap = cap < 0 ? 30 : cap == 30 ? 60 : cap == 60 ? 0 : -1;
  s->Save();
  s->ApplyGraphics(engine().device());
  GraphicsStatUpdate();
}

void MenuManager::ToggleVsync() {
  SettingsManager* s = game.settings;
  if (!s) return;
  s->prefs.vsync = !s->prefs.vsync;
  s->Save();
  s->ApplyGraphics(engine().device());
  GraphicsStatUpdate();
}

void MenuManager::GraphicsStatUpdate() {
  const SettingsManager* s = game.settings;
  if (!s) return;
  static constexpr const char* kQuality[] = {"LOW", "MEDIUM", "HIGH"};
  if (qualityText)
    qualityText->SetText(kQuality[s->Quality()]);
  const int cap = s->prefs.frameRateCap;
  if (frameRateText) frameRateText->SetText(cap < 0 ? "AUTO" : cap == 30 ? "30" : cap == 60 ? "60" : "NO LIMIT");
  if (vsyncText) vsyncText->SetText(s->prefs.vsync ? "ON" : "OFF");
}

void MenuManager::Analytics(bool on) {
  SetSwitch(analytics, on, &SettingPrefs::analytics);
  if (AnalyticsManager* a = services.analytics) a->RefreshCollection();
}

// ---- The back key ----

void MenuManager::OnFrame() {
  if (duplicate_) return;
  // The bike row measures itself after the start step, which jumps it back
  // to its start: scroll to the selected bike once it can.
  if (!scrolledOnce_ && thumbnailScroll && thumbnailScroll->_pages > 0 && bikeManager) {
    scrolledOnce_ = true;
    ScrollBikesTo(bikeManager->curBike);
  }
  if (!engine().device().backPressedThisFrame) return;
  if (const PopupManager* p = services.popups; p && p->landingScreen.shown()) return;
  const UX* ux = Flags(game.ux);
  if (!ux || !ux->tut) return;
  BackKey();
}

void MenuManager::BackKey() {
  // A popup still sliding out takes the press: two quick presses close one popup.
  for (bool closing : closing_)
    if (closing) return;
  const UX* ux = Flags(game.ux);
  PopupManager* p = services.popups;
  if (StatsUp()) Stats(false);
  else if (SettingsUp()) Settings(false);
  else if (RewardUp()) Reward(false);
  else if (PurchaseUp()) Purchase(false);
  else if (UpgradeUp()) Upgrade(false);
  else if (InternetUp()) Internet(false);
  else if (MissionPageShown() && ux && ux->upgd) HomePanel();
  else if (HomeShown() && p && p->quitPopup.shown()) p->quitPopup = false;
  else if (HomeShown() && ux && ux->nxt && ux->upgd && p) p->quitPopup = true;
}

// The carousels may be missing (a bare controller, or a scene without them):
// the pages work the same, only nothing scrolls.
void MenuManager::ScrollBikesTo(int index) {
  if (thumbnailScroll) thumbnailScroll->ChangePage(index);
}

void MenuManager::ScrollMissionsTo(int index) {
  if (MissionScroll* m = MissionScroll::instance()) m->ChangePage(index);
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
  else SetMission(missionManager->curMission);
  MissionStatUpdate();
}

// The engine opens web links only (and logs the refusal of anything else).
void MenuManager::OpenLink(const std::string& url) { engine().OpenURL(url); }

}  // namespace kestrio
