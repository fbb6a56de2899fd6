// Whole races ridden by the autopilot over the real road world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "services/AdsManager.h"
#include "support/GameStart.h"
#include "support/RaceFixture.h"
#include "support/TestSupport.h"
#include "sim/AIManager.h"
#include "sim/Autopilot.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;

GameLevelOptions Autopiloted(bool accept = false, float mistakes = -1) {
  GameLevelOptions o;
  o.autopilot = true;
  o.acceptContinue = accept;
  o.autopilotMistakes = mistakes;
  return o;
}

// Runs until the race is over (or the limit), then a few result seconds more.
void RideOut(RaceFixture& race, double limitSeconds) {
  // The limit is counted in frames, 60 to the second, so 300 s is 18000 frames. Running out of
  // time is not reported: the loop just ends, and the caller has to check the game state itself.
  for (int f = 0; f < limitSeconds * 60; ++f) {
    race.Frame();
    const GS s = race.gm().gameState;
    // Continue and Paused are not ends here, so a ride goes on through a continue offer and its
    // countdown.
    if (s == GS::Completed || s == GS::Failed) break;
  }
  race.Seconds(3);
}

TEST(RaceIntegration, AFreshProfileCompletesTheFirstMissionAndKeepsItsProgress) {
  // This store is declared outside the block so that it outlives the first fixture. The second
  // game starts after that fixture is gone, and the Instance() calls below then read the new
  // game's managers.
  auto store = KeyValueStore::Open(":memory:");
  {
    RaceFixture race(3, 6, 5);
    race.StartRace(0, false, Autopiloted());
    EXPECT_FALSE(race.ux().accrt);
    RideOut(race, 300);
    // RideOut also returns when its limit passes, so this stops the test before the saves of an
    // unfinished race are copied and judged.
    ASSERT_EQ(race.gm().gameState, GS::Completed);
    EXPECT_TRUE(race.ux().accrt);  // the first race unlocked steering on the way
    EXPECT_GT(race.bike().overtakeCount + race.bike().crash, 0);  // it met the traffic
    // Copy what was saved into a second store and start the game over it.
    for (const char* key : {"save", "mission", "bike", "ux"}) store->SetString(key, *race.store().GetString(key));
  }
  test::GameStart again(*store, test::ShippedCatalogue(3, 6));
  EXPECT_EQ(BaseManager::Instance()->stats.level, 1);
  EXPECT_EQ(BaseManager::Instance()->stats.count, 1);
  const MissionManager& missions = *MissionManager::Instance();
  EXPECT_EQ(missions.collection.mdata[0].state, Enums::MissionState::Completed);
  EXPECT_EQ(missions.collection.mdata[1].state, Enums::MissionState::Unlocked);
  EXPECT_EQ(missions.collection.mdata[2].state, Enums::MissionState::Locked);
  // Missions are indexed from 0: after mission 0 is completed, 1 is the second mission, the one
  // just unlocked.
  EXPECT_EQ(missions.lastMission, 1);
}

TEST(RaceIntegration, EveryEndlessCrashOpensTheContinueOffer) {
  RaceFixture race(3, 6, 3);
  race.ux().accrt = true;
  race.StartRace(0, true, Autopiloted(true, 0.02f));
  EXPECT_FALSE(AIManager::Instance()->vehicles.empty());
  for (int f = 0; f < 240 * 60 && race.bike().crash < 3; ++f) race.Frame();
  const AdServiceSettings advert = LoadAdServiceSettings();
  race.Seconds(8 + advert.loadSeconds + advert.rewardedSeconds);  // the last crash's routine, offer, advert and countdown
  BikeController& bike = race.bike();
  ASSERT_GE(bike.crash, 3);
  EXPECT_EQ(race.hud().pause.continueCalls, bike.crash);
  EXPECT_EQ(AdsManager::Instance()->rewardedShows, bike.crash);
  EXPECT_EQ(race.gm().gameState, GS::Running);
  EXPECT_FALSE(bike.isCrashed);
  EXPECT_GT(bike.collectable, 0);
}

TEST(RaceIntegration, ACareerClockThatRunsOutTwiceFailsTheSecondTime) {
  RaceFixture race(3, 6, 2);
  MissionData& m = race.missionRecord(0);
  m.targetDistance = 50;  // out of reach in the time
  m.timeCounter = 20;
  race.ux().accrt = true;
  race.StartRace(0, false, Autopiloted(true));
  int offers = 0;
  GS last = GS::Running;
  for (int f = 0; f < 120 * 60; ++f) {
    race.Frame();
    const GS s = race.gm().gameState;
    if (s == GS::Continue && last != GS::Continue) ++offers;
    last = s;
    if (s == GS::Failed) break;
  }
  EXPECT_EQ(race.gm().gameState, GS::Failed);
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(race.hud().pause.continueCalls, 1);
  EXPECT_TRUE(race.gm().continueUsed);
  // 20 s, the offer and countdown, then 15 s more on the clock.
  EXPECT_GT(race.bike().statTime, 34.0f);
  EXPECT_EQ(race.missionRecord(0).state, Enums::MissionState::Unlocked);
  EXPECT_EQ(race.base().stats.level, 0);
}

// What one autopiloted mission came to, for comparing two rides.
struct Ride {
  GS state;
  double z;
  int crashes, nearMisses;
  float steerSeen;  // the largest steering the bike read
  bool operator==(const Ride&) const = default;
};

Ride RideWithThePlayersControls(bool pressThem) {
  RaceFixture race(3, 6, 4);
  race.ux().accrt = true;
  race.StartRace(0, false, Autopiloted(true));
  const Autopilot* pilot = race.gm().gameObject().GetComponent<Autopilot>();
  if (!pilot) {
    ADD_FAILURE() << "no autopilot in the race";
    return {};
  }
  EXPECT_EQ(race.gm().controls, static_cast<const RaceInputSource*>(pilot));
  Ride r{};
  for (int f = 0; f < 300 * 60; ++f) {
    if (pressThem) {  // a player leaning on the brake and left while the autopilot rides
      race.input().OnBrakePressed();
      race.input().OnLeftButtonPressed();
    }
    race.Frame();
    r.steerSeen = std::max(r.steerSeen, std::fabs(pilot->Read().steer));
    if (race.gm().gameState == GS::Completed || race.gm().gameState == GS::Failed) break;
  }
  r.state = race.gm().gameState;
  r.z = race.bike().RoadZ();
  r.crashes = race.bike().crash;
  r.nearMisses = race.bike().overtakeCount;
  return r;
}

TEST(RaceIntegration, TheAutopilotRidesByItsOwnControlsNotThePlayers) {
  const Ride alone = RideWithThePlayersControls(false);
  EXPECT_EQ(alone.state, GS::Completed);
  EXPECT_GT(alone.steerSeen, 0.5f);  // it steered through the traffic, eased as a player's buttons are
  EXPECT_EQ(RideWithThePlayersControls(true), alone);
}

TEST(RaceIntegration, TheHeadlessCommandRepeatsItselfForTheSameSeed) {
  // Two separate data directories, so the second run cannot start from progress the first one
  // saved. Sharing one would make the outputs differ for a reason other than the seed.
  test::TempDir a, b;
  const std::string args = " --headless --endless --autopilot --seed 17 --seconds 90 --continue=accept --trace";
  std::string first, second;
  ASSERT_EQ(test::RunCommand(std::string(KESTRIO_BINARY) + args + " --data-dir " + a.path() + " 2>/dev/null", &first), 0);
  ASSERT_EQ(test::RunCommand(std::string(KESTRIO_BINARY) + args + " --data-dir " + b.path() + " 2>/dev/null", &second), 0);
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("{\"t\":90,"), std::string::npos);
  EXPECT_NE(first.find("\"outcome\":\"Running\",\"mission\":0,\"type\":\"Endless\""), std::string::npos);

  std::string bad;
  // Here stderr is folded into the captured text, so the message is found whichever stream it was
  // written to. Mission 99 does not exist, while mission 5 does but is still locked in a directory
  // that has seen just an endless ride; both exit with 2.
  EXPECT_EQ(test::RunCommand(std::string(KESTRIO_BINARY) + " --headless --race 99 --data-dir " + a.path() + " 2>&1", &bad), 2);
  EXPECT_NE(bad.find("no mission 99"), std::string::npos);
  EXPECT_EQ(test::RunCommand(std::string(KESTRIO_BINARY) + " --headless --race 5 --data-dir " + b.path() + " 2>&1", &bad), 2);
  EXPECT_NE(bad.find("locked"), std::string::npos);
}

}  // namespace
}  // namespace kestrio
