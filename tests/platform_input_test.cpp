// Platform input state: per-frame edges, touch slots and the tilt remap.
#include <gtest/gtest.h>

#include "platform/Input.h"

namespace kestrio {
namespace {

TEST(PlatformInput, KeyEdgesLastOneFrame) {
  Input in;
  in.BeginFrame();
  in.SetKey(Key::Space, true);
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  EXPECT_TRUE(in.AnyKeyDown());
  in.BeginFrame();
  in.SetKey(Key::Space, true);  // still held: no new press
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
  in.BeginFrame();
  in.SetKey(Key::Space, false);
  EXPECT_FALSE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  in.BeginFrame();
  EXPECT_FALSE(in.GetKeyUp(Key::Space));
  // A tap inside one frame still reads as pressed and released.
  in.SetKey(Key::Left, true);
  in.SetKey(Key::Left, false);
  EXPECT_TRUE(in.GetKeyDown(Key::Left));
  EXPECT_TRUE(in.GetKeyUp(Key::Left));
  EXPECT_FALSE(in.GetKey(Key::Left));
  EXPECT_EQ(KeyName(Key::Escape), "Escape");
  EXPECT_EQ(KeyName(Key::Num7), "7");
}

TEST(PlatformInput, FingersKeepTheirSlotUntilTheFrameAfterLifting) {
  Input in;
  in.BeginFrame();
  in.TouchDown(42, {10, 20});
  in.TouchDown(7, {300, 40});
  const Pointer* a = in.FindPointer(42);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->pressed);
  EXPECT_TRUE(a->down);
  in.BeginFrame();
  in.TouchMove(42, {15, 25});
  in.TouchUp(7, {301, 41});
  EXPECT_EQ(in.FindPointer(42)->position, Vec2(15, 25));
  EXPECT_FALSE(in.FindPointer(42)->pressed);
  ASSERT_NE(in.FindPointer(7), nullptr);
  EXPECT_TRUE(in.FindPointer(7)->released);  // readable in the frame it lifted
  in.BeginFrame();
  EXPECT_EQ(in.FindPointer(7), nullptr);
  EXPECT_NE(in.FindPointer(42), nullptr);
  // Moving or lifting an unknown finger does nothing; the mouse is its own pointer.
  in.TouchMove(99, {1, 1});
  in.TouchUp(99, {1, 1});
  EXPECT_EQ(in.FindPointer(99), nullptr);
  in.MoveMouse({5, 6});
  in.SetMouseButton(true);
  EXPECT_TRUE(in.mouse().pressed);
  EXPECT_EQ(in.FindPointer(Pointer::kMouse)->position, Vec2(5, 6));
}

TEST(PlatformInput, MoreFingersThanSlotsAreIgnored) {
  Input in;
  for (int id = 0; id < Input::kMaxPointers + 5; ++id) in.TouchDown(id, {1, 1});
  int active = 0;
  for (const auto& p : in.pointers())
    if (p.active && p.id != Pointer::kMouse) ++active;
  EXPECT_EQ(active, Input::kMaxPointers - 1);
}

TEST(PlatformInput, ReleaseAllLetsGoOfEverything) {
  Input in;
  in.SetKey(Key::Up, true);
  in.TouchDown(3, {1, 1});
  in.SetControllerButton(in.mutableController().a, true);
  in.BeginFrame();
  in.ReleaseAll();
  EXPECT_FALSE(in.GetKey(Key::Up));
  EXPECT_TRUE(in.GetKeyUp(Key::Up));
  EXPECT_FALSE(in.FindPointer(3)->down);
  EXPECT_TRUE(in.controller().a.released);
}

TEST(PlatformInput, TiltingRightReadsPositiveXInBothLandscapes) {
  const float g = 9.80665f;
  // Flat on its back: gravity straight into the table.
  Vec3 flat = SensorToGameAcceleration({0, 0, g}, ScreenOrientation::LandscapeRightUp);
  EXPECT_NEAR(flat.z, -1, 1e-5);
  EXPECT_NEAR(flat.x, 0, 1e-5);
  // Held upright in landscape with the natural right edge up, the right
  // screen edge going down points gravity at natural -y: the sensor reads +y.
  struct Case {
    ScreenOrientation o;
    Vec3 sensorTiltedRight;
  };
  const Case cases[] = {
      {ScreenOrientation::LandscapeRightUp, {0.2f * g, 0.5f * g, 0.8f * g}},
      {ScreenOrientation::LandscapeLeftUp, {-0.2f * g, -0.5f * g, 0.8f * g}},
      {ScreenOrientation::Portrait, {-0.5f * g, 0.2f * g, 0.8f * g}},
  };
  for (const auto& c : cases) {
    Vec3 a = SensorToGameAcceleration(c.sensorTiltedRight, c.o);
    EXPECT_NEAR(a.x, 0.5f, 1e-5) << static_cast<int>(c.o);
    EXPECT_NEAR(a.y, -0.2f, 1e-5) << static_cast<int>(c.o);  // top edge up: gravity toward the bottom
  }
}

}  // namespace
}  // namespace kestrio
