#pragma once
// Pause menu, the 3-2-1 countdown back into the race, the crash overlay, the
// continue offer and the no-internet popup.
#include <cstdint>

#include "flow/RaceFlow.h"
#include "hud/HudFields.h"
#include "platform/Random.h"
#include "platform/Routine.h"

namespace kestrio {

class HUDManager;
class UiButton;
class UiImage;
class UiRect;
class UiText;

class PauseScreen {
 public:
  explicit PauseScreen(HUDManager& hud) : hud_(&hud) {}
  PauseScreen(const PauseScreen&) = delete;
  PauseScreen& operator=(const PauseScreen&) = delete;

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
  HudPopup ads;       // panel ads, box adsGO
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

  // What was asked of the screen (tests read these).
  int crashCalls = 0, continueCalls = 0;

  template <class V>
  void VisitWidgets(V& v) {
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
  void BindShared();
  void Reset();
  void LookUp();           // the crash overlay's rectangle
  void Seed(uint64_t s) { looks_.Seed(s); }
  void GreyRetry();        // a rented bike cannot retry from the pause menu either
  void BindButtons();

  // Only a race on the road pauses: not its continue offer or result screen,
  // and not an Endless crash, which is already on its way to the offer.
  bool CanPause() const;
  // The pause button's rule: a race that can pause, or its resume countdown.
  bool CanPauseOrStopCountdown() const;
  // The race ended while paused or counting back: the pause menu and the
  // countdown give way to the race's own end (offer or result screen).
  void RaceEnded();
  void PauseGame(bool pause);
  void StartCounter();
  void Crash();
  void ContinueGame();
  void ContinueNotPaid();
  void ContinuePaid();
  // The no-internet popup, offering `offer` as its way out when shown.
  void Internet(bool show, NoInternetOffer offer = NoInternetOffer::None);
  void PopFail();  // the no-internet popup's fail button
  void PlayerAnswersPopup(bool fail);  // its fail or close button, pressed
  void AdsYes();
  void AdsNo();

 private:
  void StopCountdown();
  void OfferArrived();
  bool AnswersItself() const;
  Routine Countdown();
  Routine PressFailLater();

  HUDManager* hud_;
  Routine countdownRoutine_, failRoutine_;
  // The crash overlay's own dice: seeded from the engine's seed, so the
  // picture repeats with the seed without drawing from the race's numbers.
  Random looks_;
};

}  // namespace kestrio
