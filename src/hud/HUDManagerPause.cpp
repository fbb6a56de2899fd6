// Pause menu, the 3-2-1 countdown, the crash overlay, the continue offer and
// the no-internet popup; the button bindings, the on-screen controls and the
// panel slide shared by every popup.
#include "data/MissionManager.h"
#include "hud/HUDManager.h"
#include "presentation/UIButtonSound.h"
#include "data/BikeManager.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "sim/InputController.h"
#include "services/AdsManager.h"

namespace kestrio {

namespace {

using GS = Enums::GameState;

RaceState* Game() { return RaceState::Current(); }
bool InState(GS s) {
  const RaceState* gm = Game();
  return gm && gm->gameState == s;
}

}  // namespace

// The app is in the background (time scale 0): a panel opened now must still
// arrive, or the player comes back to a frozen picture with no menu.
bool HUDManager::ClockStopped() const { return engine().time().timeScale <= 0; }

namespace {

}  // namespace

// ---- Panel slide ----

void HUDManager::SlideIn(HudPopup& popup, UiAction onShown, float delay) {
  if (!popup.ready()) {
    // No widgets in this scene: keep the slide's timing all the same.
    popup = true;
    if (onShown)
      engine().tweens().Sequence().AppendInterval(UiTween::kPanelSlideSeconds + delay).AppendCallback(
          Callback<void()>(std::move(onShown)));
    return;
  }
  popup.closing = false;
  if (delay <= 0) {
    UiTween::ShowPanel(*popup.panel, *popup.box, std::move(onShown), ClockStopped());
    return;
  }
  TweenEngine& tw = engine().tweens();
  tw.KillTarget(&popup.panel->alpha);
  tw.KillTarget(&popup.box->transform());
  popup.panel->alpha = 0;
  popup.box->SetAnchoredPosition({0, UiTween::kPanelOffscreenY});
  popup = true;
  UiTween::GroupAlpha(*popup.panel, 1, UiTween::kPanelSlideSeconds).SetDelay(delay).SetEase(Ease::Linear);
  Tween move = UiTween::AnchoredY(*popup.box, 0, UiTween::kPanelSlideSeconds);
  move.SetDelay(delay).SetEase(Ease::Linear);
  if (onShown) move.OnComplete(Callback<void()>(std::move(onShown)));
}

void HUDManager::SlideOut(HudPopup& popup, UiAction onHidden) {
  if (!popup.ready()) {
    popup = false;
    if (onHidden) onHidden();
    return;
  }
  // A panel that is not shown has nothing to slide; its action still runs.
  if (!popup.panel->gameObject().activeSelf()) {
    if (onHidden) onHidden();
    return;
  }
  // Closed from now on; the flag is cleared by the next slide-in.
  popup.closing = true;
  UiTween::HidePanel(*popup.panel, *popup.box, std::move(onHidden), ClockStopped());
}

// ---- Bindings ----

void HUDManager::BindButtons() {
  auto bind = [this](UiButton* b, Callback<void()> fn, ButtonSound sound = ButtonSound::Click) {
    if (!b) return;
    b->onClick.Add(std::move(fn));
    if (buttonSound) buttonSound->Attach(*b, sound);
  };
  // The pause button acts on a running race or its countdown; pausing a
  // finished race or an open continue offer would count back into Running.
  bind(pauseButton, [this] {
    if (CanPauseOrStopCountdown()) PauseGame(true);
  });
  bind(pauseContinue, [this] {
    if (pauseMenu) PauseGame(false);
  });
  bind(pauseHome, [this] { HomeScreen(true); });
  bind(pauseControls, [this] {
    if (game.settings && game.settings->openControls) game.settings->openControls();
  });
  bind(pauseRetry, [this] { Restart(); });
  bind(adsYes, [this] { AdsYes(); });
  bind(adsNo, [this] { AdsNo(); }, ButtonSound::Close);
  bind(home, [this] { HomeScreen(false); });
  bind(retry, [this] { Restart(); });
  bind(xDouble, [this] {
    if (AdsManager* a = services.ads) a->RewardedShow();
  });
  bind(replayButton, [this] {
    if (services.popups && services.popups->watchLastRace) services.popups->watchLastRace();
  });
  bind(next, [this] {
    switch (static_cast<NextAction>(nextAction)) {
      case NextAction::NextMission: NextMission(); break;
      case NextAction::PowerPopup: PowerPopup(true); break;
      case NextAction::None: break;
    }
  });
  bind(popFailButton, [this] { PopFail(); });
  bind(popCloseButton, [this] { Internet(false); }, ButtonSound::Close);
  bind(ok, [this] { UnlockPopup(false); }, ButtonSound::Close);
  bind(buy, [this] {
    BikeManager* bm = game.bikes;
    const int b = announcedBike;
    if (bm && b >= 0 && b < bm->bikeCount()) {
      bm->curBike = b;
      bm->Load();
    }
    HomeScreen(false);
  });
  bind(popHome, [this] { HomeScreen(false); });
  bind(popPlay, [this] { NextMission(); });
  bind(endlessButton, [this] { Endless(); });
  bind(level100Home, [this] { HomeScreen(false); });
}

void HUDManager::BindControls() {
  RaceState* gm = Game();
  InputController* input = gm ? gm->inputController : nullptr;
  if (steerButtons) steerButtons->SetActive(!gm || gm->steering == Enums::SteeringType::Button);
  if (!input) return;
  // Hold controls: pressed by the first finger, released by the last.
  auto hold = [](UiButton* b, InputController* in, void (InputController::*down)(), void (InputController::*up)()) {
    if (!b) return;
    b->onPressed.Add([in, down] { (in->*down)(); });
    b->onReleased.Add([in, up] { (in->*up)(); });
  };
  hold(accelerator, input, &InputController::OnAccelerationPressed, &InputController::OnAccelerationReleased);
  hold(brake, input, &InputController::OnBrakePressed, &InputController::OnBrakeReleased);
  hold(leftButton, input, &InputController::OnLeftButtonPressed, &InputController::OnLeftButtonReleased);
  hold(rightButton, input, &InputController::OnRightButtonPressed, &InputController::OnRightButtonReleased);
}

bool HUDManager::AnswersItself() const {
  return continueChoice != ContinueChoice::None && (answerForPlayer || !engine().config().playerAnswers());
}

// ---- Pause and countdown ----

bool HUDManager::CanPause() const {
  if (!InState(GS::Running) || leaving_) return false;
  return !(endless_ && bike && bike->isCrashed);
}

bool HUDManager::CanPauseOrStopCountdown() const {
  return CanPause() || (InState(GS::Paused) && countdownRoutine_.running() && !pauseMenu && !leaving_);
}

void HUDManager::RaceEnded() {
  if (countdownRoutine_.running()) StopRoutine(countdownRoutine_);
  countdownRoutine_ = Routine();
  timeCounter = false;
  if (pauseMenu) SlideOut(pauseMenu);
}

void HUDManager::PauseGame(bool pause) {
  if (pause) {
    if (countdownRoutine_.running()) StopRoutine(countdownRoutine_);
    if (bannerRoutine_.running()) StopRoutine(bannerRoutine_);
    countdownRoutine_ = Routine();
    bannerRoutine_ = Routine();
    if (RaceState* gm = Game()) gm->gameState = GS::Paused;
    timeCounter = false;
    if (bike) bike->maxDist = static_cast<float>(bike->RoadZ());
    SlideIn(pauseMenu);
    // A paused player may well quit from here: fold the log into the file now.
    if (KeyValueStore* store = engine().store()) store->Checkpoint();
  } else {
    SlideOut(pauseMenu, [this] { StartCounter(); });
  }
}

void HUDManager::StartCounter() {
  if (countdownRoutine_.running()) StopRoutine(countdownRoutine_);
  if (!InState(GS::Paused)) return;  // a race that ended while the menu closed has nothing to count back to
  countdownRoutine_ = Countdown();
  StartRoutine(countdownRoutine_);
}

Routine HUDManager::Countdown() {
  timeCounter = true;
  for (int i = 0; i < 3; ++i) {
    HudWriteNumber(timeCounterText, 3 - i, nullptr);
    if (buttonSound) buttonSound->PlaySelect();
    co_await WaitSeconds{1};
  }
  co_await WaitFrame{};
  timeCounter = false;
  // Only a paused race counts back onto the road; one that ended meanwhile stays ended.
  RaceState* gm = Game();
  if (!gm || gm->gameState != GS::Paused) co_return;
  gm->gameState = GS::Running;
  // A pause while the banner waited stopped its timer for good; without this
  // the banner would stay up and the race clock never start.
  if (!hidden && !endless_ && objective) HideObjective();
}

// ---- Crash overlay ----

void HUDManager::Crash() {
  ++crashCalls;
  const float s = looks_.RangeFloat(0.75f, 1.25f);
  const int a = looks_.RangeInt(0, 360);
  if (crashRect) {
    crashRect->transform().SetLocalEulerAngles(Vec3(0, 0, static_cast<float>(a)));
    crashRect->transform().SetLocalScale(Vec3(s, s, s));
  }
  crashScreen = true;
}

// ---- Continue offer ----

void HUDManager::ContinueNotPaid() {
  Internet(true);
  ads = false;
  popFail = true;
  popClose = false;
}

void HUDManager::ContinuePaid() {
  engine()
      .tweens()
      .Float(1, 0, 0.2f, [this](float a) { adsAlpha = a; }, &adsAlpha, &gameObject())
      .SetEase(Ease::Linear)
      .OnComplete([this] { ads = false; });
}

void HUDManager::ContinueGame() {
  ++continueCalls;
  if (adsFill) {
    engine().tweens().KillTarget(&adsFill->fillAmount);
    adsFill->SetFillAmount(1);
  }
  adsResponse = false;
  engine().tweens().KillTarget(&adsAlpha);
  SlideIn(ads, [this] { OfferArrived(); });
}

void HUDManager::OfferArrived() {
  // Paid out another way, or the race has ended meanwhile: nothing left to offer.
  if (!InState(GS::Continue)) return;
  auto lapse = [this] {
    if (!adsResponse && InState(GS::Continue))
      if (RaceState* gm = Game()) gm->GameOver(GS::Failed);
  };
  if (adsFill) UiTween::Fill(*adsFill, 0, 5).SetEase(Ease::Linear).OnComplete(lapse);
  else engine().tweens().Sequence().AppendInterval(5).AppendCallback(lapse);
  if (AdsManager* a = services.ads) a->rewarded = Enums::RewardedAds::Continue;
  if (AnswersItself()) {
    if (continueChoice == ContinueChoice::Accept) {
      // Nobody is there to close the advert a window shows.
      if (AdsManager* a = services.ads)
        if (AdService* service = a->service(); service && engine().config().playerAnswers()) service->closeNext = true;
      AdsYes();
    } else {
      AdsNo();
    }
  }
}

void HUDManager::AdsYes() {
  // One answer per offer: a second tap must not start a second advert.
  if (adsResponse) return;
  adsResponse = true;
  if (RaceState* gm = Game()) gm->ContinueAnswered(true);
  if (AdsManager* a = services.ads) a->RewardedShow();
}

void HUDManager::AdsNo() {
  if (adsResponse) return;
  adsResponse = true;
  if (RaceState* gm = Game()) {
    gm->ContinueAnswered(false);
    gm->GameOver(GS::Failed);
  }
}

// ---- No-internet popup ----

void HUDManager::Internet(bool show) {
  if (!show) {
    SlideOut(noInternet);
    return;
  }
  SlideIn(noInternet);
  // Only a run with nobody there leaves the popup on its own: the command
  // line's answer in a window is to the continue offer, not to this.
  if (continueChoice != ContinueChoice::None && !engine().config().playerAnswers()) {
    if (failRoutine_.running()) StopRoutine(failRoutine_);
    failRoutine_ = PressFailLater();
    StartRoutine(failRoutine_);
  }
}

Routine HUDManager::PressFailLater() {
  co_await WaitSeconds{1};
  if (noInternet && popFail) PopFail();
  else if (noInternet && popClose) Internet(false);
}

void HUDManager::PopFail() {
  Internet(false);
  if (RaceState* gm = Game()) gm->GameOver(GS::Failed);
}

}  // namespace kestrio
