#pragma once
// The race's heads-up display: the objective banner, the goal panels, the
// clock and distance gauges, the combo counter and the Endless scoreboard;
// the result screen with the reward it pays; pause, crash overlay, continue
// offer and the 3-2-1 countdown; the race popups and near-miss marks; the
// first-time highlight, hints and control tutorial; and the on-screen pedals
// and steering buttons. Every widget is scene content (see HudLayout), bound
// by name through the widget lists below; the HUD only reads the race and
// writes its widgets. The code is split by screen: HUDManager.cpp (the race
// screen and tutorial), HUDManagerResult.cpp, HUDManagerPause.cpp (pause,
// crash, continue, no internet) and HUDManagerPopups.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Enums.h"
#include "data/GameData.h"
#include "data/MissionData.h"
#include "hud/HudFields.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "platform/ui/UiTween.h"
#include "flow/RaceScreens.h"
#include "services/AdsManager.h"
#include "services/Services.h"
#include "sim/RaceState.h"

namespace kestrio {

class BikeController;
class UIButtonSound;
class UiButton;
class UiImage;
class UiLayer;
class UiRect;
class UiText;
struct UiSprite;

class HUDManager : public ComponentOf<HUDManager>, public SingleInstance<HUDManager>, public RewardOwner, public RaceListener,
                   public RaceScreens {
 public:
  static HUDManager* instance() { return Instance(); }

  HUDManager();
  HUDManager(const HUDManager& o);

  // ---- General ----
  BikeController* bike = nullptr;
  UIButtonSound* buttonSound = nullptr;  // on the main camera; marks each countdown step
  Color normalColor{1, 1, 1, 1}, warningColor{1, 0.78f, 0.2f, 1}, dangerColor{1, 0.25f, 0.2f, 1},
      disableColor{0.5f, 0.5f, 0.5f, 1};
  GameObject* hUD = nullptr;     // the running HUD (gauges, counters)
  GameObject* _pause = nullptr;  // holder of the pause button
  bool hidden = false;           // the banner's dismissal has begun
  int totalReward = 0;

  // ---- Objective banner and goal panels ----
  HudShown objective;  // the banner (its rect slides)
  UiRect* objectiveRect = nullptr;  // the banner's rectangle (from objective)
  UiText* objectiveText = nullptr;
  UiRect* missionObject = nullptr;
  UiText* missionText = nullptr;
  UiRect* checkpointObject = nullptr;
  UiRect* fillSlider = nullptr;
  UiImage* fillImage = nullptr;
  UiRect* checkpoint = nullptr;  // marker template, also the first marker
  UiRect* pos = nullptr;         // the player's marker
  const UiSprite* checkpointComplete = nullptr;
  const UiSprite* checkpointLast = nullptr;
  const UiSprite* checkpointLastComplete = nullptr;
  float sliderWidth = 0;
  std::vector<float> checkpointPos;
  std::vector<UiRect*> checkpointList;
  float lastCheckpointPos = 0;
  int curCheckpoint = 0;
  float playerPos = 0;

  // ---- Gauges and counters (the bike writes several of them every frame) ----
  GameObject* clockObject = nullptr;
  UiImage* clockIcon = nullptr;
  HudFill clockFill;
  HudNumber<int> time;
  const UiSprite* clockNormal = nullptr;
  const UiSprite* clockWarning = nullptr;
  const UiSprite* clockDanger = nullptr;
  GameObject* distObject = nullptr;
  UiImage* distIcon = nullptr;
  HudFill distFill;
  HudNumber<float> distRem{" KM"};
  const UiSprite* distNormal = nullptr;
  const UiSprite* distWarning = nullptr;
  const UiSprite* distDanger = nullptr;
  float distCounter = 0;  // metres left of the overtaking stretch
  HudNumber<float> distance;
  HudNumber<int> speed;
  HudShown comboObject;
  UiImage* combofill = nullptr;
  UiText* combo = nullptr;
  GameObject* scoreboard = nullptr;
  UiText* _highscore = nullptr;
  UiText* _currentscore = nullptr;

  // ---- Result screen ----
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
  HudPopup _level100;  // panel _level100, box _levle100GO
  UiButton* endlessButton = nullptr;  // on the final-mission panel: Endless()
  UiButton* level100Home = nullptr;   // on the final-mission panel: HomeScreen(false)
  float _dist = 0, _miss = 0, _speed = 0, _reward = 0, _total = 0;

  // What the mission end puts on the result screen (it sets these after or
  // before the result step; each assignment is applied to the widgets).
  using NextAction = RaceScreens::Next;
  HudWatched<bool> nextInteractable;   // false: the next button is greyed out
  HudWatched<bool> retryInteractable;  // false: the retry button is greyed out
  HudWatched<NextAction> nextAction;   // where the next button leads
  HudShown rentText;                   // the rented-bike notice (_rentText's object)
  HudShown rtnHint;                    // the back-to-menu hint (rtnBG, rtnTG)
  bool popPlayInteractable = true;
  float currentPower = 0, neededPower = 0;
  int powerBalance = 0;
  bool powerNeeded = false;       // "needed" (true) or "recommended" (false)
  HudWatched<int> announcedBike;  // bike shown in the unlock popup, -1 none

  // ---- Pause, crash, continue and countdown ----
  UiButton* pauseButton = nullptr;
  HudPopup pauseMenu;  // panel pauseMenu, box pauseGO
  UiButton* pauseContinue = nullptr;
  UiButton* pauseHome = nullptr;
  UiButton* pauseControls = nullptr;  // opens the Controls card
  UiButton* pauseRetry = nullptr;
  UiText* pauseRetryText = nullptr;
  UiImage* pauseRetryIcon = nullptr;
  HudEnabled crashScreen;  // the crash overlay image
  UiRect* crashRect = nullptr;
  HudPopup ads;  // panel ads, box adsGO
  HudAlpha adsAlpha;  // the offer panel's layer
  UiImage* adsFill = nullptr;
  UiButton* adsYes = nullptr;
  UiButton* adsNo = nullptr;
  bool adsResponse = false;
  HudEnabled timeCounter;  // the countdown digits (timeCounterText)
  UiText* timeCounterText = nullptr;
  HudPopup noInternet;  // panel noInternet, box internetGO
  HudShown popFail;     // the popup's fail button (shown)
  HudShown popClose;    // and its close button
  UiButton* popFailButton = nullptr;   // on popFail's object
  UiButton* popCloseButton = nullptr;  // on popClose's object

  // ---- Race popups ----
  HudPopup unlockBike;  // panel unlockBike, box unlockGO
  UiText* bikeName = nullptr;
  UiImage* bikeSprite = nullptr;
  UiButton* buy = nullptr;
  UiButton* ok = nullptr;
  HudPopup powerPopup;  // panel powerPopup, box powerGO
  UiText* header = nullptr;
  UiImage* headerBG = nullptr;
  UiText* curBikeName = nullptr;
  UiImage* curBikeSprite = nullptr;
  UiText* currentPowerText = nullptr;
  UiImage* currentBG = nullptr;
  UiText* neededPowerText = nullptr;
  UiText* powerStat = nullptr;
  UiText* balance = nullptr;
  UiButton* popHome = nullptr;
  UiButton* popPlay = nullptr;
  const UiSprite* needed = nullptr;
  const UiSprite* recommended = nullptr;
  const UiSprite* neededHeader = nullptr;
  const UiSprite* recommendedHeader = nullptr;
  const UiSprite* warning = nullptr;
  UiRect* overtakeGO = nullptr;          // near-miss mark template
  GameObject* canvasOvertake = nullptr;  // where the marks fly

  // ---- First-time tutorial ----
  // The steering guide's words for the keyboard and the controller (the
  // on-screen arrows' words come from the layout).
  static constexpr const char* kSteerKeysText = "Press \u2190 \u2192 to steer";
  static constexpr const char* kSteerStickText = "Push the left stick to steer";
  static constexpr const char* kAccKeysText = "Hold Up or W to accelerate";
  static constexpr const char* kAccPadText = "Hold the right trigger to accelerate";
  static constexpr const char* kBrkKeysText = "Hold Down or S to brake";
  static constexpr const char* kBrkPadText = "Hold the left trigger to brake";
  GameObject* highlight = nullptr;
  UiImage* highlightImage = nullptr;  // looked up at start
  GameObject* hint = nullptr;
  UiText* hintText = nullptr;  // looked up at start
  GameObject* accTG = nullptr;
  GameObject* tilt = nullptr;
  GameObject* brkTG = nullptr;
  GameObject* clkTG = nullptr;
  GameObject* rtnBG = nullptr;
  GameObject* rtnTG = nullptr;

  // ---- On-screen controls ----
  UiButton* accelerator = nullptr;
  UiButton* brake = nullptr;
  UiButton* leftButton = nullptr;
  UiButton* rightButton = nullptr;
  GameObject* steerButtons = nullptr;  // holder of left and right; shown for button steering

  // The headless runner's answer to the continue offer. With an answer set,
  // a headless race taps it as soon as the offer has arrived (and the fail
  // button of a no-internet popup a second after it opens); None leaves the
  // offer to the player. A windowed race leaves it to the player unless
  // answerForPlayer is set; then an accepted advert also closes itself (the
  // no-internet popup is still the player's).
  enum class ContinueChoice : uint8_t { None, Decline, Accept };
  ContinueChoice continueChoice = ContinueChoice::None;
  bool answerForPlayer = false;

  // What was asked of the HUD (tests and the headless summary read these).
  int crashCalls = 0, continueCalls = 0, missionCompleteCalls = 0, nextMissionCalls = 0, homeCalls = 0;
  int overtakePopups = 0, rewardCalls = 0;
  int liveMarks = 0;  // near-miss marks in flight

  // ---- The widget list ----
  // Every widget field the layout fills, by its object's name, once, by
  // screen and in declaration order. Binding, the layout check and the tests
  // all read these lists (see UiBind.h).
  template <class V>
  void VisitRaceWidgets(V& v) {
    v("hUD", hUD);
    v("_pause", _pause);
    v("objective", objective);
    v("objectiveText", objectiveText);
    v("missionObject", missionObject);
    v("missionText", missionText);
    v("checkpointObject", checkpointObject);
    v("fillSlider", fillSlider);
    v("fillImage", fillImage);
    v("checkpoint", checkpoint);
    v("pos", pos);
    v("clockObject", clockObject);
    v("clockIcon", clockIcon);
    v("clockFill", clockFill);
    v("time", time);
    v("distObject", distObject);
    v("distIcon", distIcon);
    v("distFill", distFill);
    v("distRem", distRem);
    v("distance", distance);
    v("speed", speed);
    v("comboObject", comboObject);
    v("combofill", combofill);
    v("combo", combo);
    v("scoreboard", scoreboard);
    v("_highscore", _highscore);
    v("_currentscore", _currentscore);
    v("highlight", highlight);
    v("hint", hint);
    v("accTG", accTG);
    v("tilt", tilt);
    v("brkTG", brkTG);
    v("clkTG", clkTG);
    v("accelerator", accelerator);
    v("brake", brake);
    v("leftButton", leftButton);
    v("rightButton", rightButton);
    v("steerButtons", steerButtons);
  }
  template <class V>
  void VisitResultWidgets(V& v) {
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
  void VisitPauseWidgets(V& v) {
    v("pauseButton", pauseButton);
    v("pauseMenu", pauseMenu);
    v("pauseContinue", pauseContinue);
    v("pauseHome", pauseHome);
    v("pauseControls", pauseControls);
    v("pauseRetry", pauseRetry);
    v("pauseRetryText", pauseRetryText);
    v("pauseRetryIcon", pauseRetryIcon);
    v("crashScreen", crashScreen);
    v("ads", ads);
    v("adsFill", adsFill);
    v("adsYes", adsYes);
    v("adsNo", adsNo);
    v("timeCounter", timeCounterText);
    v("noInternet", noInternet);
    v("popFail", popFail);
    v("popClose", popClose);
  }
  template <class V>
  void VisitPopupWidgets(V& v) {
    v("unlockBike", unlockBike);
    v("bikeName", bikeName);
    v("bikeSprite", bikeSprite);
    v("buy", buy);
    v("ok", ok);
    v("powerPopup", powerPopup);
    v("header", header);
    v("headerBG", headerBG);
    v("curBikeName", curBikeName);
    v("curBikeSprite", curBikeSprite);
    v("currentPowerText", currentPowerText);
    v("currentBG", currentBG);
    v("neededPowerText", neededPowerText);
    v("powerStat", powerStat);
    v("balance", balance);
    v("popHome", popHome);
    v("popPlay", popPlay);
    v("overtakeGO", overtakeGO);
    v("canvasOvertake", canvasOvertake);
  }
  template <class V>
  void VisitWidgets(V& v) {
    VisitRaceWidgets(v);
    VisitResultWidgets(v);
    VisitPauseWidgets(v);
    VisitPopupWidgets(v);
  }
  // The pictures the HUD switches between, named by the layout's
  // "sprite:<name>" settings.
  template <class V>
  void VisitSprites(V& v) {
    v("clockNormal", clockNormal);
    v("clockWarning", clockWarning);
    v("clockDanger", clockDanger);
    v("distNormal", distNormal);
    v("distWarning", distWarning);
    v("distDanger", distDanger);
    v("checkpointComplete", checkpointComplete);
    v("checkpointLast", checkpointLast);
    v("checkpointLastComplete", checkpointLastComplete);
    v("success", success);
    v("failed", failed);
    v("disable", disable);
    v("disabledIcon", disabledIcon);
    v("disabledRetry", disabledRetry);
    v("needed", needed);
    v("recommended", recommended);
    v("neededHeader", neededHeader);
    v("recommendedHeader", recommendedHeader);
    v("warning", warning);
  }
  // Points the widget fields at the tree below `root` and fills the handles
  // that share a widget with another field; returns the names it lacks.
  std::vector<std::string> BindWidgets(GameObject& root);

  // ---- Operations ----
  void HideObjective();
  void StartFTUE();

  void MissionComplete() override;
  void Reward(bool paid);
  void RewardResult(Enums::RewardedAds, bool paid) override { Reward(paid); }
  void RewardPopup(bool show) override;
  void HomeScreen(bool fromPause);
  void NextMission();
  void Restart();
  void Endless();
  void Stats();

  void PauseGame(bool pause) override;
  // Only a race on the road pauses: not its continue offer or result screen,
  // and not an Endless crash, which is already on its way to the offer.
  bool CanPause() const override;
  // The pause button's rule: a race that can pause, or its resume countdown.
  bool CanPauseOrStopCountdown() const override;
  // The race ended while paused or counting back: the pause menu and the
  // countdown give way to the race's own end (offer or result screen).
  void RaceEnded() override;
  void Crash();
  void ContinueGame() override;
  void StartCounter() override;
  void Internet(bool show) override;
  void PopFail();  // the no-internet popup's fail button
  void PlayerAnswersPopup(bool fail);  // its fail or close button, pressed
  void AdsYes();
  void AdsNo();

  void UnlockPopup(bool show) override;
  void PowerPopup(bool show) override;

  // What the race flow asks besides (RaceScreens).
  bool PauseMenuShown() const override { return pauseMenu; }
  bool UnlockPopupShown() const override { return unlockBike; }
  bool RewardPopupShown() const override { return rewardPopup; }
  bool NoInternetShown() const override { return noInternet; }
  bool PowerPopupShown() const override { return powerPopup; }
  void ContinueNotPaid() override;
  void ContinuePaid() override;
  void SetNext(Next next) override { nextAction = next; }
  void DisableNext() override {
    nextInteractable = false;
    nextAction = Next::None;
  }
  void DisableRetry() override { retryInteractable = false; }
  void OfferPower(bool needed, float current, float neededOrRecommended, int balance) override;
  void RentNotice() override { rentText = true; }
  void AnnounceBike(int bike) override { announcedBike = bike; }
  void ReturnHint() override { rtnHint = true; }
  void OvertakePopup(float side);

  // The reward rows of the bike's current state; `withMission` adds the
  // mission row (Completed races) or the Endless coins.
  struct Rows {
    float km = 0, dist = 0, miss = 0, speed = 0, reward = 0, total = 0;
  };
  Rows ComputeRows(bool withMission) const;
  // The objective banner's text for a mission record.
  static std::string BannerText(const MissionData& m);
  // Coins paid into the profile by this HUD in this race (result, doubling, quitting).
  int coinsPaid = 0;
  Services services;  // set in the scene
  GameData game;      // set in the scene

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnPhysicsStep() override;
  // The bike's numbers of this frame onto the gauges.
  void OnAfterFrame() override;
  void OnDestroyed() override;
  // Crash and the ride after it, near misses and the combo.
  void OnRaceEvent(const RaceEvent& event) override;
  // Closing the window or quitting mid-race pays what leaving from the pause
  // menu pays.
  void OnAppQuit() override;

 private:
  friend struct HudHooks;
  void ApplyNextInteractable();
  void ApplyRetryInteractable();
  void ApplyNextAction();
  void ApplyAnnouncedBike();
  void BindButtons();
  void BindControls();
  void SetUpGoal();
  void BuildCheckpointBar();
  void SlideBannerIn();
  void AfterBannerLeft();
  void SetUpTutorial();
  void TutorialAfterBanner();
  void HighlightGone();
  void GaugeStep();
  void RecordStats(bool withMission, const Rows& rows);
  void LeaveTo(const char* scene);
  void ResultArrived();
  void ShowResultNote(bool completedRace);
  void OfferArrived();
  bool AnswersItself() const;
  bool ClockStopped() const;
  // The shared panel slide, keeping the popup's closing flag.
  void SlideIn(HudPopup& popup, UiAction onShown = {}, float delay = 0);
  void SlideOut(HudPopup& popup, UiAction onHidden = {});

  Routine BannerTimer(float seconds);
  Routine Countdown();
  Routine LeadIn();
  Routine ControlTutorial();
  void SteeringHint();
  void PedalHints();  // the pedal guides, worded for the device used last
  std::string steerTouchText_;  // the steering guide's words for the on-screen arrows
  std::string accTouchText_, brkTouchText_;  // and the pedal guides' for the pedals
  Routine PressFailLater();

  Routine bannerRoutine_, countdownRoutine_, leadInRoutine_, tutorialRoutine_, failRoutine_;
  GameObject& MakeMark();
  // Near-miss marks copied at the start, so a pass during the race makes no object.
  static constexpr int kMarkPool = 8;
  GameObject* markPool_[kMarkPool] = {};
  // The crash overlay's own dice: seeded from the engine's seed, so the
  // picture repeats with the seed without drawing from the race's numbers.
  Random looks_;
  bool markerMissingLogged_ = false;
  int gaugeState_ = -1;  // the colour state the gauge last animated to
  bool gaugeDist_ = false;
  bool leaving_ = false;  // a scene change has been asked for
  bool duplicate_ = false;
  bool endless_ = false;
  int dailyBest_ = -1;  // the day's best on a daily ride (-1: not one)
  Enums::MissionType type_ = Enums::MissionType::Ride;
  bool hintShown_ = false;
  RaceSubscription race_;  // a first-time explanation came with the banner
};

}  // namespace kestrio
