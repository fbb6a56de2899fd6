/*
 * Logs a race as it is ridden and turns the log into a stored replay. Begin clears the log and
 * notes the figures to beat, Read passes the controls on and remembers them, and AddFrame logs
 * them with the frame's times once the frame is done. RaceEnded closes the log, builds the summary
 * and hands the replay to the store.
 */
#include "flow/RaceRecorder.h"

#include "data/BaseManager.h"
#include "data/UX.h"
#include "data/MissionManager.h"
#include "data/ReplayStore.h"
#include "data/Rivals.h"
#include "platform/KeyValueStore.h"
#include "flow/GameManager.h"
#include "flow/RaceSummary.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "sim/BikeController.h"
#include "sim/RaceState.h"

namespace kestrio {

namespace {
// One list of bit and flag pairs serves both directions, so packing and unpacking cannot disagree.
// ux is auto because packing passes it const.
template <class F>
void EachHint(F&& f, auto& ux) {
  f(kHintFirstRace, ux.nxt);
  f(kHintEndless, ux.end);
  f(kHintSteering, ux.accrt);
  f(kHintUpgrade, ux.rtn);
  f(kHintFreeUpgrade, ux.upgd);
  f(kHintTutorial, ux.tut);
  f(kHintPastFive, ux.lv_5);
  f(kHintNearMiss, ux.miss);
  f(kHintCombo, ux.combo);
}
}  // namespace

uint16_t ReplayHintsOf(const UX& ux) {
  uint16_t bits = 0;
  EachHint([&bits](uint16_t bit, bool on) { if (on) bits |= bit; }, ux);
  return bits;
}

void ApplyReplayHints(uint16_t hints, UX& ux) {
  // Each flag is assigned, so a clear bit also turns its flag off.
  EachHint([hints](uint16_t bit, bool& on) { on = (hints & bit) != 0; }, ux);
}

void RaceRecorder::Begin(const Replay& start, const BaseManager* base) {
  last_ = start;
  rec_ = ReplayRecorder{};
  rec_.Reserve(kReservedFrames);
  recording_ = true;
  seconds_ = 0;
  nextPose_ = 0;
  rewardAtStart_ = base ? base->stats.reward : 0;
  highscoreAtStart_ = base ? base->stats.highscore : 0;
  // Stays -1 without a stored finish, and then any completed mission run counts as the best.
  bestTimeAtStart_ = -1;
  if (KeyValueStore* store = engine().store(); store && start.mode == ReplayMode::Mission)
    for (const MissionRecord& r : Rivals::LoadRecords(*store).missions)
      if (r.mission == start.mission && r.bestTime > 0) bestTimeAtStart_ = r.bestTime;
}

RaceInput RaceRecorder::Read() const {
  // Kept for AddFrame, which runs later in the frame. If nothing reads the controls in a frame,
  // the previous ones are logged again.
  read_ = source ? source->Read() : RaceInput{};
  return read_;
}

void RaceRecorder::Decide(ReplayDecisionKind kind, bool value) {
  if (recording_) rec_.Decide(kind, value ? 1 : 0);
}

void RaceRecorder::AddFrame() {
  const TimeState& t = engine().time();
  rec_.Add({read_.steer, read_.throttle, read_.brake}, t.unscaledDeltaTime, t.frameTimeScale);
  seconds_ += t.unscaledDeltaTime;
  const RaceState* race = RaceState::Current();
  const BikeController* bike = race ? race->bikeController : nullptr;
  // Frames are logged in any race state, poses only while it runs, so seconds_ also counts paused
  // time.
  if (!race || !bike || race->gameState != Enums::GameState::Running) return;
  // Pose 0 is the first running frame; then one each time the race clock
  // passes a step. The ghost rides by the same clock, so the two cannot drift.
  while (race->raceSeconds + 1e-9 >= static_cast<double>(nextPose_) * kReplayPoseSeconds) {
    // A long frame that passes several steps stores the same position several times, which keeps
    // pose n at step n of the race clock.
    rec_.AddPose({bike->trans ? bike->trans->position().x : 0.0f, static_cast<float>(bike->RoadZ())});
    ++nextPose_;
  }
}

void RaceRecorder::OnAfterFrame() {
  if (recording_) AddFrame();
}

void RaceRecorder::RaceEnded(const GameManager& game, bool completed) {
  if (!recording_) return;
  // Cleared first, so this frame's OnAfterFrame does not log it a second time and a repeated call
  // returns early.
  recording_ = false;
  AddFrame();  // the frame the race ended in
  rec_.Finish(last_);

  const BikeController* bike = game.bikeController;
  const MissionManager* missions = game.missionManager;
  const bool endless = missions && missions->_isEndless;
  RaceSummary s;
  s.outcome = completed ? "Completed" : "Failed";
  // Missions count from 1 here; 0 means Endless or no mission manager.
  s.mission = endless || !missions ? 0 : missions->curMission + 1;
  s.type = endless ? Enums::MissionType::Endless : (game.missionData ? game.missionData->type : Enums::MissionType::Ride);
  s.distanceKm = bike ? bike->maxDist / 1000.0 : 0;
  s.seconds = seconds_;
  if (bike) {
    s.topSpeedKmh = bike->highspeed;
    s.nearMisses = bike->overtakeCount;
    s.bestCombo = bike->bestCombo;
    s.crashes = bike->crash;
    s.score = RoundToInt(bike->highscore);
    s.coinsCollected = bike->collectable;
  }
  if (const BaseManager* base = game.baseManager) {
    // The change in balance since Begin, so it covers whatever was paid before this call.
    s.coinsPaid = base->stats.reward - rewardAtStart_;
    s.level = base->stats.level;
  }
  s.runSeconds = seconds_;
  last_.summary = WithoutRunSeconds(FormatRaceSummary(s));

  bool best = false;
  // Judged against the figures taken in Begin, so a record saved meanwhile does not matter. Ties
  // do not count: with a best of 60 s, 59.5 s wins and another 60 s does not.
  if (last_.mode == ReplayMode::Mission) best = completed && bike && (bestTimeAtStart_ < 0 || bike->statTime < bestTimeAtStart_);
  else if (last_.mode == ReplayMode::Endless) best = s.score > highscoreAtStart_;
  if (dataDir.empty()) return;
  keepError_.clear();
  // A failed write is only logged and left in keepError_; the race's end goes on.
  if (!ReplayStore(dataDir).Keep(last_, best, &keepError_)) log::Warn("the race's replay was not kept: " + keepError_);
}

}  // namespace kestrio
