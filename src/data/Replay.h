#pragma once
// A recorded race: what it was (seed, bike, mission or mode), the input
// value of every step of the race (each read of its controls) and the few
// decisions taken outside the controls (a continue offer answered). The same build, seed and inputs ride
// the same race, so this is all a replay or a ghost needs. The byte layout is
// written down in docs/replay-format.md; keep the two together.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/CivilDate.h"

namespace kestrio {

// The layout of the file. A reader refuses files of a higher version.
constexpr uint16_t kReplayFormatVersion = 1;
// The race rules' version: raise it with any change that makes the same
// inputs ride differently (handling, traffic, scoring, the step length), so
// older recordings are refused instead of riding into a wall.
constexpr uint16_t kReplayRulesVersion = 1;
// Anything larger is not one of ours (a day of riding is far less).
constexpr std::size_t kReplayMaxBytes = 16u << 20;

enum class ReplayMode : uint8_t { Mission = 0, Endless = 1, Daily = 2 };

// One step's input: the steering value as the race used it (bit for
// bit, so replays are exact) and the two pedals.
struct ReplayInput {
  float steer = 0;
  bool throttle = false;
  bool brake = false;
};

enum class ReplayDecisionKind : uint8_t {
  Continue = 1,  // the continue offer: value 1 accepted, 0 declined
  Advert = 2,    // the rewarded advert after an accepted offer: value 1 paid, 0 failed
};

// Where the bike was on the road, sampled every kReplayPoseSeconds of the
// race clock: enough for a ghost to ride along without re-riding the race.
constexpr float kReplayPoseSeconds = 0.1f;
struct ReplayPose {
  float x = 0;  // across the road, metres
  float z = 0;  // along the road, metres

  bool operator==(const ReplayPose&) const = default;
};

struct ReplayDecision {
  uint32_t step = 0;  // the step before which it was taken
  ReplayDecisionKind kind = ReplayDecisionKind::Continue;
  uint8_t value = 0;

  bool operator==(const ReplayDecision&) const = default;
};

struct Replay {
  uint16_t rulesVersion = kReplayRulesVersion;
  uint64_t seed = 0;
  int bike = 0;            // 0-based garage index
  bool upgraded = false;
  ReplayMode mode = ReplayMode::Mission;
  int mission = 0;         // 0-based career index (Mission mode)
  CivilDate day;           // the daily road's date (Daily mode)
  uint32_t steps = 0;      // steps recorded
  std::vector<ReplayDecision> decisions;  // in step order
  std::vector<uint8_t> input;             // the steps' inputs, run-length coded
  std::vector<ReplayPose> poses;          // the bike's track (not yet in the file)
  std::string summary;     // the summary line the race printed (may be empty)
};

// Why a file was refused.
enum class ReplayProblem { None, Unreadable, Truncated, Foreign, Newer, Damaged, OtherRules, UnknownMission, Locked, UnknownBike };

// What the reader may check against the profile without changing it.
struct ReplayProfile {
  int missionCount = -1;                  // -1: not checked
  std::vector<bool> missionOpen;          // by career index: unlocked or completed
  int bikeCount = -1;                     // -1: not checked
};

struct ReplayRead {
  std::optional<Replay> replay;
  ReplayProblem problem = ReplayProblem::None;
  std::string message;  // for the player; empty when read
};

std::vector<uint8_t> EncodeReplay(const Replay& replay);
// Never throws and never trusts a length it has not checked against the bytes.
ReplayRead DecodeReplay(std::span<const uint8_t> bytes, const ReplayProfile& profile = {});

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

// Records a race step by step. Reserve() before the race so that adding a
// step does not allocate; a step equal to the one before only lengthens its run.
class ReplayRecorder {
 public:
  // Room for `steps` steps of changing input and `decisions` decisions (two
  // per continue offer: the answer and the advert); past them, adding may allocate.
  void Reserve(uint32_t steps, uint32_t decisions = 64);
  void Add(const ReplayInput& in);
  void Decide(ReplayDecisionKind kind, uint8_t value);  // before the next Add
  uint32_t steps() const { return steps_; }
  // Moves the recording into `replay` (its header fields are the caller's);
  // the recorder is empty afterwards.
  void Finish(Replay& replay);

 private:
  void Flush();
  std::vector<uint8_t> input_;
  std::vector<ReplayDecision> decisions_;
  ReplayInput run_;
  uint32_t runLength_ = 0;
  uint32_t lastSteerBits_ = 0;  // the steer of the last run written
  uint32_t steps_ = 0;
};

// Plays a decoded replay's inputs back in step order; allocates nothing.
class ReplayCursor {
 public:
  explicit ReplayCursor(const Replay& replay) : replay_(&replay) {}
  // The next step's input; false once every recorded step has been given.
  bool Next(ReplayInput& out);
  uint32_t step() const { return step_; }
  // The decision of `kind` taken before step `step`, if any.
  std::optional<uint8_t> DecisionAt(uint32_t step, ReplayDecisionKind kind) const;

 private:
  const Replay* replay_;
  std::size_t at_ = 0;
  uint32_t left_ = 0;
  uint32_t step_ = 0;
  ReplayInput current_;
};

}  // namespace kestrio
