// The race clock, the mission goals, overtakes and combos, and the crash.
#include <gtest/gtest.h>

#include "hud/HUDManager.h"
#include "presentation/AudioManager.h"
#include "presentation/FollowCamera.h"
#include "support/RaceFixture.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;
using MT = Enums::MissionType;

// Starts a career race on mission 0 rewritten as `m`, with the clock running.
void StartMission(RaceFixture& race, const MissionData& m) {
  MissionData& rec = race.missionRecord(0);
  const Enums::MissionState state = rec.state;
  rec = m;
  rec.state = state;
  race.ux().accrt = true;
  race.StartRace(0);
  race.bike().startTimer = true;
}

MissionData Ride(float km, float seconds) {
  MissionData m;
  m.type = MT::Ride;
  m.targetDistance = km;
  m.timeCounter = seconds;
  return m;
}

TEST(BikeScoring, ARideCompletesOnTheFirstFrameBeyondTheDistanceNotAtIt) {
  RaceFixture race;
  StartMission(race, Ride(2, 100));
  EXPECT_FLOAT_EQ(race.bike().targetDistance, 2000.0f);
  race.Place(0, 2000);
  race.engine().SetTimeScale(0);  // a frame without motion: the bike stays at exactly 2000
  race.Frame();
  EXPECT_EQ(race.gm().gameState, GS::Running);
  race.engine().SetTimeScale(1);
  race.Frame();
  EXPECT_EQ(race.gm().gameState, GS::Completed);
  EXPECT_FLOAT_EQ(race.bike().distanceTravelled, 2.0f);
}

TEST(BikeScoring, CheckpointsAddTheirTimeAndResetTheClocksFullMark) {
  RaceFixture race;
  MissionData m;
  m.type = MT::Checkpoint;
  m.timeCounter = 20;
  m.targetCheckpoint = {{10, 0.5f}, {5, 1.0f}};
  StartMission(race, m);
  BikeController& bike = race.bike();
  EXPECT_FLOAT_EQ(bike.targetDistance, 500.0f);

  race.Place(0, 499.9f);
  race.Frames(3);  // 20 km/h passes the mark within these frames
  EXPECT_EQ(bike.checkpoint, 1);
  EXPECT_NEAR(bike.countDownTimer, 30.0f, 0.1f);
  EXPECT_NEAR(bike.timeCounter, 30.0f, 0.05f);  // the full mark is the clock when the checkpoint was reached
  EXPECT_FLOAT_EQ(bike.targetDistance, 1500.0f);
  EXPECT_EQ(race.gm().gameState, GS::Running);

  race.Place(0, 1499.9f);
  race.Frames(3);
  EXPECT_EQ(race.gm().gameState, GS::Completed);
  EXPECT_EQ(bike.checkpoint, 1);  // held on the last one
}

TEST(BikeScoring, TheClockIsCheckedBeforeTheGoal) {
  RaceFixture race;
  StartMission(race, Ride(2, 100));
  race.Place(0, 1999.99f);
  race.bike().countDownTimer = 0.005f;  // runs out in the frame that passes the finish
  race.Frame();
  EXPECT_EQ(race.gm().gameState, GS::Continue);
  EXPECT_EQ(race.hud().pause.continueCalls, 1);
}

TEST(BikeScoring, DistanceOvertakeEndsOnItsStretch) {
  MissionData m;
  m.type = MT::DistanceOvertake;
  m.targetDistance = 1;
  m.targetOvertake = 3;

  {  // the third overtake exactly at the end of the stretch completes
    RaceFixture race;
    StartMission(race, m);
    race.Place(0, 1000);
    for (int i = 0; i < 3; ++i) race.bike().OverTaken();
    race.engine().SetTimeScale(0);
    race.Frame();
    EXPECT_EQ(race.gm().gameState, GS::Completed);
  }
  {  // one short: the stretch ends in the continue offer; a watched advert adds 250 m
    RaceFixture race;
    StartMission(race, m);
    for (int i = 0; i < 2; ++i) race.bike().OverTaken();
    race.Place(0, 999.99f);
    race.Frame();
    EXPECT_EQ(race.gm().gameState, GS::Continue);
    EXPECT_NEAR(race.hud().race.distCounter, 0.01f, 1e-3f);  // shown from where the frame began
    race.gm().RewardedLife(true);
    EXPECT_EQ(race.gm().gameState, GS::Paused);
    EXPECT_FLOAT_EQ(race.bike().targetDistance, 1250.0f);
    race.gm().gameState = GS::Running;
    race.Frame();
    EXPECT_EQ(race.gm().gameState, GS::Running);
    EXPECT_NEAR(race.hud().race.distCounter, 250.0f, 0.5f);
    EXPECT_FLOAT_EQ(race.hud().race.distRem, 0.25f);
  }
}

TEST(BikeScoring, CombosScoreOneHundredTimesTheirLengthAndLapseAfterThreeSeconds) {
  RaceFixture race;
  MissionData m;
  m.type = MT::Combo;
  m.targetCombo = 10;
  m.timeCounter = 100;
  StartMission(race, m);
  BikeController& bike = race.bike();
  for (int n = 1; n <= 3; ++n) {
    const float before = bike.highscore;
    bike.OverTaken();
    EXPECT_FLOAT_EQ(bike.highscore - before, 100.0f * n);
    EXPECT_EQ(bike.combo, n);
    EXPECT_TRUE(race.hud().race.comboObject);
    race.Seconds(2);
  }
  race.Seconds(1.5);  // 3.5 s after the third
  EXPECT_EQ(bike.combo, 0);
  EXPECT_FALSE(race.hud().race.comboObject);
  const float before = bike.highscore;
  bike.OverTaken();
  EXPECT_FLOAT_EQ(bike.highscore - before, 100.0f);
  EXPECT_EQ(bike.combo, 1);
  EXPECT_EQ(bike.overtakeCount, 4);
}

TEST(BikeScoring, TheBestComboOfTheRaceOutlivesACrashInTheSameStep) {
  RaceFixture race;
  MissionData m;
  m.type = MT::Combo;
  m.targetCombo = 10;
  m.timeCounter = 100;
  StartMission(race, m);
  BikeController& bike = race.bike();
  bike.OverTaken();
  bike.OverTaken();
  bike.StartCrash();  // before any frame could see the combo of 2
  EXPECT_EQ(bike.combo, 0);
  EXPECT_EQ(bike.bestCombo, 2);
  race.Seconds(5);
  bike.OverTaken();
  EXPECT_EQ(bike.bestCombo, 2);
}

TEST(BikeScoring, TheScoreGrowsFasterAboveTheOvertakeSpeed) {
  RaceFixture race;
  StartMission(race, Ride(50, 1000));
  BikeController& bike = race.bike();
  race.input().OnAccelerationPressed();
  bike.highscore = 0;
  race.SetKmh(60);
  race.Seconds(1);
  EXPECT_NEAR(bike.highscore, 10.0f, 0.21f);  // ten per second, whole physics steps
  race.SetKmh(150);
  bike.highscore = 0;
  bike.highspeedTime = 0;
  race.Seconds(1);
  EXPECT_NEAR(bike.highscore, 15.0f, 0.31f);
  EXPECT_NEAR(bike.highspeedTime, 1.0f, 1e-3f);
}

TEST(BikeScoring, ACareerCrashStopsTheClockAtZeroAndTheOfferFollowsTheReturn) {
  RaceFixture race;
  StartMission(race, Ride(20, 100));
  BikeController& bike = race.bike();
  bike.countDownTimer = 3;
  bike.StartCrash();
  EXPECT_TRUE(bike.isCrashed);
  EXPECT_EQ(bike.crash, 1);
  EXPECT_TRUE(race.hud().pause.crashScreen);
  EXPECT_EQ(AudioManager::Instance()->crashCount, 1);
  EXPECT_TRUE(bike.gameObject().GetComponent<FollowCamera>()->crashView);

  race.Seconds(4);
  EXPECT_FLOAT_EQ(bike.countDownTimer, 0.0f);  // ran out, held at 0 while crashed
  EXPECT_EQ(race.gm().gameState, GS::Running);
  while (bike.isCrashed) race.Frame();
  EXPECT_FALSE(race.hud().pause.crashScreen);
  EXPECT_FALSE(bike.gameObject().GetComponent<FollowCamera>()->crashView);
  EXPECT_EQ(race.gm().gameState, GS::Running);  // the frame that brought it back
  race.Frame();
  EXPECT_EQ(race.gm().gameState, GS::Continue);
  EXPECT_FLOAT_EQ(race.Kmh(), 20.0f);
}

TEST(BikeScoring, TheBikeBlinksForOnePointSixFiveSecondsAfterACareerCrash) {
  RaceFixture race;
  StartMission(race, Ride(20, 1000));
  BikeController& bike = race.bike();
  bike.StartBlinking();
  int changes = 0;
  bool shown = bike.model->activeSelf();
  double lastChange = 0;
  for (int f = 1; f <= 150; ++f) {
    race.Frame();
    if (bike.model->activeSelf() != shown) {
      shown = !shown;
      ++changes;
      lastChange = f / 60.0;
    }
  }
  EXPECT_EQ(changes, 10);  // hidden, shown, ... shown
  EXPECT_TRUE(shown);
  EXPECT_NEAR(lastChange, 1.5, 0.02);
}

}  // namespace
}  // namespace kestrio
