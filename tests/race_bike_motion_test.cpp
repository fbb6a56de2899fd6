// The bike's speed model, gears and borders, run frame by frame at 1/60 s.
#include <gtest/gtest.h>

#include "presentation/AudioManager.h"
#include "support/RaceFixture.h"

namespace kestrio {
namespace {

using test::RaceFixture;

// A three-gear bike whose figures make the rates easy to read.
void TestBike(BikeData& b) {
  b.speed = 150;
  b.brake = 60;  // 30 km/h per second
  b.width = 1.5f;
  b.gearData = {{0, 60, 0.05f}, {55, 100, 0.1f}, {95, 200, 0.2f}};
}

class BikeMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    TestBike(race.bikeRecord(0));
    race.missionRecord(0).targetDistance = 100;  // far enough never to finish here
    race.missionRecord(0).timeCounter = 1000;
    race.ux().accrt = true;
    race.StartRace(0);
  }
  RaceFixture race;
};

TEST_F(BikeMotion, AcceleratesAtTheGearRateThenTakesTheNextGearsRate) {
  race.input().OnAccelerationPressed();
  const float start = race.Kmh();
  race.Frames(60);
  EXPECT_NEAR(race.Kmh() - start, 20.0f, 0.01f);  // 1 / 0.05 km/h per second
  EXPECT_EQ(race.bike().curGear, 0);

  while (race.bike().curGear == 0) race.Frame();
  EXPECT_GT(race.Kmh(), 60.0f);
  const float shifted = race.Kmh();
  race.Frames(60);
  EXPECT_NEAR(race.Kmh() - shifted, 10.0f, 0.01f);  // 1 / 0.1 km/h per second
  EXPECT_EQ(race.bike().curGear, 1);
}

TEST_F(BikeMotion, CoastingLosesOneKmhPerStepAndNeverDropsBelowTwenty) {
  race.SetKmh(100);
  race.bike().curGear = 1;
  race.bike().accelerationTimer = 0.5f;  // the accelerator was held for a while
  race.Frame();
  EXPECT_NEAR(race.Kmh(), 99.0f, 1e-3f);  // the first step comes at once
  race.Frames(20);                         // 20 frames = 0.333 s: not yet past 0.34 s
  EXPECT_NEAR(race.Kmh(), 99.0f, 1e-3f);
  race.Frame();  // 21 frames = 0.35 s
  EXPECT_NEAR(race.Kmh(), 98.0f, 1e-3f);

  race.Seconds(40);
  EXPECT_FLOAT_EQ(race.Kmh(), 20.0f);
}

TEST_F(BikeMotion, BrakingTakesThirtyKmhPerSecondDownToTwenty) {
  race.SetKmh(150);
  race.bike().curGear = 2;
  race.input().OnBrakePressed();
  race.Frames(60);
  EXPECT_NEAR(race.Kmh(), 120.0f, 0.01f);
  race.Seconds(5);
  EXPECT_FLOAT_EQ(race.Kmh(), 20.0f);
  // At the lowest speed the accelerator works although the brake is held.
  race.input().OnAccelerationPressed();
  race.Frame();
  EXPECT_GT(race.Kmh(), 20.0f);
}

TEST(BikeBorders, TheRightBorderScrapesAtNinetyAndCrashesAboveAHundred) {
  struct Case {
    float kmh;
    bool crashes;
  };
  for (const Case c : {Case{90, false}, Case{101, true}}) {
    SCOPED_TRACE(c.kmh);
    RaceFixture r;
    TestBike(r.bikeRecord(0));
    r.ux().accrt = true;
    r.StartRace(0);
    BikeController& bike = r.bike();
    const float limit = bike.rightBorder - bike.halfWidth * 0.5f;
    r.input().OnRightButtonPressed();  // pushing into the rail
    r.Place(limit + 0.2f, 100);
    r.SetKmh(c.kmh);
    bike.curGear = 1;
    r.Frame();
    EXPECT_EQ(bike.isCrashed, c.crashes);
    if (c.crashes) {
      EXPECT_EQ(bike.crash, 1);
      EXPECT_FALSE(bike.model->activeSelf());
    } else {
      EXPECT_NEAR(bike.transform().position().x, limit, 0.01f);  // on the line, plus this frame's tiny drift
      EXPECT_LT(r.Kmh(), c.kmh - 0.4f);                             // the rail brakes the bike
      EXPECT_TRUE(AudioManager::Instance()->RailingPlaying());
      EXPECT_FLOAT_EQ(AudioManager::Instance()->RailingPan(), 0.7f);
    }
  }
}

TEST_F(BikeMotion, ASpeedExactlyOnTheGearsTopDoesNotShiftUp) {
  BikeController& bike = race.bike();
  bike.curGear = 0;
  bike.curSpeed = 60 / bike.msToKmhFactor;
  bike.accelerationTimer = 0;
  race.Frame();
  EXPECT_EQ(bike.curSpeed, 60 / bike.msToKmhFactor);
  EXPECT_EQ(bike.curGear, 0);
  bike.curSpeed = 61 / bike.msToKmhFactor;
  race.Frame();
  EXPECT_EQ(bike.curGear, 1);
}

TEST_F(BikeMotion, TheTopGearIsCappedAtTheBikesSpeed) {
  // The catalogue says 200 for the last gear; the bike's own speed wins and is written to the record.
  EXPECT_FLOAT_EQ(race.bikeRecord(0).gearData.back().maxSpeed, 150.0f);
  EXPECT_EQ(race.bike().lastGear, 2);
  race.input().OnAccelerationPressed();
  race.Seconds(60);
  EXPECT_FLOAT_EQ(race.Kmh(), 150.0f);
  EXPECT_EQ(race.bike().curGear, 2);
}

TEST_F(BikeMotion, FinishedRacesRollOutAndPausedRacesStandStill) {
  race.SetKmh(100);
  race.gm().gameState = Enums::GameState::Paused;
  const float z = race.bike().transform().position().z;
  race.Frames(30);
  EXPECT_EQ(race.bike().transform().position().z, z);
  EXPECT_NEAR(race.Kmh(), 100.0f, 1e-3f);

  race.gm().gameState = Enums::GameState::Failed;
  race.input().OnAccelerationPressed();  // ignored in the roll-out
  race.Frames(60);
  EXPECT_GT(race.bike().transform().position().z, z);
  EXPECT_NEAR(race.Kmh(), 70.0f, 0.01f);
}

}  // namespace
}  // namespace kestrio
