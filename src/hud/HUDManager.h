#pragma once
// The race's screens and what they share: the race HUD (RaceHud), the result
// (ResultScreen), pause, crash and continue (PauseScreen), the race popups
// (RacePopups) and the first-time tutorial (Tutorial). This component builds
// and wires them, hears the race's events and the flow's requests and hands
// each to its screen, and runs their routines. Every widget is scene content
// (see HudLayout), bound by name through each screen's widget list; the
// screens read the race and the flow (RaceFlow) and write only their widgets.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Enums.h"
#include "data/GameData.h"
#include "flow/RaceFlow.h"
#include "flow/RaceScreens.h"
#include "hud/HudFields.h"
#include "hud/PauseScreen.h"
#include "hud/RaceHud.h"
#include "hud/RacePopups.h"
#include "hud/ResultScreen.h"
#include "hud/Tutorial.h"
#include "platform/Engine.h"
#include "platform/ui/UiTween.h"
#include "presentation/UIButtonSound.h"
#include "services/AdsManager.h"
#include "services/Services.h"
#include "sim/RaceState.h"

namespace kestrio {

class BikeController;
class UiButton;

class HUDManager : public ComponentOf<HUDManager>, public SingleInstance<HUDManager>, public RewardOwner, public RaceListener,
                   public RaceScreens {
 public:
  HUDManager();
  HUDManager(const HUDManager& o);

  RaceHud race{*this};
  ResultScreen result{*this};
  PauseScreen pause{*this};
  RacePopups popups{*this};
  Tutorial tutorial{*this};

  // ---- What the screens share ----
  BikeController* bike = nullptr;
  UIButtonSound* buttonSound = nullptr;  // on the main camera; marks each countdown step
  Color normalColor{1, 1, 1, 1}, warningColor{1, 0.78f, 0.2f, 1}, dangerColor{1, 0.25f, 0.2f, 1},
      disableColor{0.5f, 0.5f, 0.5f, 1};
  Services services;  // set in the scene
  GameData game;      // set in the scene

  // The headless runner's answer to the continue offer. With an answer set,
  // a headless race taps it as soon as the offer has arrived (and the fail
  // button of a no-internet popup a second after it opens); None leaves the
  // offer to the player. A windowed race leaves it to the player unless
  // answerForPlayer is set; then an accepted advert also closes itself (the
  // no-internet popup is still the player's).
  enum class ContinueChoice : uint8_t { None, Decline, Accept };
  ContinueChoice continueChoice = ContinueChoice::None;
  bool answerForPlayer = false;

  // The race's flow state the screens show (the race manager's, set in the
  // scene; a HUD without one keeps its own).
  RaceFlow& flow() { return *flow_; }
  const RaceFlow& flow() const { return *flow_; }
  void SetFlow(RaceFlow* flow) { flow_ = flow ? flow : &ownFlow_; }

  // Every widget the layout fills, by its object's name, once, by screen.
  // Binding, the layout check and the tests all read these lists (see UiBind.h).
  template <class V>
  void VisitWidgets(V& v) {
    race.VisitWidgets(v);
    tutorial.VisitWidgets(v);
    result.VisitWidgets(v);
    pause.VisitWidgets(v);
    popups.VisitWidgets(v);
  }
  // The pictures the screens switch between, named by the layout's
  // "sprite:<name>" settings.
  template <class V>
  void VisitSprites(V& v) {
    race.VisitSprites(v);
    result.VisitSprites(v);
    popups.VisitSprites(v);
  }
  // Points the widget fields at the tree below `root` and fills the handles
  // that share a widget with another field; returns the names it lacks.
  std::vector<std::string> BindWidgets(GameObject& root);

  // ---- What the race flow asks (RaceScreens) ----
  using NextAction = RaceScreens::Next;
  void PauseGame(bool pause) override;
  bool CanPause() const override;
  bool CanPauseOrStopCountdown() const override;
  void RaceEnded() override;
  void ContinueGame() override;
  void StartCounter() override;
  void Internet(bool show) override;
  void UnlockPopup(bool show) override;
  void RewardPopup(bool show) override;
  void PowerPopup(bool show) override;
  void MissionComplete() override;
  void ContinueNotPaid() override;
  void ContinuePaid() override;
  void SetNext(Next next) override { result.nextAction = next; }
  void DisableNext() override {
    result.nextInteractable = false;
    result.nextAction = Next::None;
  }
  void DisableRetry() override { result.retryInteractable = false; }
  void OfferPower(bool needed, float current, float neededOrRecommended, int balance) override;
  void RentNotice() override { result.rentText = true; }
  void AnnounceBike(int bike) override { popups.announcedBike = bike; }
  void ReturnHint() override { result.rtnHint = true; }

  void RewardResult(Enums::RewardedAds, bool paid) override { result.Reward(paid); }

  // ---- For the screens ----
  bool endless() const { return endless_; }
  Enums::MissionType type() const { return type_; }
  // A scene change has been asked for: the race's buttons and pause are done.
  bool leaving = false;
  // The app is in the background (time scale 0): a panel opened now must still
  // arrive, or the player comes back to a frozen picture with no menu.
  bool ClockStopped() const;
  // The shared panel slide; the flow hears which race panel opens or closes.
  void SlideIn(RacePanel panel, HudPopup& popup, UiAction onShown = {}, float delay = 0);
  void SlideOut(RacePanel panel, HudPopup& popup, UiAction onHidden = {});
  void Hide(RacePanel panel, HudPopup& popup);  // at once, without the slide
  // A tap on `button` runs `fn`, with the button's sound when there is sound.
  void BindButton(UiButton* button, Callback<void()> fn, ButtonSound sound);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnPhysicsStep() override;
  void OnAfterFrame() override;
  void OnDestroyed() override;
  // Crash and the ride after it, near misses and the combo.
  void OnRaceEvent(const RaceEvent& event) override;
  void OnAppQuit() override { if (!duplicate_) result.AppQuit(); }

 private:
  RaceFlow ownFlow_;
  RaceFlow* flow_ = &ownFlow_;
  bool duplicate_ = false;
  bool endless_ = false;
  Enums::MissionType type_ = Enums::MissionType::Ride;
  RaceSubscription events_;
};

}  // namespace kestrio
