// The bike against a traffic vehicle: bumps, the repeated touch and the crash.
#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "support/RaceFixture.h"
#include "sim/AIVehicle.h"

namespace kestrio {
namespace {

using test::RaceFixture;

struct Car {
  AIVehicle* ai;
  TriggerVolume* volume;
};

Car AddCar(RaceFixture& race, float x, float z, float kmh, float halfLength = 2, float halfWidth = 1) {
  GameObject& o = race.engine().CreateObject("car");
  o.SetTag("AI");
  o.transform().SetPosition(Vec3(x, 0, z));
  AIVehicle& ai = o.AddComponent<AIVehicle>();
  ai.curSpeed = ai.topSpeed = kmh / ai.msToKmhFactor;
  ai.halfLength = halfLength;
  ai.halfWidth = halfWidth;
  ai.isActive = true;
  TriggerVolume& v = o.AddComponent<TriggerVolume>();
  v.halfExtents = Vec3(halfWidth, 0.7f, halfLength);
  return {&ai, &v};
}

class TrafficContact : public ::testing::Test {
 protected:
  void SetUp() override {
    race.missionRecord(0).targetDistance = 100;
    race.missionRecord(0).timeCounter = 1000;
    race.StartRace(0);
  }
  RaceFixture race;
};

TEST_F(TrafficContact, ARearTouchDropsTheBikeBelowTheVehicleAndPutsItJustBehind) {
  BikeController& bike = race.bike();
  race.Place(4.6875f, 100);
  race.SetKmh(60);
  Car car = AddCar(race, 4.6875f, 100 + 1 + 2 - 0.2f, 30);
  bike.OnTrigger(*car.volume);
  EXPECT_NEAR(bike.CurrentSpeed(), 17.0f, 1e-3f);
  EXPECT_EQ(bike.hitDirection, Enums::Direction::Front);
  EXPECT_TRUE(bike.hitVehicle);
  EXPECT_TRUE(car.ai->hitVehicle);
  const float carBack = car.volume->gameObject().transform().position().z - 2;
  EXPECT_NEAR(bike.transform().position().z + bike.halfLength, carBack - 0.1f, 1e-4f);
  race.Frame();
  EXPECT_FLOAT_EQ(bike.CurrentSpeed(), 20.0f);  // the speed model lifts it back

  // Touching the same vehicle again within its second: moved to the lane and blinking.
  race.Place(4.6875f, carBack - 1.5f);
  bike.OnTrigger(*car.volume);
  EXPECT_FLOAT_EQ(bike.transform().position().x, 1.5625f);
  EXPECT_FALSE(car.ai->hitVehicle);
  EXPECT_FALSE(bike.isCrashed);
  race.Seconds(0.16);
  EXPECT_FALSE(bike.model->activeSelf());
}

TEST_F(TrafficContact, EveryBumpMarksTheVehicleForAFullSecond) {
  // A repeated touch clears the mark part-way through its second; the next bump must still get a whole one.
  BikeController& bike = race.bike();
  race.Place(4.6875f, 100);
  race.SetKmh(60);
  Car car = AddCar(race, 4.6875f, 103, 30);
  Transform& carT = car.volume->gameObject().transform();
  bike.OnTrigger(*car.volume);
  ASSERT_TRUE(car.ai->hitVehicle);
  race.Seconds(0.3);
  bike.OnTrigger(*car.volume);  // the repeat: blinks, mark cleared
  ASSERT_FALSE(car.ai->hitVehicle);
  race.Seconds(0.2);

  race.Place(4.6875f, carT.position().z - 3.5f);
  race.SetKmh(40);
  bike.OnTrigger(*car.volume);
  ASSERT_TRUE(car.ai->hitVehicle);
  race.Seconds(0.8);
  EXPECT_TRUE(car.ai->hitVehicle);
  race.Place(4.6875f, carT.position().z - 3.5f);
  bike.OnTrigger(*car.volume);
  EXPECT_FLOAT_EQ(bike.transform().position().x, 1.5625f);  // still within the second: a repeat
  race.Seconds(0.25);
  EXPECT_FALSE(car.ai->hitVehicle);
}

TEST(TrafficCrash, MoreThanFortyKmhFasterIsACrash) {
  struct Case {
    float bikeKmh;
    bool crash;
  };
  for (const Case c : {Case{71, true}, Case{69, false}}) {
    SCOPED_TRACE(c.bikeKmh);
    RaceFixture race;
    race.StartRace(0);
    BikeController& bike = race.bike();
    race.Place(-1.5625f, 300);
    race.SetKmh(c.bikeKmh);
    Car car = AddCar(race, -1.5625f, 302.5f, 30);
    bike.OnTrigger(*car.volume);
    EXPECT_EQ(bike.isCrashed, c.crash);
    EXPECT_EQ(bike.crash, c.crash ? 1 : 0);
  }
}

TEST_F(TrafficContact, ASideTouchPushesTheBikeOutAndStopsItLeaningIn) {
  BikeController& bike = race.bike();
  race.Place(1.5625f + 1.6f, 500);  // beside a car in the lane to the left
  race.SetKmh(50);
  Car car = AddCar(race, 1.5625f, 500.5f, 40);
  bike.OnTrigger(*car.volume);
  EXPECT_EQ(bike.hitDirection, Enums::Direction::Left);
  EXPECT_FLOAT_EQ(bike.transform().position().x, 1.5625f + 1 + bike.halfWidth);
  EXPECT_NEAR(bike.CurrentSpeed(), 27.0f, 1e-3f);  // the car's front is ahead of the bike's: less 13

  race.ux().accrt = true;
  race.input().OnLeftButtonPressed();  // leaning towards the car is held off for 0.5 s
  race.Frames(20);
  EXPECT_GE(bike.curRotation, 0.0f);
  race.Frames(20);
  EXPECT_LT(bike.curRotation, 0.0f);
}

TEST_F(TrafficContact, AVehicleThatRunsIntoTheBikeFromBehindIsTakenOff) {
  BikeController& bike = race.bike();
  race.Place(0, 700);
  Car car = AddCar(race, 0, 700 - 2.5f, 100);
  bike.OnTrigger(*car.volume);
  EXPECT_FALSE(car.ai->isActive);
  EXPECT_FALSE(car.volume->gameObject().activeSelf());
  EXPECT_FALSE(bike.hitVehicle);
  EXPECT_FALSE(bike.isCrashed);
}

TEST_F(TrafficContact, ContactsAreFoundByThePhysicsStep) {
  BikeController& bike = race.bike();
  race.Place(4.6875f, 900);
  race.SetKmh(150);
  AddCar(race, 4.6875f, 903.5f, 40);  // 110 km/h slower, just ahead
  race.Frames(3);
  EXPECT_TRUE(bike.isCrashed);
  EXPECT_EQ(bike.crash, 1);
}

}  // namespace
}  // namespace kestrio
