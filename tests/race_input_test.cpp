// Steering from the buttons and from the tilt, and the first-race lock.
#include <gtest/gtest.h>

#include "support/RaceFixture.h"

namespace kestrio {
namespace {

using test::RaceFixture;

class Input : public ::testing::Test {
 protected:
  void Start(bool tutorialSeen, Enums::SteeringType steering = Enums::SteeringType::Button) {
    race.ux().accrt = tutorialSeen;
    race.StartRace(0);
    race.gm().steering = steering;
  }
  RaceFixture race;
};

TEST_F(Input, ButtonSteeringReachesExactlyOneAndBothButtonsReturnToZero) {
  Start(true);
  InputController& in = race.input();
  in.OnRightButtonPressed();
  race.Seconds(2);
  EXPECT_EQ(in.curTilt, 1.0f);
  // Both held, then neither: back to 0 without passing it (the smoothing halves the
  // last bit each frame until it is exactly 0).
  auto settles = [&](float sign) {
    for (int f = 0; f < 180; ++f) {
      race.Frame();
      ASSERT_GE(in.curTilt * sign, 0.0f) << f;
    }
    EXPECT_EQ(in.curTilt, 0.0f);
  };
  in.OnLeftButtonPressed();
  settles(1);
  in.OnRightButtonReleased();  // left alone
  race.Seconds(2);
  EXPECT_EQ(in.curTilt, -1.0f);
  in.OnLeftButtonReleased();
  settles(-1);
}

TEST_F(Input, TheBikeSteersWithTheValueComputedInTheSameFrame) {
  // The input's frame step runs before the bike's: a press leans the bike and turns the bar at once.
  Start(true);
  race.Frames(10);
  BikeController& bike = race.bike();
  ASSERT_EQ(bike.curRotation, 0.0f);
  race.input().OnRightButtonPressed();
  race.Frame();
  const float tilt = race.input().curTilt;
  ASSERT_GT(tilt, 0.0f);
  const float gain = (bike.curSpeed - 15) * 0.1f + 10 + bike.starfeMagnitude * 0.002f;
  EXPECT_NEAR(bike.curRotation, gain * tilt * 10 * RaceFixture::kFrame, 1e-4f);
  EXPECT_NEAR(bike.handleRotation, tilt * bike.handleRotationAngle * 10 * RaceFixture::kFrame, 1e-4f);
}

TEST(InputDefaults, AFlowManagerWithNothingConfiguredSteersByTilt) {
  RaceFixture race;
  race.ux().accrt = true;
  GameObject& flow = race.engine().CreateObject("GameManager");
  InputController& in = flow.AddComponent<InputController>();
  flow.AddComponent<GameManager>();
  race.Frame();  // first enables: the race runs (without a bike model)
  race.engine().device().acceleration = Vec3(0.3f, 0, -1);
  race.Frame();
  EXPECT_FLOAT_EQ(in.curTilt, 0.5f);  // clamped to 1, then halfway by the smoothing
}

TEST_F(Input, TiltIsClampedBeforeItIsSmoothed) {
  Start(true, Enums::SteeringType::Tilt);
  race.engine().device().acceleration = Vec3(0.3f, 0, -1);  // 0.3 g x gain 5 = 1.5, clamped to 1
  race.Frame();
  EXPECT_NEAR(race.input().curTilt, 0.5f, 1e-5f);  // lerp(0, 1, 30 / 60)
  race.Frame();
  EXPECT_NEAR(race.input().curTilt, 0.75f, 1e-5f);
}

TEST_F(Input, APausedRaceKeepsTheSteeringValue) {
  Start(true, Enums::SteeringType::Tilt);
  race.engine().device().acceleration = Vec3(0.1f, 0, -1);
  race.Seconds(1);
  const float held = race.input().curTilt;
  EXPECT_NEAR(held, 0.5f, 1e-4f);
  race.gm().gameState = Enums::GameState::Paused;
  race.engine().device().acceleration = Vec3(-0.3f, 0, -1);
  race.Seconds(1);
  EXPECT_EQ(race.input().curTilt, held);
}

TEST_F(Input, AFreshProfileCannotSteerButCanRide) {
  Start(false, Enums::SteeringType::Tilt);
  race.engine().device().acceleration = Vec3(0.3f, 0, -1);
  race.input().OnAccelerationPressed();
  race.Seconds(1);
  EXPECT_EQ(race.input().curTilt, 0.0f);
  EXPECT_EQ(race.bike().transform().position().x, 0.0f);
  EXPECT_GT(race.bike().CurrentSpeed(), 40.0f);
}

TEST_F(Input, TheFirstRaceUnlocksSteeringWhenTheControlTutorialWouldStart) {
  // Banner: 0.5 s in, 3 s up, 0.9 s out; the highlight fades 0.4 s; the accelerate guide 1 + 4 s.
  Start(false);
  race.input().OnRightButtonPressed();
  race.Seconds(9.7);
  EXPECT_FALSE(race.ux().accrt);
  EXPECT_EQ(race.input().curTilt, 0.0f);
  race.Seconds(0.2);
  EXPECT_TRUE(race.ux().accrt);
  EXPECT_TRUE(race.store().GetString("ux")->find("\"accrt\": true") != std::string::npos);
  race.Seconds(0.5);
  EXPECT_GT(race.input().curTilt, 0.9f);
}

}  // namespace
}  // namespace kestrio
