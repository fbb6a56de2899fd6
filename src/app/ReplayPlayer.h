#pragma once
// Watching a replay: reads the file against the profile (which it never
// changes), sets the race up as it was, and before each frame hands the
// engine that frame's length and time scale, the bike its controls and the
// race screens the decisions of the race.
#include <cstdio>
#include <optional>
#include <string>

#include "data/GameData.h"
#include "data/Replay.h"
#include "sim/RaceInput.h"

namespace kestrio {

class AdsManager;
class Engine;
class HUDManager;
struct Options;

class ReplayPlayer : public RaceInputSource {
 public:
  explicit ReplayPlayer(Replay replay);

  const Replay& replay() const { return replay_; }
  RaceInput Read() const override { return current_; }

  // Sets up the next frame and gives its length; false once every recorded
  // frame has been played (the frames after it run at 1/60 s, untouched).
  bool BeginFrame(Engine& engine, float& dt);
  // After the frame has run: an answer the frame was to give and did not.
  void EndFrame();
  uint32_t frame() const { return cursor_.step(); }
  // Back to the first frame, to watch the race again from its start.
  void Rewind();
  double seconds() const { return seconds_; }  // real time of the frames played

 private:
  void Decisions(uint32_t frame);
  bool OfferOpen() const;

  Replay replay_;
  ReplayCursor cursor_;
  RaceInput current_;
  double seconds_ = 0;
  Engine* engine_ = nullptr;
  HUDManager* hud_ = nullptr;  // the race's, found once it is there
  AdsManager* ads_ = nullptr;
  const ReplayDecision* answerNow_ = nullptr;
  const ReplayDecision* popupNow_ = nullptr;  // answered once this frame has run
  bool autoClose_ = false;  // whether the service closes adverts by itself here
  bool autoCloseKnown_ = false;
};

// The replay at `path` as this profile may ride it, or the reason it may not.
ReplayRead ReadReplayFor(const std::string& path, const GameData& game);
// The command line that rides it: the race, bike, autopilot and advert fill it was ridden with.
Options ReplayOptions(const Options& given, const Replay& replay);
// The profile as the race found it, in memory only: the bike upgraded or
// not, the mission finished before or not, the level (a replay saves nothing).
void RideReplayStart(const Replay& replay, const GameData& game);

}  // namespace kestrio
