#pragma once
// Records the race it sits in: every frame's length and time scale with the
// controls the bike read in it, the decisions the flow takes, the bike's
// track for a ghost, and, at the race's end, keeps the file in replays/
// (the last race, and the mission's or Endless's best). It stands between
// the bike and its controls, so the core never knows it is recorded.
#include <string>

#include "data/Replay.h"
#include "platform/Engine.h"
#include "sim/RaceInput.h"

namespace kestrio {

class BaseManager;
class GameManager;
struct UX;

// The first-time flags as a replay keeps them, and back.
uint16_t ReplayHintsOf(const UX& ux);
void ApplyReplayHints(uint16_t hints, UX& ux);

class RaceRecorder : public ComponentOf<RaceRecorder>, public RaceInputSource {
 public:
  // Room reserved at the start: this many frames record without allocating.
  static constexpr uint32_t kReservedFrames = 60 * 60 * 15;

  const RaceInputSource* source = nullptr;  // the controls it passes on
  std::string dataDir;                      // replays/ goes under it; empty keeps no file

  // What the race starts from, taken while its scene is built (before anything in it has run).
  void Begin(const Replay& start, const BaseManager* base);

  RaceInput Read() const override;
  void Decide(ReplayDecisionKind kind, bool value);
  // The race has ended (inside its end's batch): the file is finished and kept.
  // Its best is kept too when it is one: a mission's fastest finish, or
  // Endless's highest score (a daily ride's best stays with the daily results).
  void RaceEnded(const GameManager& game, bool completed);

  bool recording() const { return recording_; }
  const Replay& last() const { return last_; }  // the race kept at its end
  const std::string& keepError() const { return keepError_; }

  void OnAfterFrame() override;

 private:
  void AddFrame();

  ReplayRecorder rec_;
  Replay last_;
  mutable RaceInput read_;  // the last controls handed out
  bool recording_ = false;
  double seconds_ = 0;      // real time of the frames recorded
  uint32_t nextPose_ = 0;
  int rewardAtStart_ = 0;
  int highscoreAtStart_ = 0;
  float bestTimeAtStart_ = -1;  // the mission's fastest finish so far; -1 none
  std::string keepError_;
};

}  // namespace kestrio
