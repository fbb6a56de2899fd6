#pragma once
// The race the core runs in: its state, its records and controls, what the
// bike shows each frame, and the race's events. Whatever runs the race from
// above (the flow) is one and says so with Attach; the core reads it and ends
// the race through GameOver, and never names anything above it.
#include <cstdint>

#include "data/BikeData.h"
#include "data/Enums.h"
#include "data/MissionData.h"
#include "sim/RaceEvents.h"
#include "sim/RaceInput.h"

namespace kestrio {

class BikeController;
class InputController;

// The numbers the bike puts up each riding frame, with the frame each group
// was last written in (a group the bike skipped keeps its old frame).
struct RaceView {
  int speedKmh = 0;            // rounded
  float distanceKm = 0;        // along the road, 2 decimals
  float distanceLeft = 0;      // metres to the goal (distance missions)
  float distanceLeftKm = 0;
  float distanceLeftFill = 0;  // 1 at the start, 0 at the goal
  int clock = 0;               // seconds left, rounded
  float clockFill = 0;         // 1 when full
  uint64_t speedFrame = 0, distanceFrame = 0, distanceLeftFrame = 0, clockFrame = 0;
};

class RaceState {
 public:
  static RaceState* Current() { return current_; }

  Enums::GameState gameState = Enums::GameState::Paused;
  float sensitivity = 0.5f;
  float msToKmhFactor = 2.6f;
  // A setting of the race scene: this desktop build's scene sets Button (no accelerometer).
  Enums::SteeringType steering = Enums::SteeringType::Tilt;
  BikeData* bikeData = nullptr;
  MissionData* missionData = nullptr;
  BikeController* bikeController = nullptr;
  InputController* inputController = nullptr;
  // What the bike rides by when it is not the input controller itself (the
  // autopilot, a recording passing the controls on, or a replay playing them back).
  const RaceInputSource* raceInput = nullptr;
  // Who makes the controls when it is not the player's controller (the
  // autopilot, or a replay played back): what the bike rides by, but never
  // a recording in between.
  const RaceInputSource* controls = nullptr;
  RaceView view;
  RaceEvents events;
  // The race's clock: scaled seconds spent Running since the first running
  // frame (0 in that frame), this frame included once the bike has moved.
  // Pauses, continue offers and the roll-out after the end stop it. A best
  // run's track is sampled by it and the ghost rides by it.
  double raceSeconds = 0;
  // Counts the races of the run: a new race can sit where the last one was freed.
  uint64_t raceNumber = 0;

  virtual void GameOver(Enums::GameState state) = 0;
  // The continue offer was answered (for the race's recording).
  virtual void ContinueAnswered(bool /*accepted*/) {}
  // The player answered the no-internet popup: its fail button, or closed it.
  virtual void PopupAnswered(bool /*failed*/) {}

 protected:
  void Attach() {
    raceNumber = ++races_;
    current_ = this;
  }
  void Detach() {
    if (current_ == this) current_ = nullptr;
  }
  ~RaceState() = default;

 private:
  static inline RaceState* current_ = nullptr;
  static inline uint64_t races_ = 0;
};

// A listener's hold on the race that is current when it starts listening. A
// race that has ended (its flow gone) is not touched again.
class RaceSubscription {
 public:
  void Listen(RaceListener* listener) {
    race_ = RaceState::Current();
    if (race_) race_->events.Listen(listener);
  }
  void Release(const RaceListener* listener) {
    if (race_ && RaceState::Current() == race_) race_->events.Unlisten(listener);
    race_ = nullptr;
  }

 private:
  RaceState* race_ = nullptr;
};

}  // namespace kestrio
