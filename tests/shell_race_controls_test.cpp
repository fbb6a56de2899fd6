// The window's controls folded into the race buttons: keys, screen regions
// for mouse and touch, the game controller, and events only on change.
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "sim/InputController.h"
#include "app/RaceControls.h"

namespace kestrio {
namespace {

constexpr int kW = 1280, kH = 720;

ControlState Only(bool a, bool b, bool l, bool r) { return ControlState{a, b, l, r}; }

TEST(RaceControls, KeysMapToTheFourButtons) {
  struct Case {
    Key key;
    ControlState expected;
  };
  const Case cases[] = {
      {Key::Up, Only(true, false, false, false)},    {Key::W, Only(true, false, false, false)},
      {Key::Down, Only(false, true, false, false)},  {Key::S, Only(false, true, false, false)},
      {Key::Space, Only(false, true, false, false)}, {Key::Left, Only(false, false, true, false)},
      {Key::A, Only(false, false, true, false)},     {Key::Right, Only(false, false, false, true)},
      {Key::D, Only(false, false, false, true)},     {Key::P, ControlState{}},
      {Key::Escape, ControlState{}},
  };
  for (const Case& c : cases) {
    Input in;
    in.SetKey(c.key, true);
    EXPECT_EQ(ReadControls(in), c.expected) << KeyName(c.key);
    in.SetKey(c.key, false);
    EXPECT_EQ(ReadControls(in), ControlState{}) << KeyName(c.key);
  }
}

TEST(RaceControls, PointersAreLeftToTheHudButtons) {
  // A touch or click anywhere reaches the race only through the HUD's
  // pedals and arrows; read here too it would press a button twice.
  const Vec2 spots[] = {{100, 600}, {500, 600}, {800, 700}, {1200, 400}, {1200, 300}, {100, 100}};
  for (const Vec2& at : spots) {
    Input touch;
    touch.TouchDown(7, at);
    EXPECT_EQ(ReadControls(touch), ControlState{}) << at.x << "," << at.y;
    Input mouse;
    mouse.MoveMouse(at);
    mouse.SetMouseButton(true);
    EXPECT_EQ(ReadControls(mouse), ControlState{}) << at.x << "," << at.y;
  }
}

TEST(RaceControls, TheControllerUsesTriggersButtonsAndTheStick) {
  struct Case {
    float rightTrigger, leftTrigger, stickX;
    bool a, b;
    ControlState expected;
  };
  const Case cases[] = {
      {0.8f, 0, 0, false, false, Only(true, false, false, false)},
      {0.2f, 0, 0, false, false, ControlState{}},  // a light touch on the trigger
      {0, 0.9f, 0, false, false, Only(false, true, false, false)},
      {0, 0, 0, true, false, Only(true, false, false, false)},
      {0, 0, 0, false, true, Only(false, true, false, false)},
      {0, 0, -0.6f, false, false, Only(false, false, true, false)},
      {0, 0, 0.6f, false, false, Only(false, false, false, true)},
      {0, 0, 0.2f, false, false, ControlState{}},  // inside the dead zone
  };
  for (const Case& c : cases) {
    Input in;
    ControllerState& pad = in.mutableController();
    pad.connected = true;
    pad.rightTrigger = c.rightTrigger;
    pad.leftTrigger = c.leftTrigger;
    pad.leftStickX = c.stickX;
    in.SetControllerButton(pad.a, c.a);
    in.SetControllerButton(pad.b, c.b);
    EXPECT_EQ(ReadControls(in), c.expected);
  }
}

TEST(RaceControls, ButtonEventsAreSentOnlyWhenAControlChanges) {
  InputController input;  // its button events only set flags
  RaceControls controls;
  controls.Apply(Only(true, false, true, false), input);
  EXPECT_TRUE(input.accelerationPressed);
  EXPECT_TRUE(input.leftButtonPressed);
  // Something else (the autopilot, a tutorial) releases the accelerator: an
  // unchanged control does not press it again every frame.
  input.OnAccelerationReleased();
  controls.Apply(Only(true, false, true, false), input);
  EXPECT_FALSE(input.accelerationPressed);
  controls.Apply(Only(false, true, false, true), input);
  EXPECT_FALSE(input.leftButtonPressed);
  EXPECT_TRUE(input.rightButtonPressed);
  EXPECT_TRUE(input.brakePressed);

  // A new race's input starts with nothing held: a key still down presses it there.
  InputController next;
  controls.Reset();
  controls.Apply(Only(false, true, false, true), next);
  EXPECT_TRUE(next.brakePressed);
  EXPECT_TRUE(next.rightButtonPressed);
}

}  // namespace
}  // namespace kestrio
