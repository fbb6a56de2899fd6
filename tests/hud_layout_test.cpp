// The HUD's widget tree on a 1280x720 screen without a window: where the
// controls sit, that texts stay legible, and that touches reach the pedals,
// the steering buttons and the pause button, several fingers at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/ui/UiBind.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiOverlay.h"
#include "platform/ui/UiTree.h"
#include "scenes/HudLayout.h"
#include "support/HudFixture.h"

namespace kestrio {
namespace {

using test::HudFlags;
using test::Mission;
using test::RaceFixture;
using test::StartHud;
using MT = Enums::MissionType;
using GS = Enums::GameState;

constexpr int kW = 1280, kH = 720;

void StartSmallScreen(RaceFixture& race) {
  race.engine().device().screenWidth = kW;
  race.engine().device().screenHeight = kH;
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
}

// Centre of a widget in window pixels (origin top left).
Vec2 Window(const UiRect& r) {
  const UiBox b = r.ScreenRect();
  return {b.center().x, static_cast<float>(kH) - b.center().y};
}

UiBox Box(const UiButton* b) { return b->gameObject().GetComponent<UiRect>()->ScreenRect(); }

TEST(HudLayout, ControlsSitInTheirCornersOnTheScreenAndApart) {
  RaceFixture race;
  StartSmallScreen(race);
  HUDManager& hud = race.hud();
  const UiBox screen{0, 0, kW, kH};
  struct Case {
    UiButton* button;
    bool right, top;
  } cases[] = {{hud.race.accelerator, true, false}, {hud.race.brake, true, false}, {hud.race.leftButton, false, false},
               {hud.race.rightButton, false, false}, {hud.pause.pauseButton, true, true}};
  for (const Case& c : cases) {
    const UiBox b = Box(c.button);
    SCOPED_TRACE(c.button->gameObject().name());
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.xMax(), screen.w);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.yMax(), screen.h);
    EXPECT_EQ(b.center().x > kW / 2, c.right);
    EXPECT_EQ(b.center().y > kH / 2, c.top);
    EXPECT_GE(b.w, 80) << "a thumb needs room";  // pixels on a 720p screen
  }
  auto overlap = [](UiBox a, UiBox b) { return Intersect(a, b).w > 0 && Intersect(a, b).h > 0; };
  EXPECT_FALSE(overlap(Box(hud.race.accelerator), Box(hud.race.brake)));
  EXPECT_FALSE(overlap(Box(hud.race.leftButton), Box(hud.race.rightButton)));
}

TEST(HudLayout, EveryShownTextIsLargeEnoughToRead) {
  RaceFixture race;
  StartSmallScreen(race);
  UiTree tree;
  tree.Gather(race.engine());
  int texts = 0;
  for (const UiNode& n : tree.nodes()) {
    const UiText* t = n.object->GetComponent<UiText>();
    if (!t || !n.object->activeInHierarchy() || t->text().empty()) continue;
    ++texts;
    EXPECT_GE(t->fontSize * n.pixelScale, 16.0f) << n.object->name();
  }
  EXPECT_GT(texts, 3);
}

TEST(HudLayout, PedalsAndSteeringAreHeldByTheirOwnFingers) {
  RaceFixture race;
  StartSmallScreen(race);
  HUDManager& hud = race.hud();
  InputController& in = race.input();
  UiEventSystem events(race.engine());
  const Vec2 acc = Window(*hud.race.accelerator->gameObject().GetComponent<UiRect>());
  const Vec2 right = Window(*hud.race.rightButton->gameObject().GetComponent<UiRect>());
  const Vec2 brake = Window(*hud.race.brake->gameObject().GetComponent<UiRect>());
  events.PointerDown(1, acc.x, acc.y);
  events.PointerDown(2, right.x, right.y);
  EXPECT_TRUE(in.accelerationPressed);
  EXPECT_TRUE(in.rightButtonPressed);
  EXPECT_FALSE(in.leftButtonPressed);
  race.Seconds(0.5);
  EXPECT_GT(in.curTilt, 0.5f);
  events.PointerUp(2, right.x, right.y);
  EXPECT_FALSE(in.rightButtonPressed);
  EXPECT_TRUE(in.accelerationPressed);  // the other finger still holds it
  events.PointerDown(3, brake.x, brake.y);
  EXPECT_TRUE(in.brakePressed);
  events.PointerMove(1, acc.x, acc.y - 400);  // slides off: the pedal stays held until the finger lifts
  events.PointerUp(1, acc.x, acc.y - 400);
  EXPECT_FALSE(in.accelerationPressed);
  events.CancelAll();
  EXPECT_FALSE(in.brakePressed);
  // A tap on the pause button pauses the race.
  const Vec2 pause = Window(*hud.pause.pauseButton->gameObject().GetComponent<UiRect>());
  events.PointerDown(4, pause.x, pause.y);
  events.PointerUp(4, pause.x, pause.y);
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  EXPECT_TRUE(hud.pause.pauseMenu.open());
  // The open menu is modal: the pedals underneath take no touch.
  race.Seconds(0.6);
  events.PointerDown(5, acc.x, acc.y);
  EXPECT_FALSE(in.accelerationPressed);
  events.PointerUp(5, acc.x, acc.y);
}

TEST(HudLayout, EveryWidgetTheHudUsesIsInTheLayout) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100));
  HUDManager& h = race.hud();
  UiCanvas* canvas = race.engine().FindComponent<UiCanvas>();
  ASSERT_NE(canvas, nullptr);
  // Each declared name is an object of the layout with what its field needs.
  const UiNameIndex index(canvas->gameObject());
  for (const std::string& name : UiWidgetNames(h)) EXPECT_NE(index.Find(name), nullptr) << name;
  HUDManager fresh;
  EXPECT_EQ(fresh.BindWidgets(canvas->gameObject()), std::vector<std::string>{});
  // The handles that share another field's widget, and the sprites.
  const void* shared[] = {h.race.objectiveRect, h.result.rentText.object, h.result.rtnHint.object, h.result.rtnHint.second,
                          h.pause.timeCounter.widget, h.pause.adsAlpha.layer, h.pause.popFailButton, h.pause.popCloseButton,
                          h.pause.crashRect, h.tutorial.highlightImage, h.tutorial.hintText};
  for (std::size_t i = 0; i < std::size(shared); ++i) EXPECT_NE(shared[i], nullptr) << "shared handle " << i;
  struct SpriteCheck {
    void operator()(std::string_view name, const UiSprite* s) { EXPECT_NE(s, nullptr) << name; }
  } sprites;
  h.VisitSprites(sprites);
}

TEST(HudLayout, TheWindowsPointersReachTheHudThroughTheOverlay) {
  RaceFixture race;
  StartSmallScreen(race);
  HUDManager& hud = race.hud();
  UiOverlay overlay(race.engine());
  Input in;
  const Vec2 acc = Window(*hud.race.accelerator->gameObject().GetComponent<UiRect>());
  const Vec2 pause = Window(*hud.pause.pauseButton->gameObject().GetComponent<UiRect>());
  // A finger holds the accelerator; the mouse taps pause within one frame.
  in.BeginFrame();
  in.TouchDown(42, acc);
  overlay.Feed(in, kW, kH);
  EXPECT_TRUE(race.input().accelerationPressed);
  in.BeginFrame();
  in.MoveMouse(pause);
  in.SetMouseButton(true);
  in.SetMouseButton(false);
  overlay.Feed(in, kW, kH);
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  // Focus lost: the held pedal is let go, and nothing is clicked.
  in.BeginFrame();
  in.ReleaseAll();
  overlay.Feed(in, kW, kH);
  EXPECT_FALSE(race.input().accelerationPressed);
}

TEST(HudLayout, BrokenLayoutTextIsRefused) {
  RaceFixture race;
  HUDManager& hud = race.engine().CreateObject("Hud").AddComponent<HUDManager>();
  EXPECT_EQ(BuildHudLayoutFrom(race.engine(), hud, Enums::SteeringType::Button, "{ not json"), nullptr);
  EXPECT_EQ(BuildHudLayoutFrom(race.engine(), hud, Enums::SteeringType::Button, R"({"children":[{"pos":["left","top"]}]})"),
            nullptr);
}

TEST(HudLayout, WithoutItsLayoutTheHudStillTimesAndPaysTheRace) {
  RaceFixture race;
  assets::SetRootForTests(testing::TempDir());  // no hud/layout.json there
  StartHud(race, Mission(MT::Ride, 50, 100));
  assets::SetRootForTests("");
  HUDManager& hud = race.hud();
  ASSERT_EQ(hud.race.objectiveRect, nullptr);
  race.Seconds(1.85);
  EXPECT_FALSE(race.bike().startTimer);
  race.Seconds(0.1);
  EXPECT_TRUE(race.bike().startTimer);
  const int before = race.base().stats.reward;
  race.gm().GameOver(GS::Completed);
  EXPECT_EQ(race.base().stats.reward - before, hud.result.totalReward);
  EXPECT_GT(hud.result.totalReward, 0);
}

}  // namespace
}  // namespace kestrio
