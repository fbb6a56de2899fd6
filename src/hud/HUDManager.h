#pragma once
// Stand-in for the in-race HUD: its own issue fills in the widgets, the
// result screen, the popups and the tutorial. Until then it keeps the values
// the race writes as plain fields, runs the objective-banner timer, answers
// the continue offer by a setting, and records the race figures at the end.
#include <cstdint>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace kestrio {

class HUDManager : public ComponentOf<HUDManager>, public SingleInstance<HUDManager> {
 public:
  static HUDManager* instance() { return Instance(); }

  // Widget values written by the bike (texts are kept as the numbers they show).
  int speed = 0;            // km/h, whole
  int time = 0;             // clock seconds, whole
  float clockFill = 1;
  float distance = 0;       // km, 2 decimals
  float distCounter = 0;    // metres left of the overtaking stretch
  float distRem = 0;        // km left, 2 decimals (shown as "{0} KM")
  float distFill = 1;
  bool comboObject = false; // combo display shown
  bool crashScreen = false;
  bool ads = false;         // continue offer open
  float adsAlpha = 1;       // its group opacity
  bool timeCounter = false; // countdown text shown
  int countdownValue = 0;   // 3, 2, 1 while counting

  // Popups and result-screen state the race sets.
  bool pauseMenu = false, unlockBike = false, rewardPopup = false, noInternet = false, powerPopup = false;
  bool popFail = false, popClose = true;
  bool nextInteractable = true, retryInteractable = true;
  bool rentText = false, rtnHint = false;
  enum class NextAction : uint8_t { None, NextMission, PowerPopup };
  NextAction nextAction = NextAction::None;
  bool popPlayInteractable = true;
  float currentPower = 0, neededPower = 0;
  int powerBalance = 0;
  bool powerNeeded = false;        // "needed" (true) or "recommended" (false)
  int announcedBike = -1;          // bike shown in the unlock popup

  // The continue offer's answer until the real offer exists.
  enum class ContinueChoice : uint8_t { Decline, Accept };
  ContinueChoice continueChoice = ContinueChoice::Decline;
  float offerArrival = 0.5f;  // the offer's slide-in
  float offerTime = 5;        // its ring

  // What was asked of the HUD.
  int crashCalls = 0, continueCalls = 0, missionCompleteCalls = 0, nextMissionCalls = 0, homeCalls = 0;
  int overtakePopups = 0, rewardCalls = 0;
  bool objective = false;   // the objective banner is up
  bool hidden = false;      // the banner's dismissal has begun

  // Race figures recorded by the result step for the summary.
  struct Result {
    float distanceKm = 0, seconds = 0, topSpeed = 0, score = 0;
    int overtakes = 0, crashes = 0, coins = 0;
  } result;

  void Crash();
  void ContinueGame();
  void MissionComplete();
  void PauseGame(bool pause);
  void UnlockPopup(bool show);
  void PowerPopup(bool show);
  void RewardPopup(bool show);
  void Internet(bool show);
  void HomeScreen(bool fromPause);
  void NextMission();
  void StartCounter();
  void Reward(bool paid);
  // The vehicle's near-pass marker (side offset of the vehicle from the player).
  void OvertakePopup(float side);
  // The fail button of the no-internet popup.
  void PopFail();

  // Dismisses the banner and, when it has left, starts the race clock.
  void HideObjective();
  // The first race's control tutorial: unlocks steering.
  void StartFTUE();

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

 private:
  Routine BannerTimer(float seconds);
  Routine AfterBanner();
  Routine EndlessBanner();
  Routine LeadIn(float delay);
  Routine Countdown(float delay);
  Routine OfferRoutine();
  Routine PressFail();
  Routine bannerRoutine_, afterBannerRoutine_, leadInRoutine_, countdownRoutine_, offerRoutine_, failRoutine_;
  bool adsResponse_ = false;
  bool duplicate_ = false;
};

}  // namespace kestrio
