#include "hud/HUDManager.h"

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "platform/Text.h"
#include "presentation/AudioManager.h"
#include "race/BikeController.h"
#include "race/GameManager.h"
#include "shell/AdsManager.h"

namespace kestrio {

namespace {
BikeController* Bike() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->bikeController : nullptr;
}
bool Endless() {
  const MissionManager* mm = MissionManager::Instance();
  return mm && mm->_isEndless;
}
UX* Flags() {
  UserExperienceManager* ux = UserExperienceManager::Instance();
  return ux ? &ux->ux : nullptr;
}
}  // namespace

void HUDManager::OnCreate() {
  duplicate_ = !ClaimInstance(this);
  pauseMenu = unlockBike = rewardPopup = noInternet = powerPopup = false;
  ads = crashScreen = comboObject = timeCounter = objective = false;
}

void HUDManager::OnFirstEnable() {
  if (duplicate_) return;
  if (BaseManager* base = BaseManager::Instance()) {
    ++base->stats.count;
    base->Save();
  }
  hidden = false;
  adsResponse_ = false;
  objective = true;
  if (Endless()) {
    bannerRoutine_ = EndlessBanner();
    StartRoutine(bannerRoutine_);
    return;
  }
  const UX* ux = Flags();
  const MissionManager* mm = MissionManager::Instance();
  const Enums::MissionType type = mm && mm->data ? mm->data->type : Enums::MissionType::Ride;
  float stay = ux && ux->lv_5 ? 0.5f : 3.0f;
  if ((type == Enums::MissionType::Overtake && !(ux && ux->miss)) ||
      (type == Enums::MissionType::Combo && !(ux && ux->combo)))
    stay = 5;
  bannerRoutine_ = BannerTimer(stay);
  StartRoutine(bannerRoutine_);
}

Routine HUDManager::BannerTimer(float seconds) {
  co_await WaitSeconds{0.5f};  // the banner slides in
  co_await WaitSeconds{seconds};
  HideObjective();
}

Routine HUDManager::EndlessBanner() {
  co_await WaitSeconds{0.5f};
  co_await WaitSeconds{3.0f};
  co_await WaitSeconds{0.5f};
  objective = false;
  // An Endless first race has no control tutorial of its own; steering must not stay locked.
  if (const UX* ux = Flags(); ux && !ux->accrt) {
    leadInRoutine_ = LeadIn(5);
    StartRoutine(leadInRoutine_);
  }
}

void HUDManager::HideObjective() {
  if (hidden) return;
  hidden = true;
  if (bannerRoutine_.running()) StopRoutine(bannerRoutine_);
  afterBannerRoutine_ = AfterBanner();
  StartRoutine(afterBannerRoutine_);
}

Routine HUDManager::AfterBanner() {
  co_await WaitSeconds{0.9f};  // 0.4 s delay, then the 0.5 s slide-out
  objective = false;
  if (BikeController* bike = Bike()) bike->startTimer = true;
  UserExperienceManager* uxm = UserExperienceManager::Instance();
  if (uxm) {
    const MissionManager* mm = MissionManager::Instance();
    const Enums::MissionType type = mm && mm->data ? mm->data->type : Enums::MissionType::Ride;
    bool changed = false;
    if (type == Enums::MissionType::Overtake && !uxm->ux.miss) changed = uxm->ux.miss = true;
    if (type == Enums::MissionType::Combo && !uxm->ux.combo) changed = uxm->ux.combo = true;
    if (changed) uxm->Save();
    if (!uxm->ux.accrt) {
      // 0.4 s highlight fade-out (only while it is shown), then the accelerate guide for 1 + 4 s.
      leadInRoutine_ = LeadIn(uxm->ux.lv_5 ? 5.0f : 5.4f);
      StartRoutine(leadInRoutine_);
    }
  }
}

Routine HUDManager::LeadIn(float delay) {
  co_await WaitSeconds{delay};
  StartFTUE();
}

void HUDManager::StartFTUE() {
  UserExperienceManager* uxm = UserExperienceManager::Instance();
  if (!uxm || uxm->ux.accrt) return;
  uxm->ux.accrt = true;
  uxm->Save();
}

void HUDManager::OnPhysicsStep() {
  GameManager* gm = GameManager::Instance();
  AudioManager* audio = AudioManager::Instance();
  if (!gm || !audio) return;
  if (gm->gameState != Enums::GameState::Running) {
    audio->Timer(false);
    audio->Railing(false, 0);
    return;
  }
  const BikeController* bike = gm->bikeController;
  if (!bike) return;
  const float t = bike->countDownTimer;
  const bool distMission = gm->missionData && gm->missionData->type == Enums::MissionType::DistanceOvertake;
  const bool lowDist = distMission && !Endless() && distCounter > 0 && distCounter < 100;
  audio->Timer((!distMission && t > 0 && t < 6) || lowDist);
}

void HUDManager::Crash() {
  ++crashCalls;
  crashScreen = true;
}

void HUDManager::ContinueGame() {
  ++continueCalls;
  ads = true;
  adsAlpha = 1;
  adsResponse_ = false;
  if (offerRoutine_.running()) StopRoutine(offerRoutine_);
  offerRoutine_ = OfferRoutine();
  StartRoutine(offerRoutine_);
}

Routine HUDManager::OfferRoutine() {
  co_await WaitSeconds{offerArrival};
  AdsManager* adsManager = AdsManager::Instance();
  if (adsManager) adsManager->rewarded = Enums::RewardedAds::Continue;
  GameManager* game = GameManager::Instance();
  // Answered already, or the race has moved on (a continue paid out another way).
  if (adsResponse_ || !game || game->gameState != Enums::GameState::Continue) co_return;
  adsResponse_ = true;
  if (continueChoice == ContinueChoice::Accept && adsManager) {
    adsManager->RewardedShow();
  } else {
    game->GameOver(Enums::GameState::Failed);
  }
}

void HUDManager::MissionComplete() {
  ++missionCompleteCalls;
  if (const BikeController* bike = Bike()) {
    result.distanceKm = Round2(bike->maxDist / 1000.0f);
    result.seconds = bike->statTime;
    result.topSpeed = bike->highspeed;
    result.score = bike->highscore;
    result.overtakes = bike->overtakeCount;
    result.crashes = bike->crash;
    result.coins = bike->collectable;
  }
  if (AudioManager* audio = AudioManager::Instance()) {
    audio->Timer(false);
    audio->Railing(false, 0);
  }
  const GameManager* gm = GameManager::Instance();
  const MissionManager* mm = MissionManager::Instance();
  if (gm && mm && gm->gameState == Enums::GameState::Completed && GameManager::InterstitialDue(mm->curMission))
    if (AdsManager* adsManager = AdsManager::Instance()) adsManager->InterstitialShow();
  if (BaseManager* base = BaseManager::Instance()) base->Save();
}

void HUDManager::PauseGame(bool pause) {
  if (pause) {
    if (countdownRoutine_.running()) StopRoutine(countdownRoutine_);
    if (GameManager* gm = GameManager::Instance()) gm->gameState = Enums::GameState::Paused;
    timeCounter = false;
    if (BikeController* bike = Bike()) bike->maxDist = bike->transform().position().z;
    pauseMenu = true;
  } else {
    pauseMenu = false;
    if (countdownRoutine_.running()) StopRoutine(countdownRoutine_);
    countdownRoutine_ = Countdown(0.5f);  // after the menu's slide-out
    StartRoutine(countdownRoutine_);
  }
}

void HUDManager::StartCounter() {
  if (countdownRoutine_.running()) StopRoutine(countdownRoutine_);
  countdownRoutine_ = Countdown(0);
  StartRoutine(countdownRoutine_);
}

Routine HUDManager::Countdown(float delay) {
  if (delay > 0) co_await WaitSeconds{delay};
  timeCounter = true;
  for (int i = 0; i < 3; ++i) {
    countdownValue = 3 - i;
    co_await WaitSeconds{1};
  }
  co_await WaitFrame{};
  timeCounter = false;
  countdownValue = 0;
  if (GameManager* gm = GameManager::Instance()) gm->gameState = Enums::GameState::Running;
}

void HUDManager::Internet(bool show) {
  noInternet = show;
  if (show && continueChoice == ContinueChoice::Accept) {
    // The stand-in's player taps the popup's fail button a moment later.
    if (failRoutine_.running()) StopRoutine(failRoutine_);
    failRoutine_ = PressFail();
    StartRoutine(failRoutine_);
  }
}

Routine HUDManager::PressFail() {
  co_await WaitSeconds{1};
  if (noInternet && popFail) PopFail();
}

void HUDManager::PopFail() {
  Internet(false);
  if (GameManager* gm = GameManager::Instance()) gm->GameOver(Enums::GameState::Failed);
}

void HUDManager::UnlockPopup(bool show) { unlockBike = show; }
void HUDManager::PowerPopup(bool show) { powerPopup = show; }
void HUDManager::RewardPopup(bool show) { rewardPopup = show; }
void HUDManager::HomeScreen(bool) { ++homeCalls; }
void HUDManager::NextMission() { ++nextMissionCalls; }
void HUDManager::Reward(bool) { ++rewardCalls; }
void HUDManager::OvertakePopup(float) { ++overtakePopups; }

void HUDManager::OnDestroyed() { ReleaseInstance(this); }

}  // namespace kestrio
