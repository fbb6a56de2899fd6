// The screens' owner: creation, binding, the start of the race, the per-step
// and per-frame hand-over to the screens, and the flow's requests.
#include "hud/HUDManager.h"

#include <algorithm>
#include <cstdio>

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "flow/GameManager.h"
#include "platform/Text.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "presentation/AudioManager.h"
#include "presentation/UIButtonSound.h"
#include "sim/BikeController.h"

namespace kestrio {

// ---- Construction ----

HUDManager::HUDManager() = default;

// Delegating to the default constructor builds the screens with this HUD and points flow_ at its
// own ownFlow_; a memberwise copy would leave flow_ aimed at the source. The services, the game
// data and a flow given through SetFlow are not carried over and must be set again.
HUDManager::HUDManager(const HUDManager& o) : HUDManager() {
  // A copy is a fresh HUD with the same scene settings; its widgets are set by its own layout.
  normalColor = o.normalColor;
  warningColor = o.warningColor;
  dangerColor = o.dangerColor;
  disableColor = o.disableColor;
  continueChoice = o.continueChoice;
  answerForPlayer = o.answerForPlayer;
}

std::vector<std::string> HUDManager::BindWidgets(GameObject& root) {
  std::vector<std::string> missing = UiBindWidgets(root, *this);
  // These run after the main binding because they fill handles from fields that it has just set.
  race.BindShared();
  result.BindShared();
  pause.BindShared();
  return missing;
}

void HUDManager::OnCreate() {
  // A second HUD stays inert: it claims no reward, hears no events, and its start, step and frame
  // hooks return at once.
  duplicate_ = !ClaimInstance(this);
  if (duplicate_) return;
  AdsManager::SetRewardOwner(Enums::RewardedAds::DoubleReward, this);
  events_.Listen(this);
  // Each screen as a race starts: only the race HUD's counters are up.
  race.Reset();
  pause.Reset();
  result.Reset();
  popups.Reset();
  tutorial.Reset();
}

void HUDManager::OnDestroyed() {
  events_.Release(this);
  // Cleared only while it still points here, so another HUD that has registered itself since keeps
  // its place.
  if (GameManager* gm = GameManager::Instance(); gm && gm->screens == this) gm->screens = nullptr;
  AdsManager::ReleaseRewardOwner(this);
  if (!duplicate_) ReleaseInstance(this);
}

// ---- Start of the race ----

void HUDManager::OnFirstEnable() {
  if (duplicate_) return;
  pause.LookUp();
  tutorial.LookUp();

  pause.Seed(engine().config().seed ^ 0x9e3779b97f4a7c15ull);
  if (BaseManager* base = game.base) {
    // The saturating add stops the count at its limit instead of letting it overflow.
    base->stats.count = AddSaturating(base->stats.count, 1);
    base->Save();
  }
  result.totalReward = 0;
  race.hidden = false;
  pause.adsResponse = false;
  normalColor.a = warningColor.a = dangerColor.a = disableColor.a = 1;

  if (GameObject* player = engine().FindWithTag("Player")) bike = player->GetComponent<BikeController>();
  // BindButton attaches a sound only if buttonSound is already set, so this lookup has to come
  // before the binding below.
  if (GameObject* cam = engine().FindWithTag("MainCamera")) buttonSound = cam->GetComponent<UIButtonSound>();
  if (race.fillSlider) race.sliderWidth = race.fillSlider->width();

  const MissionManager* mm = game.missions;
  // The screens read endless() and type(), so both are settled before any screen is bound or
  // begun.
  endless_ = mm && mm->_isEndless;
  const GameManager* gm = GameManager::Instance();
  // The game manager's mission wins over the mission manager's. With neither, the type falls back
  // to Ride and the race HUD begins with null.
  const MissionData* data = gm && gm->missionData ? gm->missionData : (mm ? mm->data : nullptr);
  type_ = data ? data->type : Enums::MissionType::Ride;

  popups.MakeMarks();
  pause.BindButtons();
  result.BindButtons();
  popups.BindButtons();
  race.BindControls();
  if (gm && gm->_Rented) pause.GreyRetry();

  race.Begin(data);
  if (endless_) {
    race.SlideBannerIn();
    race.ShowScoreboard();
  } else {
    tutorial.SetUp();
    race.SlideBannerIn();
  }
}

// A crash clears the combo itself rather than waiting for ComboEnded, and the crash overlay's flag
// stays set until the Ride event. Kinds not listed here are ignored.
void HUDManager::OnRaceEvent(const RaceEvent& e) {
  switch (e.kind) {
    case RaceEventKind::Crash:
      race.comboObject = false;
      return pause.Crash();
    case RaceEventKind::Ride: pause.crashScreen = false; return;
    case RaceEventKind::Combo: race.comboObject = true; return;
    case RaceEventKind::ComboEnded: race.comboObject = false; return;
    case RaceEventKind::NearMiss: return popups.OvertakePopup(e.side);
    default: break;
  }
}

void HUDManager::OnAfterFrame() {
  if (duplicate_) return;
  race.ShowView();
}

void HUDManager::OnPhysicsStep() {
  if (duplicate_) return;
  RaceState* gm = RaceState::Current();
  AudioManager* audio = AudioManager::Instance();
  // race.Step does not run outside Running, so the timer and railing sounds are switched off here;
  // otherwise they could carry on through a pause or the race's end.
  if (!gm || gm->gameState != Enums::GameState::Running) {
    if (audio) {
      audio->Timer(false);
      audio->Railing(false, 0);
    }
    return;
  }
  // The tagged player may have been missing at the start, so the race state's bike is taken as
  // soon as there is one.
  if (!bike) bike = gm->bikeController;
  if (!bike) return;
  race.Step(audio);
}

// ---- Panel slide ----

bool HUDManager::ClockStopped() const { return engine().time().timeScale <= 0; }

void HUDManager::SlideIn(RacePanel panel, HudPopup& popup, UiAction onShown, float delay) {
  // The flow counts the panel as open from this moment, through any delay and the slide itself,
  // not from its arrival.
  flow().Set(panel, true);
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
  // Tweens left from an earlier slide would fight the new one over the same alpha and position, so
  // they are stopped first.
  tw.KillTarget(&popup.panel->alpha);
  tw.KillTarget(&popup.box->transform());
  // The panel is made transparent and moved off screen before it is switched on, so it does not
  // flash in its final place while the delay runs.
  popup.panel->alpha = 0;
  popup.box->SetAnchoredPosition({0, UiTween::kPanelOffscreenY});
  popup = true;
  UiTween::GroupAlpha(*popup.panel, 1, UiTween::kPanelSlideSeconds).SetDelay(delay).SetEase(Ease::Linear);
  Tween move = UiTween::AnchoredY(*popup.box, 0, UiTween::kPanelSlideSeconds);
  move.SetDelay(delay).SetEase(Ease::Linear);
  // The action hangs on the move, which shares the fade's delay and length: with a delay of 0.5 it
  // runs 0.5 seconds plus kPanelSlideSeconds after the call.
  if (onShown) move.OnComplete(Callback<void()>(std::move(onShown)));
}

// The flow hears of the closing at once, while the panel may still be sliding. Without widgets, or
// with the panel inactive, onHidden runs before this returns, so callers must have their state
// ready before the call.
void HUDManager::SlideOut(RacePanel panel, HudPopup& popup, UiAction onHidden) {
  flow().Set(panel, false);
  if (!popup.ready()) {
    popup = false;
    if (onHidden) onHidden();
    return;
  }
  // A panel that is not on screen has nothing to slide; its action still runs.
  if (!popup.panel->gameObject().activeSelf()) {
    if (onHidden) onHidden();
    return;
  }
  // The slide-out is under way; the flag is cleared by the next slide-in.
  popup.closing = true;
  UiTween::HidePanel(*popup.panel, *popup.box, std::move(onHidden), ClockStopped());
}

// Handlers are added, not replaced, so binding the same button twice would run both on one tap. A
// null button, from a scene without it, is skipped.
void HUDManager::BindButton(UiButton* button, Callback<void()> fn, ButtonSound sound) {
  if (!button) return;
  button->onClick.Add(std::move(fn));
  if (buttonSound) buttonSound->Attach(*button, sound);
}

// Unlike SlideOut this takes no action to run afterwards, so nothing that waits for a panel to
// close may rely on it.
void HUDManager::Hide(RacePanel panel, HudPopup& popup) {
  flow().Set(panel, false);
  popup = false;
}

// ---- The flow's requests ----

void HUDManager::PauseGame(bool on) { pause.PauseGame(on); }
bool HUDManager::CanPause() const { return pause.CanPause(); }
bool HUDManager::CanPauseOrStopCountdown() const { return pause.CanPauseOrStopCountdown(); }
void HUDManager::RaceEnded() { pause.RaceEnded(); }
void HUDManager::ContinueGame() { pause.ContinueGame(); }
void HUDManager::StartCounter() { pause.StartCounter(); }
void HUDManager::Internet(bool show) { pause.Internet(show); }
void HUDManager::UnlockPopup(bool show) { popups.UnlockPopup(show); }
void HUDManager::RewardPopup(bool show) { result.RewardPopup(show); }
void HUDManager::PowerPopup(bool show) { popups.PowerPopup(show); }
void HUDManager::MissionComplete() {
  if (!duplicate_) result.MissionComplete();
}
void HUDManager::ContinueNotPaid() { pause.ContinueNotPaid(); }
void HUDManager::ContinuePaid() { pause.ContinuePaid(); }

void HUDManager::OfferPower(bool needed, float current, float neededOrRecommended, int balance) {
  popups.OfferPower(needed, current, neededOrRecommended, balance);
  // The result's next button now leads to the power popup instead of the next mission, until
  // SetNext or DisableNext changes it.
  result.nextAction = Next::PowerPopup;
}

}  // namespace kestrio
