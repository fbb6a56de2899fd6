// The result step: reward rows, what is paid and recorded, the result screen,
// the double reward, the final-mission panel and leaving the race.
#include <gtest/gtest.h>

#include <climits>

#include "data/MissionManager.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "services/AdsManager.h"
#include "services/PopupManager.h"
#include "hud/ResultNote.h"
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
using MS = Enums::MissionState;

// The race figures that the reward rows are worked out from. z is in metres, so 1500 stands for
// 1.5 km, and highspeedTime is in seconds. A figure left out counts as zero and earns nothing.
struct RaceFigures {
  float z = 0;
  int overtakes = 0;
  float highspeedTime = 0;
  int collectable = 0;
};

void SetFigures(RaceFixture& race, const RaceFigures& f) {
  // The time scale stays at 0 afterwards. GameOver fills in the rows and pays at once, so most
  // checks can follow directly, but a test that waits for a panel to move has to set the scale
  // back to 1 first.
  race.engine().SetTimeScale(0);  // nothing moves between here and the result step
  race.Place(0, f.z);
  BikeController& b = race.bike();
  b.overtakeCount = f.overtakes;
  b.highspeedTime = f.highspeedTime;
  b.collectable = f.collectable;
}

// The distance row pays 15 coins a kilometre, rounded up: 0.99 km gives 14.85 and so 15, 1.01 km
// gives 15.15 and so 16. 0.2 km must give exactly 3, since a tiny float excess would be rounded up
// to 4. A near miss pays 5 and a second of high speed 1, with halves going to the even number:
// 12.5 becomes 12 and 13.5 becomes 14.
TEST(HudReward, RowsPaymentAndTexts) {
  struct Case {
    const char* name;
    RaceFigures fig;
    GS end;
    // A mission that was already completed pays a fifth of its reward, cut down to a whole number:
    // 12 gives 2 and 4 gives 0.
    MS before;       // the mission's state when the race started
    int missionReward;
    bool endless;
    float dist, miss, speed, reward;
    int total;
    // In a career race this is the YES or No of the mission row. In Endless the same row shows the
    // coins picked up, which are also its reward.
    const char* missionText;
    const char* missionRewardText;
  } cases[] = {
      {"0.99 km rounds up", {990, 0, 0, 0}, GS::Completed, MS::Unlocked, 100, false, 15, 0, 0, 100, 115, "YES", "100"},
      {"1 km", {1000, 0, 0, 0}, GS::Completed, MS::Unlocked, 100, false, 15, 0, 0, 100, 115, "YES", "100"},
      {"1.01 km", {1010, 0, 0, 0}, GS::Completed, MS::Unlocked, 100, false, 16, 0, 0, 100, 116, "YES", "100"},
      {"0.2 km, no float drift", {200, 0, 0, 0}, GS::Completed, MS::Unlocked, 0, false, 3, 0, 0, 0, 3, "YES", "0"},
      {"near misses and high speed", {1500, 7, 12.5f, 0}, GS::Completed, MS::Unlocked, 50, false, 23, 35, 12, 50, 120,
       "YES", "50"},
      {"high speed rounds half to even", {0, 0, 13.5f, 0}, GS::Completed, MS::Unlocked, 0, false, 0, 0, 14, 0, 14,
       "YES", "0"},
      {"replay pays a fifth", {1000, 0, 0, 0}, GS::Completed, MS::Completed, 12, false, 15, 0, 0, 2, 17, "YES", "2"},
      {"replay of a small reward", {1000, 0, 0, 0}, GS::Completed, MS::Completed, 4, false, 15, 0, 0, 0, 15, "YES", "0"},
      {"failed: no mission reward", {2000, 3, 5, 0}, GS::Failed, MS::Unlocked, 100, false, 30, 15, 5, 0, 50, "No", "-"},
      {"endless pays the coins", {3000, 4, 20, 17}, GS::Failed, MS::Unlocked, 100, true, 45, 20, 20, 17, 102, "17",
       "17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceFixture race;
    MissionData m = Mission(MT::Ride, 50, 100);
    m.missionReward = c.missionReward;
    m.state = c.before;
    StartHud(race, m, HudFlags{}, 0, c.endless);
    race.Seconds(2.5);
    // Taken after the start and before GameOver, so the difference further down is the result
    // step's payment and nothing else.
    const int coinsBefore = race.base().stats.reward;
    SetFigures(race, c.fig);
    race.gm().GameOver(c.end);
    HUDManager& hud = race.hud();
    EXPECT_FLOAT_EQ(hud.result._dist, c.dist);
    EXPECT_FLOAT_EQ(hud.result._miss, c.miss);
    EXPECT_FLOAT_EQ(hud.result._speed, c.speed);
    EXPECT_FLOAT_EQ(hud.result._reward, c.reward);
    EXPECT_EQ(hud.result.totalReward, c.total);
    EXPECT_EQ(race.base().stats.reward - coinsBefore, c.total);
    EXPECT_EQ(hud.result.coinsPaid, c.total);
    EXPECT_EQ(Text(hud.result.reward), std::to_string(c.total));
    EXPECT_EQ(Text(hud.result.mission), c.missionText);
    EXPECT_EQ(Text(hud.result.missionReward), c.missionRewardText);
    EXPECT_EQ(Text(hud.result.distReward), FormatFloat(c.dist));
    EXPECT_EQ(Text(hud.result.missionStatic), c.endless ? "COINS COLLECTED" : "MISSION");
    EXPECT_EQ(Shown(hud.result.status), !c.endless);
    // The two buttons are never shown together: a completed race offers to double the reward, any
    // other end offers a retry.
    EXPECT_EQ(Shown(hud.result.xDouble), c.end == GS::Completed);
    EXPECT_EQ(Shown(hud.result.retry), c.end != GS::Completed);
    EXPECT_FALSE(Shown(hud.race.hUD));
    // Saved at once.
    EXPECT_NE(race.store().GetString("save")->find("\"reward\": " + std::to_string(race.base().stats.reward)),
              std::string::npos);
  }
}

// The best score and the top speed keep the better of the saved figure and
// the race's: a worse race leaves them alone.
TEST(HudReward, RowTextsAndLifetimeStatistics) {
  // The score is rounded, halves to even, before it is compared and stored: 456.5 becomes 456 and
  // beats the saved 100, while 80.5 becomes 80 and loses. The top speed is kept unrounded, so
  // 119.5 stays below the saved 120.
  struct Case {
    float score, speed;
    const char* scoreText;
    int bestScore;
    float topSpeed;
  };
  for (const Case c : {Case{456.5f, 150, "456", 456, 150}, Case{80.5f, 119.5f, "80", 100, 120}}) {
    SCOPED_TRACE(c.score);
    RaceFixture race;
    StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{}, 0, true);
    race.Seconds(2.5);
    UserStats& s = race.base().stats;
    // These figures are set after StartHud so that nothing done at the race start can shift them.
    // The totals then grow by the race's own figures: time 10 + 30, crashes 1 + 2, overtakes 2 +
    // 6.
    s.highscore = 100;
    s.speed = 120;
    s.time = 10;
    s.distance = 1;
    s.crash = 1;
    s.overtake = 2;
    SetFigures(race, {1234, 6, 7.4f, 3});
    BikeController& b = race.bike();
    b.highscore = c.score;
    b.statTime = 30;
    b.crash = 2;
    b.highspeed = c.speed;
    // Puts the race in the state it has while a continue offer is open, so it fails from there, as
    // it does when the ring runs out.
    race.gm().gameState = GS::Continue;
    race.gm().GameOver(GS::Failed);
    HUDManager& hud = race.hud();
    EXPECT_EQ(Text(hud.result.missionScore), c.scoreText);  // round half to even
    EXPECT_EQ(Text(hud.result.dist), "1.23 km");
    EXPECT_EQ(Text(hud.result.overtake), "6");
    EXPECT_EQ(Text(hud.result.overtakeReward), "30");
    EXPECT_EQ(Text(hud.result.high), "7 sec");
    EXPECT_EQ(Text(hud.result.highspeedReward), "7");
    EXPECT_FLOAT_EQ(s.time, 40);
    EXPECT_NEAR(s.distance, 1 + 1.234f, 1e-4);  // min(z, maxDist): GameOver recorded z
    EXPECT_EQ(s.crash, 3);
    EXPECT_EQ(s.highscore, c.bestScore);
    EXPECT_FLOAT_EQ(s.speed, c.topSpeed);
    EXPECT_EQ(s.overtake, 8);
  }
}

// A saved mission copy is not checked like the shipped assets: a reward of
// 2147483647 once paid -2147483648 coins, and full counters wrapped.
TEST(HudReward, HugeFiguresSaturateInsteadOfWrapping) {
  RaceFixture race;
  MissionData m = Mission(MT::Ride, 50, 100);
  m.missionReward = INT_MAX;
  UserStats& s = race.base().stats;
  // Set before StartHud because the race count goes up at the start. The other counters are filled
  // afterwards, since the result step is what adds to them.
  s.count = INT_MAX;
  StartHud(race, m);
  race.Seconds(2.5);
  EXPECT_EQ(s.count, INT_MAX);  // the race start did not wrap the race count
  // Only 10 coins of room are left, while the race earns the largest int before the 15 for
  // distance and 25 for near misses are even added. Both the sum of the rows and the balance have
  // to stop at the limit separately.
  s.reward = INT_MAX - 10;
  s.overtake = INT_MAX - 1;
  s.crash = INT_MAX;
  SetFigures(race, {1000, 5, 0, 0});
  race.bike().crash = 3;
  race.gm().GameOver(GS::Completed);
  HUDManager& hud = race.hud();
  EXPECT_EQ(hud.result.totalReward, INT_MAX);
  // coinsPaid holds the full reward of the race, although the balance could rise by only 10. It is
  // not a measure of how far the balance moved.
  EXPECT_EQ(hud.result.coinsPaid, INT_MAX);
  EXPECT_EQ(s.reward, INT_MAX);
  EXPECT_EQ(s.overtake, INT_MAX);
  EXPECT_EQ(s.crash, INT_MAX);
}

TEST(HudResultNote, ALostMissionSaysWhatEndedItAndWhatWasMissing) {
  struct Case {
    // After the kind come the clock, the distance ridden and the distance set in metres, then
    // pairs of reached and needed for near misses and for the combo, and last the checkpoints
    // passed. One passed checkpoint makes the note name checkpoint 2. A clock below zero means
    // time ran out; with time left, a Ride or Overtake loss is called a crash.
    LostRace race;
    const char* note;
  } cases[] = {
      {{MT::Ride, -0.1f, 1600, 2000}, "Time ran out, 0.4 km short"},
      {{MT::Ride, -0.1f, 1999.5, 2000}, "Time ran out, 0.1 km short"},  // never "0.0 km"
      {{MT::Ride, 12, 700, 2000}, "Crashed, 1.3 km short"},
      {{MT::Checkpoint, -1, 2500, 3000, 0, 0, 0, 0, 1}, "Time ran out, 0.5 km short of checkpoint 2"},
      {{MT::Overtake, -1, 900, 0, 7, 10}, "Time ran out, 3 near misses short"},
      {{MT::Overtake, 20, 900, 0, 9, 10}, "Crashed, 1 near miss short"},
      // This kind has no clock: only the distance limit or a crash ends it.
      {{MT::DistanceOvertake, -5, 3100, 3000, 8, 10}, "Distance used up, 2 near misses short"},
      {{MT::DistanceOvertake, -5, 1200, 3000, 8, 10}, "Crashed, 2 near misses short"},
      {{MT::Combo, -1, 900, 0, 0, 0, 3, 5}, "Time ran out, best combo x3 of x5"},
  };
  // FailReason needs only these figures, so the wording is tested without starting a race. The
  // shortfall is given in kilometres with one decimal: 2000 - 700 metres reads as 1.3 km.
  for (const Case& c : cases) EXPECT_EQ(FailReason(c.race), c.note);
}

// What the result screen says under its badge, and that Endless has no NEXT.
TEST(HudResultNote, FailedCompletedAndEndlessResults) {
  struct Case {
    const char* name;
    bool endless;
    GS end;
    float clock;      // the bike's count-down when the race ends
    float score;      // Endless: the run's score against a saved best of 100
    const char* note;  // empty: no note shown
    bool nextShown;
    int bestAfter;
  } cases[] = {
      {"time ran out", false, GS::Failed, -0.2f, 0, "Time ran out, 1.2 km short", true, 100},
      {"crash", false, GS::Failed, 30, 0, "Crashed, 1.2 km short", true, 100},
      {"completed", false, GS::Completed, 30, 0, "", true, 100},
      {"endless new best", true, GS::Failed, 0, 150.4f, "NEW BEST!", false, 150},
      {"endless short of the best", true, GS::Failed, 0, 80, "BEST 100", false, 100},
      {"endless level with the best", true, GS::Failed, 0, 100.2f, "BEST 100", false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceFixture race;
    // The mission's distance is 2 km and SetFigures puts the bike at 800 m, which is where the 1.2
    // km in the failed cases comes from.
    StartHud(race, Mission(MT::Ride, 2, 100), HudFlags{}, 0, c.endless);
    race.Seconds(2.5);
    // The best score has to be in place before GameOver, because the note compares the run with
    // the old best and the same step then stores the new one. The score is compared after
    // rounding: 100.2 becomes 100, which only equals the best and earns no "NEW BEST!".
    race.base().stats.highscore = 100;
    SetFigures(race, {800, 0, 0, 0});
    BikeController& b = race.bike();
    b.countDownTimer = c.clock;
    b.highscore = c.score;
    if (c.end == GS::Failed) race.gm().gameState = GS::Continue;
    race.gm().GameOver(c.end);
    HUDManager& hud = race.hud();
    ASSERT_NE(hud.result.resultNote, nullptr);
    // A completed career race has nothing to explain, so the note's object is hidden, not just
    // left with an empty text.
    EXPECT_EQ(Shown(&hud.result.resultNote->gameObject()), *c.note != 0);
    if (*c.note) {
      EXPECT_EQ(Text(hud.result.resultNote), c.note);
    }
    EXPECT_EQ(Shown(hud.result.next), c.nextShown);
    EXPECT_EQ(race.base().stats.highscore, c.bestAfter);
  }
}

TEST(HudResultScreen, ButtonsComeAliveWhenTheScreenHasArrived) {
  struct Case {
    GS end;
    // The wait before the screen starts to move, longer after a completed race. The slide then
    // takes another 0.5 s, so the buttons come alive 1.5 s or 1 s after GameOver.
    float delay;
  } cases[] = {{GS::Completed, 1.0f}, {GS::Failed, 0.5f}};
  for (const Case& c : cases) {
    RaceFixture race(3, 8);
    StartHud(race, Mission(MT::Ride, 50, 100));
    race.Seconds(2.5);
    race.gm().GameOver(c.end);
    HUDManager& hud = race.hud();
    ASSERT_TRUE(hud.result.gameOver.open());
    // The buttons are dead from the moment the screen opens until it has arrived, so a tap meant
    // for the race cannot set off a choice while the screen is still moving.
    for (UiButton* b : {hud.result.home, hud.result.retry, hud.result.xDouble, hud.result.next}) EXPECT_FALSE(b->interactable());
    EXPECT_NEAR(hud.result.gameOver.box->anchoredPosition().y, 1440, 1e-3);
    race.Seconds(c.delay + 0.45);
    EXPECT_FALSE(hud.result.home->interactable());
    race.Seconds(0.1);
    EXPECT_NEAR(hud.result.gameOver.box->anchoredPosition().y, 0, 1e-3);
    EXPECT_NEAR(hud.result.gameOver.panel->alpha, 1, 1e-3);
    EXPECT_TRUE(hud.result.home->interactable());
    // Checked for the failed race too, where the button is hidden: coming alive and being shown
    // are decided separately. The next button is the one with a further condition.
    EXPECT_TRUE(hud.result.xDouble->interactable());
    // A failure with the next mission still locked leaves next greyed out.
    EXPECT_EQ(hud.result.next->interactable(), c.end == GS::Completed);
  }
}

// REPLAY only where the game can show a replay (the window sets the way to);
// it comes alive with the other buttons and asks for the race just ridden.
TEST(HudResultScreen, ReplayIsOfferedWhereTheGameCanShowItAndAsksForTheLastRace) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "in the window" : "nobody to show it");
    RaceFixture race(3, 8);
    StartHud(race, Mission(MT::Ride, 50, 100));
    HUDManager& hud = race.hud();
    PopupManager* popups = hud.services.popups;
    ASSERT_NE(popups, nullptr);
    ASSERT_NE(hud.result.replayButton, nullptr);
    int asked = 0;
    // The callback has to be set before GameOver, because the result step looks for it when it
    // decides whether to show the button.
    if (window) popups->watchLastRace = [&asked] { ++asked; };
    race.Seconds(2.5);
    race.gm().GameOver(GS::Completed);
    EXPECT_EQ(Shown(hud.result.replayButton), window);
    EXPECT_FALSE(hud.result.replayButton->interactable());
    race.Seconds(1.6);
    EXPECT_TRUE(hud.result.replayButton->interactable());
    // The click goes through even when the button is hidden, as it is interactable by now. Without
    // a callback it must simply do nothing.
    hud.result.replayButton->Click();
    EXPECT_EQ(asked, window ? 1 : 0);
    // The callback refers to asked, which lives only for this pass of the loop. Clearing it here
    // keeps the popup manager from holding a reference to a variable that is gone.
    popups->watchLastRace = nullptr;
  }
}

TEST(HudResultScreen, InterstitialOnlyAfterCompletionByTheCadence) {
  struct Case {
    // Counted from zero, so 4 and 19 are the fifth and the twentieth mission. Their neighbours 3
    // and 5 stay without an advert, and so does mission 4 when the race is lost.
    int mission;
    GS end;
    bool shown;
  } cases[] = {{3, GS::Completed, false}, {4, GS::Completed, true}, {5, GS::Completed, false},
               {19, GS::Completed, true}, {4, GS::Failed, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    // With 21 missions, number 19 is not the last one. If it were, the final panel would come up
    // instead of the result screen and no advert would be shown.
    RaceFixture race(3, 21);
    StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{}, c.mission);
    race.Seconds(2.5);
    // The log is the evidence here: the text "show add" marks an interstitial. Capturing starts
    // before GameOver and lasts 1.6 s, past the 1.5 s the result screen needs to arrive, and is
    // switched off again so later cases log as usual.
    log::CaptureForTests(true);
    race.gm().GameOver(c.end);
    race.Seconds(1.6);
    const std::string logged = log::TakeCaptured();
    log::CaptureForTests(false);
    EXPECT_EQ(logged.find("show add") != std::string::npos, c.shown);
  }
}

TEST(HudResultScreen, TheLastMissionShowsTheFinalPanelInstead) {
  // Four missions, and the race below starts mission 3 counted from zero, so completing it leaves
  // no mission to go on to.
  RaceFixture race(3, 4);
  MissionData m = Mission(MT::Ride, 50, 100);
  StartHud(race, m, HudFlags{}, 3);
  race.Seconds(2.5);
  log::CaptureForTests(true);
  race.gm().GameOver(GS::Completed);
  race.Seconds(1.6);
  const std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  HUDManager& hud = race.hud();
  EXPECT_TRUE(hud.result._level100.open());
  EXPECT_FALSE(hud.result.gameOver.open());
  EXPECT_NEAR(hud.result._level100.panel->alpha, 1, 1e-3);
  EXPECT_EQ(logged.find("show add"), std::string::npos);
  EXPECT_TRUE(race.ux().end);
  EXPECT_TRUE(race.missions().collection.wasEndless);
  // Looks at the stored text as well as the collection in memory: the unlocked Endless mode must
  // already be saved when the panel is up.
  EXPECT_NE(race.store().GetString("mission")->find("\"wasEndless\": true"), std::string::npos);
  EXPECT_GT(race.base().stats.reward, 0);  // paid all the same
}

TEST(HudDoubleReward, APaidAdvertDoublesTheCoinsAndEveryRow) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
  SetFigures(race, {1000, 2, 3, 0});
  // SetFigures stopped time, and the waits below need the result screen and the reward popup to
  // move.
  race.engine().SetTimeScale(1);
  const int before = race.base().stats.reward;
  race.gm().GameOver(GS::Completed);
  HUDManager& hud = race.hud();
  const int total = hud.result.totalReward;
  // 1 km pays 15, two near misses pay 10, three seconds of high speed pay 3, and the mission pays
  // 100.
  ASSERT_EQ(total, 15 + 10 + 3 + 100);
  EXPECT_EQ(AdsManager::Instance()->rewarded, Enums::RewardedAds::DoubleReward);
  race.Seconds(1.6);
  hud.result.Reward(true);  // what the advert manager calls when the video paid
  // GameOver has already paid the total once, so Reward adds the same sum a second time and not
  // twice the sum.
  EXPECT_EQ(race.base().stats.reward - before, 2 * total);
  EXPECT_EQ(hud.result.coinsPaid, 2 * total);
  EXPECT_EQ(Text(hud.result.curReward), std::to_string(total));
  EXPECT_EQ(Text(hud.result.newReward), std::to_string(2 * total));
  EXPECT_TRUE(hud.result.rewardPopup.open());
  EXPECT_TRUE(Shown(hud.result.retry));
  EXPECT_FALSE(Shown(hud.result.xDouble));
  // The rows keep their single figures while the popup is up and change only once it has left. The
  // coins, by contrast, are paid at once, so closing the game during the popup loses nothing from
  // the balance in memory.
  EXPECT_EQ(Text(hud.result.distReward), "15");
  race.Seconds(0.5 + 1 + 0.6);  // arrives, stays 1 s, leaves
  EXPECT_FALSE(hud.result.rewardPopup.open());
  EXPECT_EQ(Text(hud.result.distReward), "30");
  EXPECT_EQ(Text(hud.result.overtakeReward), "20");
  EXPECT_EQ(Text(hud.result.highspeedReward), "6");
  EXPECT_EQ(Text(hud.result.missionReward), "200");
  EXPECT_EQ(Text(hud.result.reward), std::to_string(2 * total));
}

TEST(HudDoubleReward, AnUnpaidAdvertOpensTheNoInternetPopupWithItsCloseButton) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
  race.gm().GameOver(GS::Completed);
  race.Seconds(1.6);
  const int before = race.base().stats.reward;
  HUDManager& hud = race.hud();
  hud.result.Reward(false);
  EXPECT_EQ(race.base().stats.reward, before);
  EXPECT_TRUE(hud.pause.noInternet.open());
  // The popup is shared, and these two flags choose what it shows. Here the close button has to be
  // the one switched on, or the player would have no way out of it.
  EXPECT_FALSE(hud.pause.popFail);
  EXPECT_TRUE(hud.pause.popClose);
  // The offer to double is used up whether or not the advert paid: retry takes its place in both
  // cases.
  EXPECT_TRUE(Shown(hud.result.retry));
  EXPECT_FALSE(Shown(hud.result.xDouble));
  race.Seconds(0.6);
  hud.pause.popCloseButton->Click();
  race.Seconds(0.6);
  EXPECT_FALSE(hud.pause.noInternet.open());
}

TEST(HudLeaving, QuittingFromThePausePaysTheRideOnceWithoutAResultScreen) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
  HUDManager& hud = race.hud();
  hud.pause.pauseButton->Click();
  ASSERT_EQ(race.gm().gameState, GS::Paused);
  // The figures are set after the pause because the pause click records the bike's position of
  // that moment.
  SetFigures(race, {2000, 4, 10, 0});
  // The distance that counts is limited by maxDist, which normally follows from a pause or from
  // GameOver. The bike was moved after the pause and GameOver is never called here, so the test
  // raises it by hand.
  race.bike().maxDist = 2000;
  const int before = race.base().stats.reward;
  const float km = race.base().stats.distance;
  race.Seconds(0.6);
  hud.pause.pauseHome->Click();
  hud.pause.pauseHome->Click();  // a second tap while the scene changes pays nothing more
  // 2 km pay 30, four near misses 20 and ten seconds of high speed 10. The mission's reward is
  // missing from the sum, because a race that is quit has not completed it.
  EXPECT_EQ(race.base().stats.reward - before, 30 + 20 + 10);
  EXPECT_NEAR(race.base().stats.distance - km, 2, 1e-4);
  EXPECT_FALSE(hud.result.gameOver.open());
  EXPECT_EQ(hud.result.missionCompleteCalls, 0);
}

TEST(HudLeaving, WithoutAMenuHomeLeadsIntoTheNextRace) {
  RaceFixture race(3, 6);
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
  race.gm().GameOver(GS::Completed);
  race.Seconds(1.6);
  // The test relies on there being no menu scene. With one, home would have somewhere else to go
  // and the message looked for below would not fit.
  ASSERT_FALSE(race.engine().HasScene("MainMenu"));
  log::CaptureForTests(true);
  race.hud().result.home->Click();
  const std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_NE(logged.find("home leads into the next race"), std::string::npos);
  // The mission number moves on during the click itself, before the next scene is loaded, so it
  // can be checked without waiting.
  EXPECT_EQ(race.missions().curMission, 1);  // a completed race moves on
  ASSERT_TRUE(test::WaitForNextRace(race));
  EXPECT_EQ(race.engine().activeScene(), "GameLevel");
}

TEST(HudLeaving, NextAndRetryFollowWhatTheMissionEndSet) {
  RaceFixture race(3, 6);
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
  race.gm().GameOver(GS::Completed);
  race.Seconds(1.6);
  // The mission end has already decided what the next button will do. With the next mission within
  // reach it is NextMission; the power popup test shows the other outcome for the same button.
  ASSERT_EQ(race.hud().result.nextAction, HUDManager::NextAction::NextMission);
  race.hud().result.next->Click();
  EXPECT_EQ(race.missions().curMission, 1);
  ASSERT_TRUE(test::WaitForNextRace(race));
  // Checked only after the wait: the click changes the number at once, but the loaded race is what
  // must be using the second mission's record. Comparing addresses shows it is that very record
  // and not one that merely looks the same.
  EXPECT_EQ(race.missions().data, &race.missionRecord(1));
  EXPECT_EQ(race.engine().activeScene(), "GameLevel");
}

}  // namespace
}  // namespace kestrio
