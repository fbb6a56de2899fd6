#pragma once
// The result screen with its reward rows and what it pays, the double reward
// and its popup, the final mission's panel, and leaving the race (home, next
// mission, retry, Endless), which pays what the race earned so far.
#include "flow/RaceScreens.h"
#include "hud/HudFields.h"

namespace kestrio {

class HUDManager;
class UiButton;
class UiImage;
class UiText;
struct UiSprite;

class ResultScreen {
 public:
  explicit ResultScreen(HUDManager& hud);
  ResultScreen(const ResultScreen&) = delete;
  ResultScreen& operator=(const ResultScreen&) = delete;

  HudPopup gameOver;  // panel gameOver, box gameOverGO
  UiText* missionScore = nullptr;
  UiText* dist = nullptr;
  UiText* distReward = nullptr;
  UiText* overtake = nullptr;
  UiText* overtakeReward = nullptr;
  UiText* high = nullptr;
  UiText* highspeedReward = nullptr;
  UiText* missionStatic = nullptr;
  UiText* mission = nullptr;
  UiText* missionReward = nullptr;
  UiText* reward = nullptr;
  UiImage* status = nullptr;
  UiText* resultNote = nullptr;  // why a mission was lost, or the Endless best
  const UiSprite* success = nullptr;
  const UiSprite* failed = nullptr;
  UiButton* home = nullptr;
  UiButton* retry = nullptr;
  UiButton* xDouble = nullptr;
  UiButton* replayButton = nullptr;  // watches the race just ridden (where the app can show it)
  UiButton* next = nullptr;
  UiImage* nextIcon = nullptr;
  UiImage* retryIcon = nullptr;
  UiText* _retryText = nullptr;
  UiText* _rentText = nullptr;
  UiText* disableText = nullptr;
  const UiSprite* disable = nullptr;
  const UiSprite* disabledIcon = nullptr;
  const UiSprite* disabledRetry = nullptr;
  HudPopup rewardPopup;  // panel rewardPopup, box rewardGO
  UiText* curReward = nullptr;
  UiText* newReward = nullptr;
  HudPopup _level100;                 // panel _level100, box _levle100GO
  UiButton* endlessButton = nullptr;  // on the final-mission panel: Endless()
  UiButton* level100Home = nullptr;   // on the final-mission panel: HomeScreen(false)
  GameObject* rtnBG = nullptr;
  GameObject* rtnTG = nullptr;
  float _dist = 0, _miss = 0, _speed = 0, _reward = 0, _total = 0;
  int totalReward = 0;

  // What the mission end puts on the screen (it sets these after or before
  // the result step; each assignment is applied to the widgets).
  using NextAction = RaceScreens::Next;
  HudWatched<bool, ResultScreen> nextInteractable;   // false: the next button is greyed out
  HudWatched<bool, ResultScreen> retryInteractable;  // false: the retry button is greyed out
  HudWatched<NextAction, ResultScreen> nextAction;   // where the next button leads
  HudShown rentText;                                 // the rented-bike notice (_rentText's object)
  HudShown rtnHint;                                  // the back-to-menu hint (rtnBG, rtnTG)

  // Coins paid into the profile by this race's screens (result, doubling, quitting).
  int coinsPaid = 0;
  // What was asked of the screen (tests and the headless summary read these).
  int missionCompleteCalls = 0, nextMissionCalls = 0, homeCalls = 0, rewardCalls = 0;

  template <class V>
  void VisitWidgets(V& v) {
    v("gameOver", gameOver);
    v("missionScore", missionScore);
    v("dist", dist);
    v("distReward", distReward);
    v("overtake", overtake);
    v("overtakeReward", overtakeReward);
    v("high", high);
    v("highspeedReward", highspeedReward);
    v("missionStatic", missionStatic);
    v("mission", mission);
    v("missionReward", missionReward);
    v("reward", reward);
    v("status", status);
    v("resultNote", resultNote);
    v("home", home);
    v("retry", retry);
    v("xDouble", xDouble);
    v("replayButton", replayButton);
    v("next", next);
    v("nextIcon", nextIcon);
    v("retryIcon", retryIcon);
    v("_retryText", _retryText);
    v("_rentText", _rentText);
    v("disableText", disableText);
    v("rewardPopup", rewardPopup);
    v("curReward", curReward);
    v("newReward", newReward);
    v("_level100", _level100);
    v("endlessButton", endlessButton);
    v("level100Home", level100Home);
    v("rtnBG", rtnBG);
    v("rtnTG", rtnTG);
  }
  template <class V>
  void VisitSprites(V& v) {
    v("success", success);
    v("failed", failed);
    v("disable", disable);
    v("disabledIcon", disabledIcon);
    v("disabledRetry", disabledRetry);
  }
  void BindShared();
  void Reset();
  void BindButtons();

  // The reward rows of the bike's current state; `withMission` adds the
  // mission row (Completed races) or the Endless coins.
  struct Rows {
    float km = 0, dist = 0, miss = 0, speed = 0, reward = 0, total = 0;
  };
  Rows ComputeRows(bool withMission) const;

  void MissionComplete();
  void Reward(bool paid);
  void RewardPopup(bool show);
  void HomeScreen(bool fromPause);
  void NextMission();
  void Restart();
  void Endless();
  void Stats();
  // Closing the window or quitting mid-race pays what leaving from the pause menu pays.
  void AppQuit();

 private:
  friend struct ResultHooks;
  void ApplyNextInteractable();
  void ApplyRetryInteractable();
  void ApplyNextAction();
  void RecordStats(bool withMission, const Rows& rows);
  void LeaveTo(const char* scene);
  void ResultArrived();
  void ShowResultNote(bool completedRace);

  HUDManager* hud_;
};

}  // namespace kestrio
