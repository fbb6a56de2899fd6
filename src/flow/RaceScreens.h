#pragma once
// What the race flow asks of the race's screens. The race HUD is one; the
// scene set-up hands it to the flow, which never names the HUD itself. What
// is up over the race the flow keeps itself (RaceFlow), not the screens.
#include <cstdint>

namespace kestrio {

class RaceScreens {
 public:
  // Where the result's next button leads.
  enum class Next : uint8_t { None, NextMission, PowerPopup };

  // The pause menu and the popups the back key closes.
  virtual void PauseGame(bool pause) = 0;
  virtual void UnlockPopup(bool show) = 0;
  virtual void RewardPopup(bool show) = 0;
  virtual void Internet(bool show) = 0;
  virtual void PowerPopup(bool show) = 0;
  virtual bool CanPause() const = 0;
  // The app went to the background: the pause menu comes up, also over a resume countdown.
  virtual bool CanPauseOrStopCountdown() const = 0;

  // The race's end and the continue offer.
  virtual void RaceEnded() = 0;
  virtual void ContinueGame() = 0;
  virtual void MissionComplete() = 0;
  virtual void StartCounter() = 0;  // the countdown back into the race
  // The continue advert paid nothing: say so and offer only the way out.
  virtual void ContinueNotPaid() = 0;
  // It paid: the offer fades away.
  virtual void ContinuePaid() = 0;

  // The result's buttons and notices.
  virtual void SetNext(Next next) = 0;
  virtual void DisableNext() = 0;
  virtual void DisableRetry() = 0;
  // The next mission wants more power than the bike has: needed (or only recommended).
  virtual void OfferPower(bool needed, float currentPower, float neededPower, int balance) = 0;
  virtual void RentNotice() = 0;
  virtual void AnnounceBike(int bike) = 0;  // the unlock popup for this bike
  virtual void ReturnHint() = 0;

 protected:
  ~RaceScreens() = default;
};

}  // namespace kestrio
