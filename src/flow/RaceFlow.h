#pragma once
// What is up over a race: the pause menu, the resume countdown, the continue
// offer, the race popups and how far the result has come. The flow keeps it
// here, not in which panels happen to be visible: the screens set it as they
// open and close their panels, and the flow, the back key and the pause keys
// ask it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrio {

enum class RacePanel : uint8_t { PauseMenu, Offer, NoInternet, Unlock, Reward, Power };

// How far the result has come: sliding in (its buttons wait), ready, or the
// final mission's panel instead of it.
enum class ResultStage : uint8_t { None, Arriving, Ready, Final };

// The no-internet popup's one way out: fail the race, or only close it.
enum class NoInternetOffer : uint8_t { None, Fail, Close };

class RaceFlow {
 public:
  static constexpr std::size_t kPanels = 6;

  bool Up(RacePanel p) const { return up_[static_cast<std::size_t>(p)]; }
  void Set(RacePanel p, bool up) { up_[static_cast<std::size_t>(p)] = up; }

  // The popup the back key closes, topmost first, or false when none is up
  // (the pause menu is not a popup: the back key resumes from it).
  bool BackKeyCloses(RacePanel& popup) const;

  bool countdown = false;  // counting back into the race
  ResultStage result = ResultStage::None;
  NoInternetOffer noInternet = NoInternetOffer::None;

 private:
  std::array<bool, kPanels> up_{};
};

}  // namespace kestrio
