#pragma once
// The controller of one race: binds it to the persistent managers, spawns the
// player's bike, holds the race state every race component consults, ends the
// race through GameOver and pays out a watched continue advert.
#include <cstdint>

#include "data/BikeData.h"
#include "data/Enums.h"
#include "data/GameData.h"
#include "data/MissionData.h"
#include "platform/Engine.h"
#include "services/AdsManager.h"
#include "services/Services.h"
#include "flow/RaceFlow.h"
#include "flow/RaceScreens.h"
#include "sim/RaceState.h"

namespace kestrio {

class BaseManager;
class BikeManager;
class MissionManager;
class BikeController;
class InputController;
class ParticleEffect;
class RaceRecorder;

class GameManager : public ComponentOf<GameManager>, public SingleInstance<GameManager>, public RaceState, public RewardOwner {
 public:
  bool continueUsed = false;
  bool completed = false;
  ParticleEffect* speed = nullptr;  // the speed-lines effect, set in the scene
  RaceScreens* screens = nullptr;   // the race HUD, set in the scene
  RaceFlow flow;                    // what is up over the race: the screens show it
  RaceRecorder* recorder = nullptr;  // set in the scene when the race is recorded
  Services services;  // set in the scene
  GameData game;      // set in the scene
  BaseManager* baseManager = nullptr;
  BikeManager* bikeManager = nullptr;
  MissionManager* missionManager = nullptr;
  bool _Rented = false;

  // True when the race is an Endless run (the mission manager's mode switch).
  bool isEndless() const;

  void GameOver(Enums::GameState state) override;
  void RewardedLife(bool success);
  // The player (or whoever answers for them) took or turned down the continue offer.
  void ContinueAnswered(bool accepted) override;
  void PopupAnswered(bool failed) override;
  void RewardResult(Enums::RewardedAds, bool paid) override { RewardedLife(paid); }
  // A paid continue has just paused the race: the countdown resumes it.
  void RewardClosed() override;

  // The interstitial cadence by 0-based mission index: 4..18 even, or 19 and above.
  static bool InterstitialDue(int level);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnFrame() override;
  void OnAppPause(bool paused) override;
  void OnDestroyed() override;

 private:
  void RequestInterstitial(int level);
  void ClosePopup(RacePanel popup);  // the back key's
  void MissionCompleted();
  void MissionFailed();
  void PowerCheckNext();
  void DisableNext();
  void DisableRetry();

  bool duplicate_ = false;
  bool speedLinesSkipped_ = false;
};

}  // namespace kestrio
