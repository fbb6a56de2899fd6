#include "flow/GameManager.h"

#include <algorithm>
#include <string>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/ParticleEffect.h"
#include "platform/Tween.h"
#include "flow/RaceRecorder.h"
#include "flow/RaceRivals.h"
#include "sim/BikeController.h"
#include "sim/InputController.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"
#include "services/PopupManager.h"

namespace kestrio {

bool GameManager::isEndless() const { return missionManager && missionManager->_isEndless; }

bool GameManager::InterstitialDue(int level) {
  return (level >= 4 && level <= 18 && level % 2 == 0) || level >= 19;
}

void GameManager::OnCreate() {
  duplicate_ = !ClaimInstance(this);
  if (duplicate_) return;
  AdsManager::SetRewardOwner(Enums::RewardedAds::Continue, this);
  Attach();

  GameObject* base = engine().Find(BaseManager::kObjectName);
  if (base) {
    baseManager = base->GetComponent<BaseManager>();
    bikeManager = base->GetComponent<BikeManager>();
    missionManager = base->GetComponent<MissionManager>();
  }
  if (!baseManager || !bikeManager || !missionManager) log::Error("race started without the persistent managers");

  if (missionManager && missionManager->curMission > 4)
    if (UserExperienceManager* ux = game.ux; ux && !ux->ux.lv_5) {
      ux->ux.lv_5 = true;
      ux->Save();
    }

  if (bikeManager) bikeData = bikeManager->data;
  if (missionManager) {
    const int i = missionManager->curMission;
    if (i >= 0 && i < missionManager->missionCount())
      missionData = &missionManager->collection.mdata[static_cast<std::size_t>(i)];
    else
      missionData = missionManager->data;
  }
  inputController = gameObject().GetComponent<InputController>();

  if (bikeManager) {
    _Rented = bikeManager->rented && bikeManager->rentIndex == bikeManager->curBike;
    // An owned bike is never ridden as a rental.
    if (bikeData && bikeData->beenOwned && _Rented) {
      bikeManager->rented = false;
      _Rented = false;
    }
  }
}

void GameManager::OnFirstEnable() {
  if (duplicate_) return;
  if (missionManager && missionManager->collection.wasEndless && !isEndless())
    missionManager->collection.wasEndless = false;

  if (AnalyticsManager* a = services.analytics) {
    if (isEndless()) a->EndlessStarted();
    else if (missionManager) a->LevelStarted(missionManager->curMission + 1);
  }
  if (PopupManager* p = services.popups) p->landingScreen = false;
  if (NotificationManager* n = services.notifications) n->CancelNotification();

  // The bike model: "Bikes/" + the display name, at the origin.
  std::string path = "Bikes/";
  if (bikeManager && bikeManager->curBike >= 0 && bikeManager->curBike < static_cast<int>(bikeManager->bikeUI.size()))
    path += bikeManager->bikeUI[static_cast<std::size_t>(bikeManager->curBike)].dispName;
  if (const GameObject* model = engine().LoadModel(path)) {
    GameObject& bike = engine().Instantiate(*model, Vec3(0, 0, 0), QuatIdentity());
    if (speed) speed->transform().SetParent(&bike.transform(), false);
    bikeController = bike.GetComponent<BikeController>();
  }
  if (!bikeController) log::Error("no bike model at " + path);

  gameState = Enums::GameState::Running;

  if (UserExperienceManager* ux = game.ux) {
    if (isEndless() && !ux->ux.end) {
      ux->ux.end = true;
      ux->Save();
    }
    if (!ux->ux.nxt) {
      ux->ux.nxt = true;
      ux->Save();
    }
  }
  completed = missionData && missionData->state == Enums::MissionState::Completed;
  RequestInterstitial(missionManager ? missionManager->curMission : 0);
}

void GameManager::RequestInterstitial(int level) {
  if (!InterstitialDue(level)) return;
  if (AdsManager* ads = services.ads) {
    ads->lastInterstitialLevel = level;
    ads->RequestInterstitial();
  }
}

void GameManager::OnFrame() {
  if (duplicate_) return;
  if (!speed) {
    // No speed lines to drive (a race nobody sees).
  } else if (bikeController) {
    speed->startSpeed = std::max(bikeController->CurrentSpeed() * 1.5f, 100.0f);
    speed->emissionRate = Clamp(bikeController->curSpeed, 10, 50);
  } else if (!speedLinesSkipped_) {
    speedLinesSkipped_ = true;  // once: a missing bike must not flood the log every frame
    log::Info("nothing");
  }

  DeviceState& device = engine().device();
  if (!device.backPressedThisFrame) return;
  const PopupManager* popups = services.popups;
  if (popups && popups->landingScreen) return;
  // A new player learns the race before the key can pause it: the menu sets
  // the flag when it first welcomes them back from a race.
  const UserExperienceManager* ux = game.ux;
  if (!ux || !ux->ux.tut) return;
  RaceScreens* ui = screens;
  if (!ui) return;
  RacePanel popup{};
  if (flow.Up(RacePanel::PauseMenu)) ui->PauseGame(false);
  else if (flow.BackKeyCloses(popup)) ClosePopup(popup);
  else if (ui->CanPause()) ui->PauseGame(true);
}

void GameManager::ClosePopup(RacePanel popup) {
  RaceScreens* ui = screens;
  switch (popup) {
    case RacePanel::Unlock: ui->UnlockPopup(false); break;
    case RacePanel::Reward: ui->RewardPopup(false); break;
    case RacePanel::NoInternet: {
      // Over a continue advert that paid nothing the popup's one way out is
      // its fail button; closing it alone would leave the race in its offer.
      const bool fail = flow.noInternet == NoInternetOffer::Fail;
      PopupAnswered(fail);
      ui->Internet(false);
      if (fail) GameOver(Enums::GameState::Failed);
      break;
    }
    case RacePanel::Power: ui->PowerPopup(false); break;
    case RacePanel::PauseMenu:
    case RacePanel::Offer: break;
  }
}

void GameManager::OnAppPause(bool paused) {
  if (duplicate_) return;
  engine().SetTimeScale(paused ? 0.0f : 1.0f);
  if (!paused) return;
  // The pause menu comes up (also over a resume countdown, which would
  // otherwise stand frozen) and stays up when the app comes back.
  if (RaceScreens* ui = screens; ui && ui->CanPauseOrStopCountdown()) ui->PauseGame(true);
  // The app may be killed in the background: fold the log in while it can.
  if (KeyValueStore* store = engine().store()) store->Checkpoint();
}

void GameManager::GameOver(Enums::GameState state) {
  // A finished race stays finished: a late call must not run the result step twice.
  if (gameState == Enums::GameState::Completed || gameState == Enums::GameState::Failed) return;
  if (bikeController) bikeController->maxDist = static_cast<float>(bikeController->RoadZ());
  gameState = state;
  RaceScreens* ui = screens;
  if (ui && state != Enums::GameState::Paused && state != Enums::GameState::Running) ui->RaceEnded();
  // The end of a race writes the bikes, the career and the profile: one
  // commit, so the profile never advances without the career.
  KeyValueStore::Batch end(engine().store());
  switch (state) {
    case Enums::GameState::Continue:
      if (isEndless()) {
        if (ui) ui->ContinueGame();
      } else if (continueUsed) {
        GameOver(Enums::GameState::Failed);
      } else {
        if (ui) ui->ContinueGame();
        continueUsed = true;
      }
      break;
    case Enums::GameState::Failed:
      if (ui) ui->MissionComplete();
      MissionFailed();
      break;
    case Enums::GameState::Completed: MissionCompleted(); break;
    default: break;
  }
  // The replay first: it compares with the records this race may be about to beat.
  if (recorder && (state == Enums::GameState::Completed || state == Enums::GameState::Failed))
    recorder->RaceEnded(*this, state == Enums::GameState::Completed);
  RecordRaceRivals(*this, state);
}

void GameManager::ContinueAnswered(bool accepted) {
  if (recorder) recorder->Decide(ReplayDecisionKind::Continue, accepted);
}

void GameManager::PopupAnswered(bool failed) {
  if (recorder) recorder->Decide(ReplayDecisionKind::Popup, failed);
}

void GameManager::RewardedLife(bool success) {
  // Only an open continue offer can be paid out.
  if (gameState != Enums::GameState::Continue) return;
  if (recorder) recorder->Decide(ReplayDecisionKind::Advert, success);
  RaceScreens* ui = screens;
  if (ui && flow.Up(RacePanel::PauseMenu)) ui->PauseGame(false);
  if (!success) {
    if (ui) ui->ContinueNotPaid();
    return;
  }
  continueUsed = true;
  if (bikeController) {
    if (isEndless()) {
      // The camera comes back and the crash overlay goes.
      events.Push(RaceEvent{RaceEventKind::Ride}, engine().time().frameCount);
      bikeController->isCrashed = false;
      if (bikeController->model) bikeController->model->SetActive(true);
    } else if (missionData && missionData->type == Enums::MissionType::DistanceOvertake) {
      bikeController->Revive(250, 0);
    } else {
      bikeController->Revive(0, 15);
    }
  }
  if (ui) ui->ContinuePaid();
  gameState = Enums::GameState::Paused;
}

void GameManager::RewardClosed() {
  // Closed by hand, the advert chose when the race goes on: a replay closes it then.
  if (const AdService* service = services.ads ? services.ads->service() : nullptr;
      recorder && service && service->closedByViewer())
    recorder->Decide(ReplayDecisionKind::AdvertClosed, true);
  if (gameState == Enums::GameState::Paused)
    if (screens) screens->StartCounter();
}

void GameManager::DisableNext() {
  if (screens) screens->DisableNext();
}

void GameManager::DisableRetry() {
  if (screens) screens->DisableRetry();
}

void GameManager::PowerCheckNext() {
  RaceScreens* ui = screens;
  if (!ui || !missionManager || !bikeData) return;
  const int next = missionManager->nextMission;
  if (next < 0 || next >= missionManager->missionCount()) return;
  const MissionData& n = missionManager->collection.mdata[static_cast<std::size_t>(next)];
  const float power = bikeData->ui_speed;
  const bool open = n.state == Enums::MissionState::Unlocked;
  if (open && (n.neededPower > power || n.recommendedPower > power)) {
    const bool needed = n.neededPower > power;
    ui->OfferPower(needed, power, needed ? n.neededPower : n.recommendedPower, baseManager ? baseManager->stats.reward : 0);
  } else {
    ui->SetNext(RaceScreens::Next::NextMission);
  }
}

void GameManager::MissionCompleted() {
  RaceScreens* ui = screens;
  if (!missionManager || !baseManager || !bikeManager) {
    if (ui) ui->MissionComplete();
    return;
  }
  const int i = missionManager->curMission;
  const int n = missionManager->missionCount();
  if (missionData) missionData->state = Enums::MissionState::Completed;

  UserStats& stats = baseManager->stats;
  if (i >= stats.level) {
    stats.level = i + 1;
    missionManager->lastMission = std::min(i + 1, n - 1);
    // At most one bike is announced per completion: the first in order.
    BikeCollection& bikes = bikeManager->collection;
    bikes._unlocked.resize(bikes.bdata.size(), false);
    for (std::size_t b = 0; b < bikes.bdata.size(); ++b) {
      if (bikes.bdata[b].unlockLevel != stats.level || bikes._unlocked[b]) continue;
      if (ui) ui->UnlockPopup(true);
      bikes._unlocked[b] = true;
      bikeManager->Save();
      if (ui) ui->AnnounceBike(static_cast<int>(b));
      break;
    }
  }
  missionManager->nextMission = std::min(i + 1, n - 1);
  if (n > 0) {
    MissionData& next = missionManager->collection.mdata[static_cast<std::size_t>(missionManager->nextMission)];
    if (next.state == Enums::MissionState::Locked) next.state = Enums::MissionState::Unlocked;
  }

  if (_Rented) {
    DisableRetry();
    DisableNext();
    if (ui) ui->RentNotice();
  } else if (i + 1 == n) {
    DisableNext();
  } else {
    PowerCheckNext();
  }
  if (ui) ui->MissionComplete();
  events.Push(RaceEvent{RaceEventKind::Finished, 0, 0, true}, engine().time().frameCount);
  if (const UserExperienceManager* ux = game.ux; ux && !ux->ux.rtn && ui)
    ui->ReturnHint();
  missionManager->Save();
  baseManager->Save();
  if (AnalyticsManager* a = services.analytics) a->LevelCompleted(i + 1);
}

void GameManager::MissionFailed() {
  RaceScreens* ui = screens;
  const int i = missionManager ? missionManager->curMission : 0;
  if (_Rented) {
    DisableRetry();
    DisableNext();
    if (ui) ui->RentNotice();
  } else if (missionManager) {
    const int n = missionManager->missionCount();
    missionManager->nextMission = std::min(i + 1, n - 1);
    const bool last = i + 1 >= n;
    if (!last && missionManager->collection.mdata[static_cast<std::size_t>(missionManager->nextMission)].state !=
                     Enums::MissionState::Locked)
      PowerCheckNext();
    else
      DisableNext();
  }
  events.Push(RaceEvent{RaceEventKind::Finished, 0, 0, false}, engine().time().frameCount);
  if (NotificationManager* notes = services.notifications) notes->MissionNotification(i + 1);
  if (AnalyticsManager* a = services.analytics) a->LevelFailed(i + 1);
}

void GameManager::OnDestroyed() {
  // After a race, away from its frames: the log is folded into the file here
  // rather than by SQLite in the middle of some save.
  if (!duplicate_)
    if (KeyValueStore* store = engine().store()) {
      store->Checkpoint();
      // And the rolling backup after a mission's end, so a damaged store
      // later costs at most the races after it.
      if (gameState == Enums::GameState::Completed || gameState == Enums::GameState::Failed) store->Backup();
    }
  AdsManager::ReleaseRewardOwner(this);
  if (!duplicate_) Detach();
  ReleaseInstance(this);
}

}  // namespace kestrio
