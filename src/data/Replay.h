#pragma once
// A recorded race: what it was (seed, bike, mission or mode, the state the
// race started from), every frame it ran (the frame's length, its time scale
// and the controls the bike read in it), the few decisions taken outside the
// controls (a continue offer answered, the advert's outcome) and the bike's
// track for a ghost. The same build, start and frames ride the same race, so
// this is all a replay or a ghost needs. The byte layout is written down in
// docs/replay-format.md; keep the two together.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/CivilDate.h"

namespace kestrio {

// The layout of the file. A reader refuses files of a higher version.
// Format 3 added the decisions the player takes on the advert and the
// no-internet popup; a format 2 file reads as one without them.
constexpr uint16_t kReplayFormatVersion = 3;
constexpr uint16_t kReplayOldestFormat = 2;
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

// One frame of the race: its real length in seconds, the time scale it ran
// at and the controls the bike read in it (the last ones read while it read none).
constexpr float kReplayFrameSeconds = 1.0f / 60.0f;
struct ReplayFrame {
  float dt = kReplayFrameSeconds;
  float scale = 1;
  ReplayInput input;
};

// The first-time hint flags that change how a race rides (the banner's stay
// starts the race clock later on a new profile), as bits of Replay::hints.
enum ReplayHint : uint16_t {
  kHintFirstRace = 1 << 0,    // a race has been started before
  kHintEndless = 1 << 1,      // Endless started before
  kHintSteering = 1 << 2,     // the steering lesson has begun
  kHintUpgrade = 1 << 3,      // the upgrade hint was shown
  kHintFreeUpgrade = 1 << 4,  // the free upgrade was taken
  kHintTutorial = 1 << 5,     // the race tutorial is over
  kHintPastFive = 1 << 6,     // a race past mission 5 started
  kHintNearMiss = 1 << 7,     // the near-miss lesson was shown
  kHintCombo = 1 << 8,        // the combo lesson was shown
};
constexpr uint16_t kReplayHintBits = 0x1FF;
enum class ReplayDecisionKind : uint8_t {
  Continue = 1,  // the continue offer: value 1 accepted, 0 declined
  Advert = 2,    // the rewarded advert after an accepted offer: value 1 paid, 0 failed
  // From format 3 on, what the player did where a race nobody watches waits
  // for itself (the replay does it in the same frame):
  AdvertClosed = 3,  // the player closed the advert (value 1), in the frame its close reached the race
  Popup = 4,         // the no-internet popup answered: value 1 its fail button, 0 closed
};

// Where the bike was on the road, sampled every kReplayPoseSeconds of the
// race clock (the scaled time of the frames in which the race was running:
// a pause, the continue offer and the countdown back stop it; pose 0 is the
// start): enough for a ghost to ride along without re-riding the race.
constexpr float kReplayPoseSeconds = 0.1f;
struct ReplayPose {
  float x = 0;  // across the road, metres
  float z = 0;  // along the road, metres

  bool operator==(const ReplayPose&) const = default;
};

struct ReplayDecision {
  uint32_t step = 0;  // the frame (0-based) in which it was taken
  ReplayDecisionKind kind = ReplayDecisionKind::Continue;
  uint8_t value = 0;

  bool operator==(const ReplayDecision&) const = default;
};

struct Replay {
  uint16_t format = kReplayFormatVersion;  // as read (a file is written back in its own format)
  uint16_t rulesVersion = kReplayRulesVersion;
  uint64_t seed = 0;
  std::array<uint64_t, 4> random{};  // the race's random generator as the race scene was built
  double physicsCarry = 0;  // the engine's unspent physics time then (seconds)
  int bike = 0;            // 0-based garage index
  bool upgraded = false;
  bool autopilot = false;  // the autopilot rode it (it draws from the race's random numbers)
  float autopilotSlips = 0;  // its chance of a slip per plan
  ReplayMode mode = ReplayMode::Mission;
  int mission = 0;         // 0-based career index (Mission mode)
  bool missionDone = false;  // the mission had been finished before (it pays less)
  int level = 0;           // the profile's level as the race started (its end may raise it)
  CivilDate day;           // the daily road's date (Daily mode)
  uint16_t hints = 0;      // ReplayHint bits as the race started
  uint8_t advertFill = 0;  // the ad service's fill: 0 fills, 1 has none, 2 fails to show
  uint32_t steps = 0;      // frames recorded
  std::vector<ReplayDecision> decisions;  // in frame order
  std::vector<uint8_t> input;             // the frames' inputs, run-length coded
  std::vector<uint8_t> times;             // the frames' lengths and time scales, run-length coded
  std::vector<ReplayPose> poses;          // the bike's track, every kReplayPoseSeconds (on a 1/32 m grid)
  std::string summary;     // the summary line the race printed (may be empty)
};

// A pose as the file keeps it: on a grid of 1/32 m, so what is read back is
// what was recorded.
ReplayPose QuantisePose(ReplayPose p);

// Why a file was refused.
enum class ReplayProblem { None, Unreadable, Truncated, Foreign, Newer, Older, Damaged, OtherRules, UnknownMission, Locked, UnknownBike };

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

// Records a race frame by frame. Reserve() before the race so that adding a
// frame does not allocate; a frame equal to the one before only lengthens its run.
class ReplayRecorder {
 public:
  // Room for `steps` frames of changing input and length, their poses and
  // `decisions` decisions (two per continue offer: the answer and the
  // advert); past them, adding may allocate.
  void Reserve(uint32_t steps, uint32_t decisions = 64);
  void Add(const ReplayInput& in, float dt = kReplayFrameSeconds, float scale = 1);
  void Add(const ReplayFrame& f) { Add(f.input, f.dt, f.scale); }
  void Decide(ReplayDecisionKind kind, uint8_t value);  // in the frame being recorded (before its Add)
  void AddPose(ReplayPose pose) { poses_.push_back(QuantisePose(pose)); }
  uint32_t steps() const { return steps_; }
  // Moves the recording into `replay` (its header fields are the caller's);
  // the recorder is empty afterwards.
  void Finish(Replay& replay);

 private:
  void Flush();
  void FlushTime();
  std::vector<uint8_t> input_;
  std::vector<uint8_t> times_;
  std::vector<ReplayDecision> decisions_;
  std::vector<ReplayPose> poses_;
  ReplayInput run_;
  uint32_t runLength_ = 0;
  uint32_t lastSteerBits_ = 0;  // the steer of the last run written
  uint32_t timeDt_ = 0, timeScale_ = 0;  // the frame length and scale of the open run (bits)
  uint32_t timeLength_ = 0;
  uint32_t lastDtBits_ = 0, lastScaleBits_ = 0x3F800000;  // those of the last run written (a scale of 1 before the first)
  uint32_t steps_ = 0;
};

// Plays a decoded replay's inputs back in step order; allocates nothing.
class ReplayCursor {
 public:
  explicit ReplayCursor(const Replay& replay);
  // The next frame (or only its input); false once every recorded frame has been given.
  bool Next(ReplayFrame& out);
  bool Next(ReplayInput& out);
  uint32_t step() const { return step_; }
  // The decision of `kind` taken before step `step`, if any.
  std::optional<uint8_t> DecisionAt(uint32_t step, ReplayDecisionKind kind) const;

 private:
  const Replay* replay_;
  std::size_t at_ = 0, timeAt_ = 0;
  uint32_t left_ = 0, timeLeft_ = 0;
  uint32_t step_ = 0;
  ReplayInput current_;
  uint32_t dtBits_ = 0, scaleBits_ = 0;
};

}  // namespace kestrio
