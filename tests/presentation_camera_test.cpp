// The chase camera and the shake over it, on a race without the road world:
// placement, field of view, braking creep, lean, the crash throw and the
// return, and the view matrix the shake writes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/Camera.h"
#include "platform/Physics.h"
#include "presentation/CameraShake.h"
#include "presentation/FollowCamera.h"
#include "support/RaceFixture.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;

struct CameraRace {
  RaceFixture race;
  explicit CameraRace(GameLevelOptions options = RaceFixture::NoWorld()) {
    race.ux().accrt = true;
    race.StartRace(0, false, options);
    // Paused: the bike keeps the speed and pose a test gives it while the camera still follows.
    race.gm().gameState = GS::Paused;
  }
  FollowCamera& follow() { return *race.bike().gameObject().GetComponent<FollowCamera>(); }
  Camera& camera() { return *Camera::Main(race.engine()); }
  CameraShake& shake() { return *camera().gameObject().GetComponent<CameraShake>(); }
  Transform& cam() { return camera().transform(); }
  Transform& anchor() { return *follow().parentTrans; }
  GameObject& head() { return *race.engine().FindWithTag("Head"); }
  RigidBody& headBody() { return *head().GetComponent<RigidBody>(); }
};

TEST(FollowCamera, FindsItsPartsOnTheSpawnedBike) {
  CameraRace r;
  FollowCamera& f = r.follow();
  ASSERT_NE(f.parentTrans, nullptr);
  EXPECT_EQ(&f.parentTrans->gameObject().transform(), r.race.bike().transform().Find("CameraAnchor"));
  EXPECT_EQ(f.cameraTrans, &r.cam());
  EXPECT_EQ(f.headTrans, &r.head().transform());
  EXPECT_EQ(f.bike, &r.race.bike());
  EXPECT_EQ(f.controls, static_cast<const RaceInputSource*>(&r.race.input()));
  EXPECT_EQ(r.race.bike().gameObject().GetComponent<FollowCamera>(), &f);
  EXPECT_GE(f.torqueDir, 0);  // drawn in [0, 100)
  EXPECT_LT(f.torqueDir, 100);
}

TEST(FollowCamera, FieldOfViewAndForwardShiftFollowSpeed) {
  struct Case {
    float kmh, fov, shift;
  };
  const Case cases[] = {{0, 55, 0}, {150, 59.995f, 0.04995f}, {320, 65, 0.1f}, {600, 65, 0.1f}};
  for (const Case& c : cases) {
    CameraRace r;
    r.race.SetKmh(c.kmh);
    r.race.Seconds(2);
    SCOPED_TRACE(c.kmh);
    EXPECT_NEAR(r.camera().fieldOfView, c.fov, 1e-3f);
    const Vec3 a = r.anchor().position();
    EXPECT_NEAR(r.cam().position().z - a.z, c.shift, 1e-4f);
    EXPECT_NEAR(r.cam().position().y - a.y, r.follow().offset.y, 1e-4f);
  }
}

TEST(FollowCamera, BrakingCreepsForwardUpToItsCapAndEasesBack) {
  struct Case {
    float kmh, creep;
  };
  // Gain 100: 100 km/h creeps 0.1, and the 0.15 cap is reached at 150 km/h.
  for (const Case& c : {Case{100, 0.1f}, Case{150, 0.15f}, Case{300, 0.15f}}) {
    CameraRace r;
    r.race.SetKmh(c.kmh);
    r.race.input().OnBrakePressed();
    r.race.Seconds(5);
    SCOPED_TRACE(c.kmh);
    EXPECT_NEAR(r.follow().forwardDistance, c.creep, 1e-4f);
    r.race.input().OnBrakeReleased();
    r.race.Seconds(1);
    // Released, it eases back at half a unit per second: slowly.
    EXPECT_LT(r.follow().forwardDistance, c.creep * 0.7f);
    EXPECT_GT(r.follow().forwardDistance, c.creep * 0.5f);
  }
}

// Controls as a replay plays them back: values, no buttons.
struct PlayedBack : RaceInputSource {
  RaceInput now;
  RaceInput Read() const override { return now; }
};

TEST(FollowCamera, WatchingAReplayItCreepsOnTheReplaysBrakeNotTheIdleController) {
  PlayedBack replay;
  replay.now.brake = true;
  GameLevelOptions o = RaceFixture::NoWorld();
  o.input = &replay;
  CameraRace r(o);
  EXPECT_EQ(r.follow().controls, &replay);
  r.race.SetKmh(150);
  r.race.Seconds(5);
  EXPECT_NEAR(r.follow().forwardDistance, 0.15f, 1e-4f);
}

TEST(FollowCamera, LeansWithTheSidewaysStepAndHoldsItsHeading) {
  CameraRace r;
  BikeController& bike = r.race.bike();
  bike.curStrafe = 0.5f;  // far beyond the 0.18 the lean is clamped to
  // The bike rolled and turned: the camera takes the roll, not the heading.
  bike.transform().SetRotation(QuatEuler(0, 30, 20));
  r.race.Frame();
  const float firstRoll = EulerAngles(r.cam().rotation()).z;
  EXPECT_GT(firstRoll, 0.5f);
  EXPECT_LT(firstRoll, 19.0f);  // lagging behind the anchor
  r.race.Seconds(4);
  const Vec3 euler = EulerAngles(r.cam().rotation());
  EXPECT_NEAR(euler.z, EulerAngles(r.anchor().rotation()).z, 0.05f);
  EXPECT_NEAR(euler.y, 0.0f, 1e-3f);
  EXPECT_NEAR(r.cam().position().x - r.anchor().position().x, 0.18f, 1e-4f);
}

TEST(FollowCamera, ACrashThrowsTheHeadAtTheBikeSpeedAndHandsItTheCamera) {
  CameraRace r;
  r.race.SetKmh(130);
  r.race.input().curTilt = 0.5f;
  const float speed = r.race.bike().curSpeed;
  r.race.Frame();
  const Vec3 camPos = r.cam().position();
  r.follow().Crash();
  EXPECT_TRUE(r.follow().crashView);
  EXPECT_EQ(r.cam().parent(), &r.head().transform());
  EXPECT_NEAR(glm::length(r.head().transform().position() - camPos), 0.0f, 1e-4f);
  const Vec3 v = r.headBody().velocity;
  EXPECT_NEAR(v.x, 0.5f * 0.2f * speed, 1e-3f);
  EXPECT_NEAR(v.y, 0.25f * speed, 1e-3f);
  EXPECT_NEAR(v.z, speed, 1e-3f);

  // Crashed, the follow step leaves the camera to the head's flight.
  r.race.bike().isCrashed = true;
  r.race.Seconds(0.5);
  EXPECT_NEAR(glm::length(r.cam().position() - r.head().transform().position()), 0.0f, 1e-4f);
  EXPECT_GT(r.cam().position().z, camPos.z + 2);
}

TEST(FollowCamera, AStandstillCrashHasNoLaunchButStillSpins) {
  CameraRace r;
  r.race.bike().curSpeed = 0;
  r.follow().Crash();
  const Vec3 v = r.headBody().velocity;
  EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
  EXPECT_EQ(v, Vec3(0, 0, 0));
  EXPECT_GT(glm::length(r.headBody().angularVelocity), 100.0f);  // degrees per second
  EXPECT_EQ(FollowCamera::CalculateCrash(Vec3(1, 2, 3), Vec3(1, 2, 3), 0), Vec3(0, 0, 0));
}

TEST(FollowCamera, ThreeCrashesRollThreeDifferentWays) {
  CameraRace r;
  const int start = r.follow().torqueDir;
  std::set<int> rolls;
  for (int i = 0; i < 3; ++i) {
    const Vec3 before = r.headBody().angularVelocity;  // not reset by the return
    r.follow().Crash();
    // The camera looks down the road, so the head's right axis has no z: the
    // roll part is the bias alone, -5, 0 or +5 radians per second.
    const float roll = (r.headBody().angularVelocity.z - before.z) / kRad2Deg;
    rolls.insert(static_cast<int>(std::lround(roll)));
    r.follow().Respawn();
  }
  EXPECT_EQ(rolls, (std::set<int>{-5, 0, 5}));
  EXPECT_EQ(r.follow().torqueDir, start + 3);
}

TEST(FollowCamera, RespawnPutsTheCameraBackOnItsAnchorAndParksTheHead) {
  CameraRace r;
  r.race.SetKmh(200);
  r.follow().Crash();
  r.race.bike().isCrashed = true;
  r.race.Seconds(1);
  const Vec3 spin = r.headBody().angularVelocity;
  r.follow().Respawn();
  EXPECT_FALSE(r.follow().crashView);
  EXPECT_EQ(r.cam().parent(), nullptr);
  EXPECT_NEAR(glm::length(r.cam().position() - r.anchor().position()), 0.0f, 1e-4f);
  EXPECT_EQ(r.head().transform().position(), Vec3(0, 10, -300));
  EXPECT_EQ(r.headBody().velocity, Vec3(0, 0, 0));
  EXPECT_EQ(r.headBody().angularVelocity, spin);
  r.race.bike().isCrashed = false;
  r.race.Frame();
  EXPECT_NEAR(r.cam().position().y - r.anchor().position().y, r.follow().offset.y, 1e-4f);
}

TEST(FollowCamera, TheRaceCrashAndReturnMoveTheCamera) {
  CameraRace r;
  r.race.gm().gameState = GS::Running;
  r.race.SetKmh(150);
  r.race.bike().StartCrash();
  EXPECT_EQ(r.cam().parent(), &r.head().transform());
  while (r.race.bike().isCrashed) r.race.Frame();
  EXPECT_EQ(r.cam().parent(), nullptr);
}

TEST(CameraShake, ShakeEffectSetsTheTargetsForASpeed) {
  CameraRace r;
  CameraShake& s = r.shake();
  for (float v : {0.0f, 100.0f, 250.0f}) {
    s.ShakeEffect(v);
    EXPECT_FLOAT_EQ(s.targetRotationAmount, 0.02f);
    EXPECT_FLOAT_EQ(s.targetShakeAmount, v * 0.000005f);
    EXPECT_FLOAT_EQ(s.targetShakeSpeed, v + 20);
  }
}

TEST(CameraShake, BeforeTheFirstArcTheViewIsTheCamerasOwn) {
  CameraRace r;
  CameraShake& s = r.shake();
  s.targetShakeSpeed = 1;  // slow enough that the phase stays under 0.3 for a while
  s.curShakeSpeed = 1;
  r.race.Frame();
  ASSERT_EQ(s.xval, 0.0f);
  ASSERT_TRUE(r.camera().viewMatrixOverride);
  const Mat4 plain = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * r.cam().worldToLocalMatrix();
  const Mat4& view = *r.camera().viewMatrixOverride;
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(view[c][k], plain[c][k], 1e-5f);
}

// The shake runs on the camera, which is older than the bike: its view must
// still be built from where the chase camera put the camera in this frame.
TEST(CameraShake, TheViewFollowsThisFramesCameraPlacement) {
  CameraRace r;
  r.race.gm().gameState = GS::Running;
  r.race.input().OnAccelerationPressed();
  for (int i = 0; i < 120; ++i) {
    r.race.Frame();
    const Vec3 eye = Vec3(glm::inverse(*r.camera().viewMatrixOverride) * Vec4(0, 0, 0, 1));
    ASSERT_LT(glm::length(eye - r.cam().position()), 0.01f) << "frame " << i;
  }
  EXPECT_GT(r.race.Kmh(), 60);
}

TEST(CameraShake, AtSpeedTheSignsAreRedrawnEveryFrameAndTheOffsetStaysSmall) {
  CameraRace r;
  CameraShake& s = r.shake();
  s.ShakeEffect(100);
  s.curShakeAmount = s.targetShakeAmount;
  s.curRotationAmount = s.targetRotationAmount;
  s.curShakeSpeed = s.targetShakeSpeed;  // 120 rad/s: 2 radians a frame at 60 fps
  for (int i = 0; i < 30; ++i) {
    r.race.Frame();
    EXPECT_EQ(s.timer, 0.0f);
    EXPECT_EQ(std::fabs(s.xval), 1.0f);
    EXPECT_LE(glm::length(s.shakePosition), 0.0005f * std::sqrt(3.0f) + 1e-7f);
  }
  // Slow rates trace an arc over several frames before the redraw.
  s.curShakeSpeed = s.targetShakeSpeed = 10;
  r.race.Frame();
  EXPECT_GT(s.timer, 0.1f);
}

TEST(CameraShake, CurrentValuesChaseTheTargets) {
  CameraRace r;
  CameraShake& s = r.shake();
  s.ShakeEffect(200);
  s.curShakeAmount = s.curRotationAmount = s.curShakeSpeed = 0;
  r.race.Frame();
  EXPECT_NEAR(s.curShakeSpeed, 220 * 0.8f / 60, 0.01f);  // one frame of easing at 0.8 per second
  r.race.Seconds(12);
  EXPECT_NEAR(s.curShakeAmount, 0.001f, 1e-5f);
  EXPECT_NEAR(s.curRotationAmount, 0.02f, 1e-4f);
  EXPECT_NEAR(s.curShakeSpeed, 220, 0.5f);
}

}  // namespace
}  // namespace kestrio
