#include "hud/PauseScreen.h"

#include "data/SettingsManager.h"
#include "hud/HUDManager.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "presentation/UIButtonSound.h"
#include "services/AdsManager.h"
#include "sim/BikeController.h"

namespace kestrio {

namespace {

using GS = Enums::GameState;

RaceState* Game() { return RaceState::Current(); }
bool InState(GS s) {
  const RaceState* gm = Game();
  return gm && gm->gameState == s;
}

}  // namespace

void PauseScreen::BindShared() {
  timeCounter.widget = timeCounterText;
  adsAlpha.layer = ads.panel;
  popFailButton = popFail.object ? popFail.object->GetComponent<UiButton>() : nullptr;
  popCloseButton = popClose.object ? popClose.object->GetComponent<UiButton>() : nullptr;
}

void PauseScreen::Reset() {
  hud_->Hide(RacePanel::Offer, ads);
  hud_->Hide(RacePanel::PauseMenu, pauseMenu);
  hud_->Hide(RacePanel::NoInternet, noInternet);
  timeCounter = false;
  crashScreen = false;
}

void PauseScreen::LookUp() {
  if (crashScreen.widget) crashRect = crashScreen.widget->gameObject().GetComponent<UiRect>();
}

void PauseScreen::GreyRetry() {
  if (!pauseRetry) return;
  pauseRetry->SetInteractable(false);
  const UiSprite* disable = hud_->result.disable;
  if (auto* img = pauseRetry->gameObject().GetComponent<UiImage>(); img && disable) img->sprite = disable;
  if (pauseRetryText) pauseRetryText->color = hud_->disableColor;
  if (pauseRetryIcon) {
    if (const UiSprite* s = hud_->result.disabledRetry) pauseRetryIcon->sprite = s;
    pauseRetryIcon->color = hud_->disableColor;
  }
}

void PauseScreen::BindButtons() {
  auto bind = [this](UiButton* b, Callback<void()> fn, ButtonSound sound = ButtonSound::Click) {
    hud_->BindButton(b, std::move(fn), sound);
  };
  // The pause button acts on a running race or its countdown; pausing a
  // finished race or an open continue offer would count back into Running.
  bind(pauseButton, [this] {
    if (CanPauseOrStopCountdown()) PauseGame(true);
  });
  bind(pauseContinue, [this] {
    if (hud_->flow().Up(RacePanel::PauseMenu)) PauseGame(false);
  });
  bind(pauseHome, [this] { hud_->result.HomeScreen(true); });
  bind(pauseControls, [this] {
    if (SettingsManager* s = hud_->game.settings; s && s->openControls) s->openControls();
  });
  bind(pauseRetry, [this] { hud_->result.Restart(); });
  bind(adsYes, [this] { AdsYes(); });
  bind(adsNo, [this] { AdsNo(); }, ButtonSound::Close);
  bind(popFailButton, [this] { PlayerAnswersPopup(true); });
  bind(popCloseButton, [this] { PlayerAnswersPopup(false); }, ButtonSound::Close);
}

bool PauseScreen::AnswersItself() const {
  return hud_->continueChoice != HUDManager::ContinueChoice::None &&
         (hud_->answerForPlayer || !hud_->engine().config().playerAnswers());
}

// ---- Pause and countdown ----

bool PauseScreen::CanPause() const {
  if (!InState(GS::Running) || hud_->leaving) return false;
  const BikeController* bike = hud_->bike;
  return !(hud_->endless() && bike && bike->isCrashed);
}

bool PauseScreen::CanPauseOrStopCountdown() const {
  const RaceFlow& flow = hud_->flow();
  return CanPause() || (InState(GS::Paused) && flow.countdown && !flow.Up(RacePanel::PauseMenu) && !hud_->leaving);
}

void PauseScreen::StopCountdown() {
  if (countdownRoutine_.running()) hud_->StopRoutine(countdownRoutine_);
  hud_->flow().countdown = false;
}

void PauseScreen::RaceEnded() {
  StopCountdown();
  countdownRoutine_ = Routine();
  timeCounter = false;
  if (hud_->flow().Up(RacePanel::PauseMenu)) hud_->SlideOut(RacePanel::PauseMenu, pauseMenu);
}

void PauseScreen::PauseGame(bool on) {
  if (on) {
    StopCountdown();
    hud_->race.StopBannerTimer();
    countdownRoutine_ = Routine();
    if (RaceState* gm = Game()) gm->gameState = GS::Paused;
    timeCounter = false;
    if (BikeController* bike = hud_->bike) bike->maxDist = static_cast<float>(bike->RoadZ());
    hud_->SlideIn(RacePanel::PauseMenu, pauseMenu);
    // A paused player may well quit from here: fold the log into the file now.
    if (KeyValueStore* store = hud_->engine().store()) store->Checkpoint();
  } else {
    hud_->SlideOut(RacePanel::PauseMenu, pauseMenu, [this] { StartCounter(); });
  }
}

void PauseScreen::StartCounter() {
  StopCountdown();
  if (!InState(GS::Paused)) return;  // a race that ended while the menu closed has nothing to count back to
  countdownRoutine_ = Countdown();
  hud_->flow().countdown = true;
  hud_->StartRoutine(countdownRoutine_);
}

Routine PauseScreen::Countdown() {
  timeCounter = true;
  for (int i = 0; i < 3; ++i) {
    HudWriteNumber(timeCounterText, 3 - i, nullptr);
    if (UIButtonSound* sound = hud_->buttonSound) sound->PlaySelect();
    co_await WaitSeconds{1};
  }
  co_await WaitFrame{};
  timeCounter = false;
  hud_->flow().countdown = false;
  // Only a paused race counts back onto the road; one that ended meanwhile stays ended.
  RaceState* gm = Game();
  if (!gm || gm->gameState != GS::Paused) co_return;
  gm->gameState = GS::Running;
  // A pause while the banner waited stopped its timer for good; without this
  // the banner would stay up and the race clock never start.
  RaceHud& race = hud_->race;
  if (!race.hidden && !hud_->endless() && race.objective) race.HideObjective();
}

// ---- Crash overlay ----

void PauseScreen::Crash() {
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

void PauseScreen::ContinueNotPaid() {
  Internet(true, NoInternetOffer::Fail);
  hud_->Hide(RacePanel::Offer, ads);
  popFail = true;
  popClose = false;
}

void PauseScreen::ContinuePaid() {
  // The offer is over at once; its panel fades away.
  hud_->flow().Set(RacePanel::Offer, false);
  hud_->engine()
      .tweens()
      .Float(1, 0, 0.2f, [this](float a) { adsAlpha = a; }, &adsAlpha, &hud_->gameObject())
      .SetEase(Ease::Linear)
      .OnComplete([this] { ads = false; });
}

void PauseScreen::ContinueGame() {
  ++continueCalls;
  if (adsFill) {
    hud_->engine().tweens().KillTarget(&adsFill->fillAmount);
    adsFill->SetFillAmount(1);
  }
  adsResponse = false;
  hud_->engine().tweens().KillTarget(&adsAlpha);
  hud_->SlideIn(RacePanel::Offer, ads, [this] { OfferArrived(); });
}

void PauseScreen::OfferArrived() {
  // Paid out another way, or the race has ended meanwhile: nothing left to offer.
  if (!InState(GS::Continue)) return;
  auto lapse = [this] {
    if (!adsResponse && InState(GS::Continue))
      if (RaceState* gm = Game()) gm->GameOver(GS::Failed);
  };
  Engine& engine = hud_->engine();
  if (adsFill) UiTween::Fill(*adsFill, 0, 5).SetEase(Ease::Linear).OnComplete(lapse);
  else engine.tweens().Sequence().AppendInterval(5).AppendCallback(lapse);
  AdsManager* adverts = hud_->services.ads;
  if (adverts) adverts->rewarded = Enums::RewardedAds::Continue;
  if (AnswersItself()) {
    if (hud_->continueChoice == HUDManager::ContinueChoice::Accept) {
      // Nobody is there to close the advert a window shows.
      if (adverts)
        if (AdService* service = adverts->service(); service && engine.config().playerAnswers()) service->closeNext = true;
      AdsYes();
    } else {
      AdsNo();
    }
  }
}

void PauseScreen::AdsYes() {
  // One answer per offer: a second tap must not start a second advert.
  if (adsResponse) return;
  adsResponse = true;
  if (RaceState* gm = Game()) gm->ContinueAnswered(true);
  if (AdsManager* a = hud_->services.ads) a->RewardedShow();
}

void PauseScreen::AdsNo() {
  if (adsResponse) return;
  adsResponse = true;
  if (RaceState* gm = Game()) {
    gm->ContinueAnswered(false);
    gm->GameOver(GS::Failed);
  }
}

// ---- No-internet popup ----

void PauseScreen::Internet(bool show, NoInternetOffer offer) {
  RaceFlow& flow = hud_->flow();
  if (!show) {
    flow.noInternet = NoInternetOffer::None;
    hud_->SlideOut(RacePanel::NoInternet, noInternet);
    return;
  }
  flow.noInternet = offer;
  hud_->SlideIn(RacePanel::NoInternet, noInternet);
  // Only a run with nobody there leaves the popup on its own: the command
  // line's answer in a window is to the continue offer, not to this.
  if (hud_->continueChoice != HUDManager::ContinueChoice::None && !hud_->engine().config().playerAnswers()) {
    if (failRoutine_.running()) hud_->StopRoutine(failRoutine_);
    failRoutine_ = PressFailLater();
    hud_->StartRoutine(failRoutine_);
  }
}

Routine PauseScreen::PressFailLater() {
  co_await WaitSeconds{1};
  const RaceFlow& flow = hud_->flow();
  if (!flow.Up(RacePanel::NoInternet)) co_return;
  if (flow.noInternet == NoInternetOffer::Fail) PopFail();
  else if (flow.noInternet == NoInternetOffer::Close) Internet(false);
}

void PauseScreen::PlayerAnswersPopup(bool fail) {
  if (RaceState* gm = Game()) gm->PopupAnswered(fail);  // a replay answers it in the same frame
  if (fail) PopFail();
  else Internet(false);
}

void PauseScreen::PopFail() {
  Internet(false);
  if (RaceState* gm = Game()) gm->GameOver(GS::Failed);
}

}  // namespace kestrio

