// The ghost: where it is on its track at a given clock, that it keeps the
// race's clock, and that it leaves the race exactly as it would have been.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "data/ReplayStore.h"
#include "app/HeadlessRace.h"
#include "flow/GameManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "presentation/GhostBike.h"
#include "scenes/GhostContent.h"
#include "sim/AIManager.h"
#include "sim/Autopilot.h"
#include "sim/BikeController.h"
#include "sim/GhostRider.h"
#include "sim/RaceState.h"
#include "support/GameStart.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

constexpr double kStep = kReplayPoseSeconds;

// A track sampled from a function of the clock, the way a race records one.
template <class F>
std::vector<ReplayPose> Sampled(double seconds, F at) {
  std::vector<ReplayPose> poses;
  const auto last = static_cast<int>(std::lround(seconds / kStep));
  for (int i = 0; i <= last; ++i) poses.push_back(at(i * kStep));
  return poses;
}

TEST(GhostTrack, PositionsBlendBetweenSamplesAndStopAtTheLast) {
  const GhostTrack track({{0, 0}, {1, 10}, {3, 20}, {3, 30}});
  struct Case {
    double clock;
    float x;
    double z;
    bool ended;
  };
  const Case cases[] = {
      {-1.0, 0, 0, false},   // before the start: at the start
      {0.0, 0, 0, false},    {0.05, 0.5f, 5, false},  {0.1, 1, 10, false},
      {0.15, 2, 15, false},  {0.275, 3, 27.5, false}, // the last stretch, straight on
      {0.31, 3, 30, true},   {50.0, 3, 30, true},     // the best run ended there: it stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    const GhostPose p = track.At(c.clock);
    EXPECT_NEAR(p.x, c.x, 1e-4);
    EXPECT_NEAR(p.z, c.z, 1e-4);
    EXPECT_EQ(p.ended, c.ended);
  }
  EXPECT_NEAR(track.duration(), 0.3, 1e-6);
  // Standing at its end it is upright and straight.
  EXPECT_EQ(track.At(50).roll, 0);
  EXPECT_EQ(track.At(50).heading, 0);

  // No track: nowhere to go, and one sample: it stands there.
  EXPECT_TRUE(GhostTrack().At(3).z == 0);
  const GhostPose one = GhostTrack({{2, 7}}).At(3);
  EXPECT_EQ(one.x, 2);
  EXPECT_EQ(one.z, 7);
  EXPECT_TRUE(one.ended);
}

TEST(GhostTrack, LeansAndHeadsTheWayTheTrackDrifts) {
  // 40 m/s down the road, drifting 2 m/s to one side or none.
  struct Case {
    float drift;
    float roll;   // the player's bike rolls 0.4 degrees per degree of lean, drifting 0.8 m/s per degree
    float steer;  // 2.5 degrees of lean at 40 m/s is a fifth of full steer
  };
  for (const Case c : {Case{2, -1.0f, 0.2f}, Case{-2, 1.0f, -0.2f}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.drift);
    const GhostTrack track(Sampled(5, [&](double t) { return ReplayPose{static_cast<float>(c.drift * t), static_cast<float>(40 * t)}; }));
    const GhostPose p = track.At(2.33);
    EXPECT_NEAR(p.roll, c.roll, 1e-3);
    EXPECT_NEAR(p.heading, std::atan2(c.drift, 40.0f) * kRad2Deg, 1e-3);
    EXPECT_NEAR(p.steer, c.steer, 1e-4);
  }
  // A bike standing after a crash faces down the road.
  const GhostTrack standing({{1, 100}, {1.2f, 100}, {1.4f, 100}, {1.6f, 100}});
  EXPECT_EQ(standing.At(0.15).heading, 0);
}

TEST(GhostTrack, TheLeanTurnsSmoothlyWhenTheDriftChanges) {
  // Straight for a second, then 4 m/s to the right: the roll goes from 0 to
  // -2 degrees. Read frame by frame it must ease across, not jump at a sample.
  const GhostTrack track(Sampled(3, [](double t) {
    return ReplayPose{static_cast<float>(t < 1 ? 0 : 4 * (t - 1)), static_cast<float>(40 * t)};
  }));
  float before = track.At(0).roll, biggest = 0;
  for (int frame = 1; frame < 2 * 60; ++frame) {
    const float roll = track.At(frame / 60.0).roll;
    biggest = std::max(biggest, std::fabs(roll - before));
    before = roll;
  }
  EXPECT_NEAR(track.At(2).roll, -2.0f, 1e-3);
  EXPECT_LT(biggest, 0.4f) << "the roll stepped instead of turning";
}

TEST(GhostBike, FadesOutBehindThePlayerBeforeTheChaseCamera) {
  EXPECT_EQ(GhostBike::Fade(-30), 1) << "ahead: fully there";
  EXPECT_EQ(GhostBike::Fade(0), 1) << "alongside";
  EXPECT_GT(GhostBike::Fade(2), 0.5f);
  EXPECT_EQ(GhostBike::Fade(5.5f), 0) << "gone before the camera, 6 m behind the bike";
}

// One headless Endless race with the autopilot; a ghost added when asked.
struct GhostRace {
  explicit GhostRace(const std::vector<ReplayPose>* ghostTrack, float mistakes = 0) {
    log::SetStderr(false);
    store = KeyValueStore::Open(":memory:");
    EngineConfig config;
    config.seed = 11;
    engine = std::make_unique<Engine>(config);
    engine->SetStore(store.get());
    Options opts;
    opts.endless = true;
    opts.autopilot = true;
    opts.continueAnswer = ContinueAnswer::Accept;
    EXPECT_EQ(StartHeadlessRace(opts, *engine), 0);
    if (Autopilot* pilot = engine->FindComponent<Autopilot>()) pilot->mistakeChance = mistakes;
    if (ghostTrack) {
      Replay run;
      run.mode = ReplayMode::Endless;
      run.poses = *ghostTrack;
      ghost = &AddGhost(*engine, run, false);
    }
  }
  ~GhostRace() { engine->Quit(); }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine->Step(1.0f / 60);
  }
  GameManager& gm() { return *GameManager::Instance(); }
  BikeController& bike() { return *gm().bikeController; }

  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<Engine> engine;
  GhostRider* ghost = nullptr;
};

TEST(GhostRider, RidesItsTrackByTheRaceClockAndWaitsWhileTheRaceIsPaused) {
  const auto track = Sampled(8, [](double t) { return ReplayPose{-1.5625f, static_cast<float>(30 * t)}; });
  GhostRace race(&track);
  ASSERT_NE(race.ghost, nullptr);
  const RaceState& state = race.gm();
  // The clock reads 0 in the first running frame and gains each one after.
  double clock = state.raceSeconds;
  bool started = false;
  for (int i = 0; i < 4 * 60; ++i) {
    race.Run(1.0 / 60);
    if (state.gameState == Enums::GameState::Running) {
      if (started) clock += 1.0 / 60;
      started = true;
    }
    ASSERT_NEAR(race.ghost->RoadZ(), 30 * state.raceSeconds, 1e-3) << "frame " << i;
  }
  EXPECT_NEAR(state.raceSeconds, clock, 1e-4);
  EXPECT_GT(state.raceSeconds, 3.9);

  // Paused: the clock and the ghost stand.
  const double pausedAt = race.ghost->RoadZ();
  race.gm().screens->PauseGame(true);
  race.Run(2);
  EXPECT_EQ(race.ghost->RoadZ(), pausedAt);
  race.gm().screens->PauseGame(false);
  race.Run(10);
  // Past its end: where the best run stopped.
  EXPECT_TRUE(race.ghost->pose().ended);
  EXPECT_NEAR(race.ghost->RoadZ(), 240, 1e-3);
  EXPECT_NEAR(race.ghost->pose().x, -1.5625f, 1e-5);
}

TEST(GhostRider, TakesNoPartInTheRace) {
  // A ghost weaving through every lane at riding speed, over a race with
  // crashes and continues: everything the race counts comes out the same.
  const auto weave = Sampled(120, [](double t) {
    return ReplayPose{static_cast<float>(5.5 * std::sin(t)), static_cast<float>(38 * t)};
  });
  struct Outcome {
    double z;
    float score;
    int nearMisses, bestCombo, crashes, coins, vehicles;
    Enums::GameState state;
    bool operator==(const Outcome&) const = default;
  };
  auto ride = [&](bool withGhost) {
    GhostRace race(withGhost ? &weave : nullptr, 0.01f);
    race.Run(90);
    const BikeController& b = race.bike();
    const AIManager* traffic = race.engine->FindComponent<AIManager>();
    return Outcome{b.RoadZ(), b.highscore, b.overtakeCount, b.bestCombo, b.crash, b.collectable,
                   traffic ? traffic->curVehicles : -1, race.gm().gameState};
  };
  const Outcome alone = ride(false), ridden = ride(true);
  EXPECT_GE(alone.crashes, 1) << "the race should go through crashes to mean anything";
  EXPECT_GT(alone.z, 1000);
  EXPECT_TRUE(alone == ridden) << "z " << alone.z << " vs " << ridden.z << ", score " << alone.score << " vs "
                               << ridden.score << ", crashes " << alone.crashes << " vs " << ridden.crashes;
}

// Which file feeds the ghost, and every way there is none (each quietly: the
// race goes on). The managers are the app's own over a fresh profile.
TEST(GhostRun, ComesFromThisRacesBestFileOrNotAtAll) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  test::GameStart start(*store, test::ShippedCatalogue(3, 6));
  const GameData game = GameData::Current();
  MissionManager& missions = *game.missions;
  test::TempDir dir;
  const ReplayStore files(dir.path());
  auto finished = [&](int m, bool done) {
    missions.collection.mdata[static_cast<std::size_t>(m)].state = done ? Enums::MissionState::Completed : Enums::MissionState::Unlocked;
  };
  auto best = [](ReplayMode mode, int mission) {
    Replay r;
    r.mode = mode;
    r.mission = mission;
    r.poses = {{0, 0}, {0, 4}, {0.5f, 8}};
    return r;
  };
  auto why = [&]() {
    std::string reason;
    const bool found = FindGhostRun(dir.path(), game, &reason).has_value();
    return found ? std::string("found") : reason;
  };
  using ::testing::HasSubstr;

  missions._isEndless = false;
  missions.curMission = 1;
  finished(1, false);
  EXPECT_THAT(why(), HasSubstr("not finished"));
  finished(1, true);
  EXPECT_THAT(why(), HasSubstr("no best run"));
  // Another mission's best run filed under this one's name.
  ASSERT_TRUE(files.Write(files.MissionBestPath(1), best(ReplayMode::Mission, 2)));
  EXPECT_THAT(why(), HasSubstr("another race"));
  // A damaged file.
  {
    std::ofstream out(files.MissionBestPath(1), std::ios::binary | std::ios::trunc);
    out << "KRPL but not really";
  }
  EXPECT_THAT(why(), HasSubstr("refused"));
  // Its own best run, with its track.
  ASSERT_TRUE(files.Write(files.MissionBestPath(1), best(ReplayMode::Mission, 1)));
  EXPECT_EQ(why(), "found");
  EXPECT_EQ(FindGhostRun(dir.path(), game)->poses, best(ReplayMode::Mission, 1).poses);
  // A best run without a track has nothing to ride.
  Replay trackless = best(ReplayMode::Mission, 1);
  trackless.poses.clear();
  ASSERT_TRUE(files.Write(files.MissionBestPath(1), trackless));
  EXPECT_THAT(why(), HasSubstr("no track"));

  // Endless reads its own file; a daily ride has no ghost (another road each day).
  missions._isEndless = true;
  EXPECT_THAT(why(), HasSubstr("no best run"));
  ASSERT_TRUE(files.Write(files.EndlessBestPath(), best(ReplayMode::Mission, 0)));
  EXPECT_THAT(why(), HasSubstr("another race"));
  ASSERT_TRUE(files.Write(files.EndlessBestPath(), best(ReplayMode::Endless, 0)));
  EXPECT_EQ(why(), "found");
  missions.daily = CivilDate{2027, 1, 3};
  EXPECT_THAT(why(), HasSubstr("daily"));
  missions.daily = CivilDate{};

  // Turned off in the settings: none, whatever the files hold.
  game.settings->prefs.ghost = false;
  EXPECT_THAT(why(), HasSubstr("turned off"));
  game.settings->prefs.ghost = true;
  EXPECT_FALSE(FindGhostRun("", game).has_value()) << "no data folder, no files";
}

}  // namespace
}  // namespace kestrio
