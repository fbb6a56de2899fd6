// The first-time highlight, the near-miss and combo explanations and the
// first race's control tutorial.
#include <gtest/gtest.h>

#include "support/HudFixture.h"

namespace kestrio {
namespace {

using test::HudFlags;
using test::Mission;
using test::RaceFixture;
using test::Shown;
using test::StartHud;
using test::Text;
using MT = Enums::MissionType;

TEST(HudTutorial, TheFirstRaceRunsTheControlTutorialAndShowsPauseAtItsEnd) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{false, false, true, true});
  HUDManager& hud = race.hud();
  EXPECT_TRUE(Shown(hud.tutorial.highlight));
  EXPECT_TRUE(hud.tutorial.highlightImage->touchTarget);  // the road behind cannot be touched
  race.Seconds(0.45);
  EXPECT_NEAR(hud.tutorial.highlightImage->color.a, 0.7f, 0.01f);
  // Banner: 0.5 in + 3 up + 0.9 out = 4.4 s; highlight fade 0.4; accelerate guide after 1 s.
  race.Seconds(4.4 - 0.45 + 0.4 + 1.05);
  EXPECT_FALSE(Shown(hud.tutorial.highlight));
  EXPECT_TRUE(Shown(hud.tutorial.accTG));
  EXPECT_FALSE(race.ux().accrt);
  EXPECT_FALSE(Shown(hud.race._pause));
  race.Seconds(3.9);
  EXPECT_FALSE(race.ux().accrt);
  race.Seconds(0.15);  // 5.4 s after the banner left
  EXPECT_TRUE(race.ux().accrt);
  EXPECT_NE(race.store().GetString("ux")->find("\"accrt\": true"), std::string::npos);
  EXPECT_FALSE(Shown(hud.tutorial.accTG));
  struct Step {
    double after;
    GameObject* shown;
  } steps[] = {{2, hud.tutorial.tilt}, {8, hud.tutorial.brkTG}, {14, hud.tutorial.clkTG}};
  double at = 0;
  const GameObject* before = nullptr;
  for (const Step& s : steps) {
    race.Seconds(s.after - at + 0.05);
    at = s.after + 0.05;
    EXPECT_TRUE(Shown(s.shown)) << s.shown->name();
    if (before) {
      EXPECT_FALSE(Shown(before)) << before->name() << " stays 4 s";
    }
    before = s.shown;
  }
  race.Seconds(3.7);  // the tutorial started up to 0.15 s before it was seen
  EXPECT_TRUE(Shown(hud.tutorial.clkTG));
  EXPECT_FALSE(Shown(hud.race._pause));
  race.Seconds(0.3);  // 18 s in: every guide is gone and the pause button is up
  for (GameObject* g : {hud.tutorial.tilt, hud.tutorial.brkTG, hud.tutorial.clkTG}) EXPECT_FALSE(Shown(g));
  EXPECT_TRUE(Shown(hud.race._pause));
  hud.tutorial.StartFTUE();  // once only
  race.Seconds(2.1);
  EXPECT_FALSE(Shown(hud.tutorial.tilt));
}

TEST(HudTutorial, ARaceLeftBeforeTheTutorialStartsShowsItAgainNextTime) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{false, false, true, true});
  race.Seconds(5);
  EXPECT_FALSE(race.ux().accrt);
  race.hud().result.Restart();
  ASSERT_TRUE(test::WaitForNextRace(race));
  EXPECT_TRUE(Shown(race.hud().tutorial.highlight));
  race.Seconds(10.5);
  EXPECT_TRUE(race.ux().accrt);
}

TEST(HudTutorial, ExplanationsComeOnceWithTheirMissionType) {
  struct Case {
    MT type;
    HudFlags flags;
    const char* text;
  } cases[] = {
      {MT::Overtake, {true, true, false, true},
       "Near Miss is when you pass a vehicle at close range, while at a speed of 100km/hr or more."},
      {MT::Combo, {true, true, true, false},
       "Combo is when you complete two or more \u2018Near miss\u2019 within a short period of time."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RaceFixture race;
    StartHud(race, Mission(c.type, 50, 100), c.flags);
    HUDManager& hud = race.hud();
    EXPECT_TRUE(Shown(hud.tutorial.hint));
    EXPECT_EQ(Text(hud.tutorial.hintText), c.text);
    EXPECT_FALSE(hud.tutorial.highlightImage->touchTarget);
    race.Seconds(0.65);
    EXPECT_NEAR(hud.tutorial.hintText->color.a, 1, 0.01f);
    race.Seconds(6.4 - 0.65 + 0.65);  // the 5 s banner, its exit, the 0.6 s fade
    EXPECT_FALSE(Shown(hud.tutorial.hint));
    EXPECT_FALSE(Shown(hud.tutorial.highlight));
    const bool flag = c.type == MT::Overtake ? race.ux().miss : race.ux().combo;
    EXPECT_TRUE(flag);
    EXPECT_NE(race.store().GetString("ux")->find(c.type == MT::Overtake ? "\"miss\": true" : "\"combo\": true"),
              std::string::npos);
    // The next race of that type: neither the hint nor the long banner.
    race.hud().result.Restart();
    ASSERT_TRUE(test::WaitForNextRace(race));
    EXPECT_FALSE(Shown(race.hud().tutorial.hint));
    race.Seconds(1.95);
    EXPECT_TRUE(race.bike().startTimer);
  }
}

TEST(HudTutorial, FromTheFifthMissionOnThereIsNoHighlight) {
  RaceFixture race(3, 8);
  StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{true, false, true, true}, 5);
  EXPECT_TRUE(race.ux().lv_5);  // set by the race at its creation
  EXPECT_FALSE(Shown(race.hud().tutorial.highlight));
  race.Seconds(1.95);
  EXPECT_TRUE(race.bike().startTimer);
}

TEST(HudTutorial, AFirstRaceInEndlessStillUnlocksSteering) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{false, false, false, false}, 0, true);
  race.Seconds(4 + 5.1);  // banner 0.5 + 3 + 0.5, then the accelerate lead-in
  EXPECT_TRUE(race.ux().accrt);
}

}  // namespace
}  // namespace kestrio
