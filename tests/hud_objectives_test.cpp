// The objective banner, the goal panels, the clock and distance gauges, the
// combo counter and the Endless scoreboard.
#include <gtest/gtest.h>

#include "data/Rivals.h"
#include "platform/ui/UiSprite.h"
#include "presentation/AudioManager.h"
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
using GS = Enums::GameState;

TEST(HudBanner, TextsByMissionType) {
  struct Case {
    MissionData m;
    const char* text;
  } cases[] = {
      {Mission(MT::Ride, 2, 60), "ride 2km in 60sec"},
      {Mission(MT::Ride, 1.5f, 45.5f), "ride 1.5km in 45.5sec"},
      {Mission(MT::Checkpoint), "Reach finish line in time"},
      {Mission(MT::Overtake, 2, 60, 10), "10 near miss in 60sec"},
      {Mission(MT::DistanceOvertake, 2, 0, 10), "10 near miss before 2km"},
      {Mission(MT::Combo, 2, 45, 0, 5), "5 combo 45sec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The wording is checked twice: first straight from the mission record, with no race at all,
    // then from the banner widget of a started race. The checkpoint is added to the copy only
    // after the first check, so the texts hold without it.
    EXPECT_EQ(RaceHud::BannerText(c.m), c.text);
    RaceFixture race;
    MissionData m = c.m;
    m.targetCheckpoint = {{10, 0.5f}};
    StartHud(race, m);
    EXPECT_EQ(Text(race.hud().race.objectiveText), c.text);
    EXPECT_TRUE(race.hud().race.objective);
  }
}

TEST(HudBanner, EndlessReadsEndlessModeShowsTheScoreboardAndThePauseButtonOnArrival) {
  RaceFixture race;
  // Four false flags are a player who has had nothing explained yet, the very one who would be
  // shown a tutorial in a career race. That makes the hidden highlight below a result of Endless
  // and not of the flags.
  StartHud(race, Mission(MT::Overtake), HudFlags{false, false, false, false}, 0, true);
  HUDManager& hud = race.hud();
  EXPECT_EQ(Text(hud.race.objectiveText), "Endless Mode");
  EXPECT_TRUE(Shown(hud.race.scoreboard));
  EXPECT_FALSE(Shown(hud.race._pause));
  EXPECT_FALSE(Shown(hud.tutorial.highlight));  // no tutorial in Endless
  // The banner takes 0.5 s to slide in, so 0.55 s is just past its arrival, when the pause button
  // appears. With the 3.6 s further down the race is 4.15 s old, beyond the 4 s at which the
  // banner has gone.
  race.Seconds(0.55);
  EXPECT_TRUE(Shown(hud.race._pause));
  EXPECT_NEAR(hud.race.objectiveRect->anchoredPosition().y, 540, 1e-3);
  race.Seconds(3.6);  // 3 s up, 0.5 s out
  EXPECT_FALSE(hud.race.objective);
  for (const GameObject* o : {hud.race.clockObject, hud.race.distObject, &hud.race.missionObject->gameObject(),
                              &hud.race.checkpointObject->gameObject()})
    EXPECT_FALSE(Shown(o)) << o->name();
  // "{0:000}" scores: the best of the profile and this run.
  race.base().stats.highscore = 7;
  // Even with the 0.4 a step may add, 3.4 still prints as 003, and it stays under the stored 7, so
  // the two texts must differ.
  race.bike().highscore = 3;
  race.Frames(2);  // at least one physics step (which adds at most 0.4)
  EXPECT_EQ(Text(hud.race._highscore), "007");
  EXPECT_EQ(Text(hud.race._currentscore), "003");
  // The run now beats the stored 7, so the best follows the run itself. 1234.6 to 1235.0 prints as
  // 1235 by rounding; cutting off the decimals could give 1234.
  race.bike().highscore = 1234.6f;
  race.Frames(2);
  EXPECT_EQ(Text(hud.race._highscore), "1235");
}

// A daily ride's scoreboard is measured against that day's best, whatever
// Endless's best or another day's is.
TEST(HudBanner, ADailyRideShowsTheDaysBestNotEndlesss) {
  // The day ridden is 2027-01-03. In the first case its 512 stands second in the list and below
  // the other day's 900, so neither taking the first entry nor taking the highest would pass. In
  // the second case that day has no entry, and the best falls back to the ride's own 3.
  struct Case {
    const char* name;
    std::vector<DailyRun> days;
    const char* best;
  } cases[] = {
      {"the day ridden before", {{"2027-01-04", 900, 1, 1}, {"2027-01-03", 512, 1, 2}}, "512"},
      {"only other days: the ride's own score", {{"2027-01-02", 900, 1, 1}}, "003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceFixture race;
    Rivals::StoreDaily(race.store(), DailyResults{c.days});
    // Higher than any score in the cases, so the text would read 7000 if Endless's best were mixed
    // in.
    race.base().stats.highscore = 7000;
    race.missions().daily = {2027, 1, 3};
    StartHud(race, Mission(MT::Overtake), HudFlags{false, false, false, false}, 0, true);
    race.Seconds(3.6);
    race.bike().highscore = 3;
    race.Frames(2);
    EXPECT_EQ(Text(race.hud().race._highscore), c.best);
    race.bike().highscore = 1234.6f;
    race.Frames(2);
    EXPECT_EQ(Text(race.hud().race._highscore), "1235") << "beaten in the ride";
  }
}

// When the race clock starts, by the banner's stay.
TEST(HudBanner, TheClockStartsWhenTheBannerHasLeft) {
  // Taking the 1.4 s of sliding and delay off the start times leaves the banner's stay: 0.5 s for
  // a returning player, 3 s in the early missions, and 5 s when near misses or combos are met for
  // the first time. The last case has the same type as the one before it, so the flag alone makes
  // the 4.5 s difference.
  struct Case {
    const char* name;
    MT type;
    HudFlags flags;
    float start;  // seconds from the first frame: 0.5 in, the stay, 0.4 + 0.5 out
  } cases[] = {
      {"returning player", MT::Ride, {true, true, true, true}, 1.9f},
      {"early missions", MT::Ride, {true, false, true, true}, 4.4f},
      {"first near-miss mission", MT::Overtake, {true, true, false, true}, 6.4f},
      {"first combo mission", MT::Combo, {true, true, true, false}, 6.4f},
      {"combo explained before", MT::Combo, {true, true, true, true}, 1.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceFixture race;
    StartHud(race, Mission(c.type), c.flags);
    // The two checks stand 0.1 s before and 0.05 s after the expected start, which pins the clock
    // to a window of 0.15 s. The goal panel must appear in that same window, and its slide to y
    // 620 is over 0.65 s after the start.
    race.Seconds(c.start - 0.1);
    EXPECT_FALSE(race.bike().startTimer);
    EXPECT_FALSE(Shown(race.hud().race.missionObject));
    race.Seconds(0.15);
    EXPECT_TRUE(race.bike().startTimer);
    EXPECT_FALSE(race.hud().race.objective);
    EXPECT_TRUE(Shown(race.hud().race.missionObject));
    EXPECT_TRUE(Shown(race.hud().race.clockObject));
    EXPECT_FALSE(Shown(race.hud().race.distObject));
    EXPECT_TRUE(Shown(race.hud().race._pause));  // the tutorial ran before
    race.Seconds(0.6);
    EXPECT_NEAR(race.hud().race.missionObject->anchoredPosition().y, 620, 1e-3);
  }
}

TEST(HudBanner, ASecondHideStartsNoSecondSlideOut) {
  RaceFixture race;
  StartHud(race, Mission(MT::DistanceOvertake, 1, 0, 3));
  race.Seconds(0.6);
  race.hud().race.HideObjective();
  race.Seconds(0.5);
  race.hud().race.HideObjective();  // mid-way: must not restart the 0.4 s delay
  race.Seconds(0.45);
  // 0.95 s have passed since the first hide, just over the 0.4 s delay and 0.5 s slide. Had the
  // second hide started over, only 0.45 s of those 0.9 s would be done and the timer would still
  // be off.
  EXPECT_TRUE(race.bike().startTimer);
  EXPECT_FALSE(Shown(race.hud().race.clockObject));
  EXPECT_TRUE(Shown(race.hud().race.distObject));
}

TEST(HudGauges, ClockStatesColoursAndTheTimerSound) {
  // The limits belong to neither band: 11.99 down to 6.01 warns, 5.99 and less is danger, and
  // exactly 12 or exactly 6 reads as normal. A change from a strict to an inclusive comparison
  // breaks one of these rows.
  struct Case {
    float t;
    const char* sprite;
    int colour;  // 0 normal, 1 warning, 2 danger
    bool sound;
  } cases[] = {
      {30, "clock_normal", 0, false}, {12, "clock_normal", 0, false}, {11.99f, "clock_warning", 1, false},
      {6.01f, "clock_warning", 1, false}, {6, "clock_normal", 0, false}, {5.99f, "clock_danger", 2, true},
      {0.2f, "clock_danger", 2, true},
  };
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 20, 100));
  race.Seconds(2);
  HUDManager& hud = race.hud();
  race.engine().SetTimeScale(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    race.bike().startTimer = false;  // hold the clock where the case puts it
    race.bike().countDownTimer = c.t;
    race.Seconds(0.2);  // the 0.1 s colour animation settles
    EXPECT_EQ(hud.race.clockIcon->sprite->name, c.sprite);
    const Color want = c.colour == 2 ? hud.dangerColor : (c.colour == 1 ? hud.warningColor : hud.normalColor);
    // Red and green are read from the dial's fill and blue from the time text, so both widgets
    // have to take on the colour.
    EXPECT_NEAR(hud.race.clockFill.widget->color.r, want.r, 1e-4);
    EXPECT_NEAR(hud.race.clockFill.widget->color.g, want.g, 1e-4);
    EXPECT_NEAR(hud.race.time.widget->color.b, want.b, 1e-4);
    EXPECT_EQ(AudioManager::Instance()->TimerPlaying(), c.sound);
  }
  // The text the bike writes: the clock rounded half to even, and the fill.
  race.bike().countDownTimer = 12.5f;
  // 12.5 of 50 seconds fills a quarter of the dial, and 12.5 rounds to the even 12, not to 13. The
  // loop left startTimer false, so the frame does not count the value down before it is written.
  race.bike().timeCounter = 50;
  race.Frame();
  EXPECT_EQ(Text(hud.race.time.widget), "12");
  EXPECT_NEAR(hud.race.clockFill.widget->fillAmount, 0.25f, 1e-5);
  // Outside Running the refresh only silences the sounds.
  race.bike().countDownTimer = 3;
  race.Frame();
  EXPECT_TRUE(AudioManager::Instance()->TimerPlaying());
  // The clock still stands at 3, well inside the danger band, so the change of state alone has to
  // stop the sound that was playing a moment ago.
  race.gm().gameState = GS::Paused;
  race.Frame();
  EXPECT_FALSE(AudioManager::Instance()->TimerPlaying());
}

TEST(HudGauges, DistanceGaugeStatesAndText) {
  // What is left decides the state: 150 m warns and 99 m is danger, while exactly 100 m is normal
  // again. At 0 m the danger sprite stays but the sound is off. The text is rounded to two
  // decimals, so 99 m, or 0.099 km, still reads 0.1.
  struct Case {
    float z;  // the stretch is 1000 m
    const char* sprite;
    bool sound;
    const char* text;
  } cases[] = {
      {500, "distance_normal", false, "0.5  KM"},   {800, "distance_normal", false, "0.2  KM"},
      {850, "distance_warning", false, "0.15  KM"}, {900, "distance_normal", false, "0.1  KM"},
      {901, "distance_danger", true, "0.1  KM"},    {1000, "distance_danger", false, "0  KM"},
  };
  RaceFixture race;
  StartHud(race, Mission(MT::DistanceOvertake, 1, 0, 50));
  race.Seconds(2);
  HUDManager& hud = race.hud();
  race.engine().SetTimeScale(0);  // frames without motion or physics: the bike stays put
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    race.Place(0, c.z);
    race.Frame();         // the bike writes what is left
    // No physics step comes while time stands still, so the refresh is called by hand. It has to
    // follow the frame, or it would judge the distance left by the case before.
    hud.OnPhysicsStep();  // the HUD's refresh
    EXPECT_EQ(hud.race.distIcon->sprite->name, c.sprite);
    EXPECT_EQ(AudioManager::Instance()->TimerPlaying(), c.sound);
    EXPECT_EQ(Text(hud.race.distRem.widget), c.text);
  }
}

TEST(HudGoal, RemainingTextsByType) {
  {
    RaceFixture race;
    StartHud(race, Mission(MT::Ride, 2, 100));
    race.engine().SetTimeScale(0);
    // 750 m into a 2 km stretch leaves 1.25 km. Time is stopped during the move and runs again for
    // the one frame that writes the text.
    race.Place(0, 750);
    race.engine().SetTimeScale(1);
    race.Frame();
    // 1.25 less the few centimetres ridden in the frame, rounded to 2 decimals
    EXPECT_EQ(Text(race.hud().race.missionText), "1.25km remaining");
    // Despite its name, playerPos holds the kilometres left, already rounded as in the text; the
    // unrounded distance would miss 1.25 by the bit ridden in the frame.
    EXPECT_FLOAT_EQ(race.hud().race.playerPos, 1.25f);
  }
  {
    RaceFixture race;
    StartHud(race, Mission(MT::Overtake, 2, 100, 10));
    for (int i = 0; i < 3; ++i) race.bike().OverTaken();
    race.Frame();
    EXPECT_EQ(Text(race.hud().race.missionText), "7 near misses remaining");
    // Nine of ten are done now, and the last one switches the text to the singular.
    for (int i = 0; i < 6; ++i) race.bike().OverTaken();
    race.Frame();
    EXPECT_EQ(Text(race.hud().race.missionText), "1 near miss remaining");
  }
  {
    RaceFixture race;
    StartHud(race, Mission(MT::Combo, 2, 100, 0, 5));
    for (int i = 0; i < 3; ++i) race.bike().OverTaken();
    race.Frame();
    EXPECT_EQ(Text(race.hud().race.missionText), "2 combo remaining");
    EXPECT_EQ(Text(race.hud().race.combo), "3x");
    EXPECT_TRUE(race.hud().race.comboObject);
    // A chain lasts 3 s and the fill is the share of it left. The tolerance allows for the timer
    // and the fill being written at slightly different moments.
    EXPECT_NEAR(race.hud().race.combofill->fillAmount, race.bike().comboTimer / 3, 0.02);
    race.Seconds(3.1);  // the chain lapses: the count of what remains rises again
    EXPECT_FALSE(race.hud().race.comboObject);
    EXPECT_EQ(Text(race.hud().race.missionText), "5 combo remaining");
  }
}

TEST(HudCheckpoints, MarkersSitAtTheirShareOfTheRouteAndTurnWhenPassed) {
  RaceFixture race;
  MissionData m = Mission(MT::Checkpoint, 0, 30);
  // The second numbers are stretches in kilometres, laid end to end: the markers lie at 500, 1500
  // and 2000 m of a 2000 m route. Their shares are 0.25, 0.75 and 1, and since x is measured from
  // the slider's middle, 0.5 is taken off: -0.25, 0.25 and 0.5 of its width.
  m.targetCheckpoint = {{10, 0.5f}, {5, 1.0f}, {5, 0.5f}};
  StartHud(race, m);
  HUDManager& hud = race.hud();
  ASSERT_EQ(hud.race.checkpointList.size(), 3u);
  EXPECT_EQ(hud.race.checkpointList[0], hud.race.checkpoint);  // the template is the first marker
  EXPECT_FLOAT_EQ(hud.race.lastCheckpointPos, 2000);
  const float w = hud.race.sliderWidth;
  ASSERT_GT(w, 0);
  const float want[] = {-0.25f * w, 0.25f * w, 0.5f * w};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(hud.race.checkpointList[static_cast<std::size_t>(i)]->anchoredPosition().x, want[i], 1e-3);
    EXPECT_NEAR(hud.race.checkpointList[static_cast<std::size_t>(i)]->anchoredPosition().y, hud.race.checkpoint->anchoredPosition().y, 1e-3);
  }
  auto sprite = [&](int i) { return hud.race.checkpointList[static_cast<std::size_t>(i)]->gameObject().GetComponent<UiImage>()->sprite; };
  EXPECT_EQ(sprite(2), hud.race.checkpointLast);
  EXPECT_EQ(sprite(0), sprite(1));  // pending markers keep the template's look

  race.Seconds(2.1);
  race.engine().SetTimeScale(0);
  // Ten metres past the first marker, so that one turns and the index moves to 1. 510 of 2000 m is
  // a fill of 0.255, and the rider's marker uses the same middle-based x as the checkpoints.
  race.Place(0, 510);
  race.engine().SetTimeScale(1);
  race.Frame();
  EXPECT_EQ(sprite(0), hud.race.checkpointComplete);
  EXPECT_EQ(hud.race.curCheckpoint, 1);
  EXPECT_NEAR(hud.race.fillImage->fillAmount, 0.255f, 0.002f);
  EXPECT_NEAR(hud.race.pos->anchoredPosition().x, (0.255f - 0.5f) * w, 0.01f * w);
}

TEST(HudCheckpoints, ASingleCheckpointIsTheFinishAtTheRightEnd) {
  RaceFixture race;
  MissionData m = Mission(MT::Checkpoint, 0, 30);
  m.targetCheckpoint = {{10, 0.8f}};
  StartHud(race, m);
  HUDManager& hud = race.hud();
  ASSERT_EQ(hud.race.checkpointList.size(), 1u);
  EXPECT_NEAR(hud.race.checkpoint->anchoredPosition().x, hud.race.sliderWidth / 2, 1e-3);
  UiImage* img = hud.race.checkpoint->gameObject().GetComponent<UiImage>();
  EXPECT_EQ(img->sprite, hud.race.checkpointLast);
  race.Seconds(2.1);
  // Reached: the finish turns; the index stays on it however far the bike goes.
  race.Place(0, 799);
  // Calling the refresh directly keeps the bike exactly where it was placed. A frame would let it
  // ride on, and 799 could no longer be told from 800, the first distance that counts as reached.
  hud.OnPhysicsStep();
  EXPECT_EQ(img->sprite, hud.race.checkpointLast);
  race.Place(0, 800);
  hud.OnPhysicsStep();
  EXPECT_EQ(img->sprite, hud.race.checkpointLastComplete);
  EXPECT_EQ(hud.race.curCheckpoint, 0);
  // A second refresh beyond the finish must leave the index at 0: the list has one marker, so an
  // index of 1 would point past its end.
  hud.OnPhysicsStep();
  EXPECT_EQ(img->sprite, hud.race.checkpointLastComplete);
  EXPECT_EQ(hud.race.curCheckpoint, 0);
}

}  // namespace
}  // namespace kestrio
