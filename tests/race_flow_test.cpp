// The race flow manager: start, the continue offer, the back key, adverts.
#include <gtest/gtest.h>

#include "data/PPSaveData.h"
#include "platform/ParticleEffect.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"
#include "services/PopupManager.h"
#include "support/RaceFixture.h"
#include "support/ServicesSupport.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;

// The sampled levels fit one pattern: nothing below 4, only even levels from 4 (4 and 6 are due, 5
// and 17 are not), and odd ones as well from 18 on (19 and 21 are due).
TEST(RaceFlow, InterstitialCadence) {
  for (int level : {0, 1, 2, 3, 5, 17}) EXPECT_FALSE(GameManager::InterstitialDue(level)) << level;
  for (int level : {4, 6, 18, 19, 20, 21, 40}) EXPECT_TRUE(GameManager::InterstitialDue(level)) << level;
}

// The cadence is asked with the zero-based mission index. Mission 3 requests nothing although its
// one-based number, 4, would be due, while mission 4 requests one. Analytics uses the one-based
// number instead.
TEST(RaceFlow, TheStartRequestsAnInterstitialByTheCadence) {
  for (const auto& [mission, requests] : {std::pair{3, 0}, std::pair{4, 1}, std::pair{5, 0}}) {
    SCOPED_TRACE(mission);
    RaceFixture race(1, 8);
    // Stored before StartRace because the start itself already records the event that is read
    // below.
    PPSaveData::setPrivacyPolicyStatus(race.store(), true);
    race.StartRace(mission);
    EXPECT_EQ(AdsManager::Instance()->interstitialRequests, requests);
    EXPECT_EQ(race.gm().gameState, GS::Running);
    EXPECT_FALSE(PopupManager::Instance()->landingScreen);
    const auto rows = test::AnalyticsRows();
    // A hard stop, since rows[0] is read next and would be out of bounds in an empty list.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, AnalyticsService::kEventLevelStart);
    // The closing quote is part of the search, so "level_4" cannot be satisfied by a longer number
    // such as level_40.
    EXPECT_NE(rows[0].parameters.find("\"level_" + std::to_string(mission + 1) + "\""), std::string::npos);
    EXPECT_TRUE(test::PendingReminders(NotificationManager::kMissionChannel).empty());
    EXPECT_EQ(race.ux().lv_5, mission > 4);
    EXPECT_TRUE(race.ux().nxt);
  }
}

TEST(RaceFlow, ACareerRaceGetsOneContinueOffer) {
  RaceFixture race;
  PPSaveData::setPrivacyPolicyStatus(race.store(), true);
  race.StartRace(0);
  // GameOver(Continue) is a request, not a final state: the first one opens the offer and sets
  // continueUsed, which decides how the second one below is answered.
  race.gm().GameOver(GS::Continue);
  EXPECT_EQ(race.gm().gameState, GS::Continue);
  EXPECT_EQ(race.hud().pause.continueCalls, 1);
  EXPECT_TRUE(race.gm().continueUsed);
  // Read after the offer, with no frame run before the reward, so the difference is exactly the 15
  // seconds granted.
  const float clock = race.bike().countDownTimer;
  race.gm().RewardedLife(true);
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  EXPECT_FLOAT_EQ(race.bike().countDownTimer, clock + 15);
  // The reward leaves the race paused. Setting the state by hand skips the countdown that would
  // normally resume it.
  race.gm().gameState = GS::Running;

  // The same request now ends the race, because the single offer is spent: the offer count stays
  // at 1 and the result screen is called instead.
  race.gm().GameOver(GS::Continue);
  EXPECT_EQ(race.gm().gameState, GS::Failed);
  EXPECT_EQ(race.hud().pause.continueCalls, 1);
  EXPECT_EQ(race.hud().result.missionCompleteCalls, 1);
  // The full list is compared, so the offer and the paid continue must add no events of their own.
  EXPECT_EQ(test::AnalyticsNames(), (std::vector<std::string>{"level_start", "level_fail"}));
  const auto reminders = test::PendingReminders(NotificationManager::kMissionChannel);
  ASSERT_EQ(reminders.size(), 1u);
  EXPECT_EQ(reminders[0].notification.text, NotificationManager::MissionText(1));
  // A finished race stays finished.
  race.gm().GameOver(GS::Failed);
  EXPECT_EQ(race.hud().result.missionCompleteCalls, 1);
}

TEST(RaceFlow, EndlessOffersAContinueAfterEveryCrash) {
  RaceFixture race;
  PPSaveData::setPrivacyPolicyStatus(race.store(), true);
  race.StartRace(0, true);
  EXPECT_EQ(test::AnalyticsNames(), std::vector<std::string>{"endless_start"});
  EXPECT_TRUE(race.ux().end);
  // The loop counter doubles as the expected number of offers. A limit of one, as in a career
  // race, would break the second round.
  for (int crash = 1; crash <= 3; ++crash) {
    race.bike().StartCrash();
    // Unlike a career crash, where the bike returns first, the offer here comes while the bike is
    // still down. RewardedLife therefore has to bring it back itself: crash flag, model and crash
    // screen.
    race.Seconds(4.1);
    EXPECT_EQ(race.gm().gameState, GS::Continue);
    EXPECT_EQ(race.hud().pause.continueCalls, crash);
    EXPECT_TRUE(race.bike().isCrashed);
    race.gm().RewardedLife(true);
    EXPECT_FALSE(race.bike().isCrashed);
    EXPECT_TRUE(race.bike().model->activeSelf());
    EXPECT_FALSE(race.hud().pause.crashScreen);
    race.gm().gameState = GS::Running;
  }
}

TEST(RaceFlow, AnUnpaidContinueNeverResumes) {
  RaceFixture race;
  race.StartRace(0);
  race.gm().GameOver(GS::Continue);
  // Without payment the state stays at Continue, and the popup is set up to fail the race when it
  // is dismissed (popFail set, popClose not).
  race.gm().RewardedLife(false);
  EXPECT_EQ(race.gm().gameState, GS::Continue);
  EXPECT_TRUE(race.hud().pause.noInternet.open());
  EXPECT_TRUE(race.hud().pause.popFail);
  EXPECT_FALSE(race.hud().pause.popClose);
  // Called directly in place of a tap on the popup; this is the step that moves the race from
  // Continue to Failed.
  race.hud().pause.PopFail();
  EXPECT_EQ(race.gm().gameState, GS::Failed);
}

TEST(RaceFlow, AnAcceptedOfferResumesAfterTheCountdown) {
  GameLevelOptions options = RaceFixture::NoWorld();
  options.acceptContinue = true;
  RaceFixture race;
  race.StartRace(0, true, options);
  race.gm().GameOver(GS::Continue);
  // The advert's durations come from the settings, so the wait below follows them when they
  // change.
  const AdServiceSettings advert = LoadAdServiceSettings();
  // The offer slides in, the player accepts, the advert loads, plays to its end and pays.
  race.Seconds(0.55 + advert.loadSeconds + advert.rewardedSeconds);
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  EXPECT_TRUE(race.hud().pause.timeCounter);
  // The two waits bracket the countdown: still paused after 2.9 s, running again by 3.1 s.
  race.Seconds(2.9);
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  race.Seconds(0.2);
  EXPECT_EQ(race.gm().gameState, GS::Running);
  EXPECT_FALSE(race.hud().pause.ads.open());
}

// The back key works in every race: the first-time flag it once waited for
// is set only by the menu, so a player starting with a race never had it.
TEST(RaceFlow, TheBackKeyWaitsForTheFirstTimeFlagThenClosesOnePopupInOrder) {
  // With tut false none of the three presses changes anything. With tut true the first opens the
  // pause menu, the second closes it but leaves the power popup, and the third closes that popup.
  for (const bool tut : {false, true}) {
    SCOPED_TRACE(tut);
    RaceFixture race;
    race.ux().tut = tut;
    race.StartRace(0);
    HUDManager& hud = race.hud();
    auto back = [&] {
      // Raised again for each call and followed by one frame, so a call is one press.
      race.engine().device().backPressedThisFrame = true;
      race.Frame();
    };
    back();
    EXPECT_EQ(hud.pause.pauseMenu.open(), tut);
    EXPECT_EQ(race.gm().gameState, tut ? GS::Paused : GS::Running);
    hud.PowerPopup(true);
    back();
    // Holds in both rounds for different reasons: with tut the press closed the menu, without it
    // the menu never opened.
    EXPECT_FALSE(hud.pause.pauseMenu.open());
    EXPECT_TRUE(hud.popups.powerPopup.open());
    back();
    EXPECT_EQ(hud.popups.powerPopup.open(), !tut);
  }
}

TEST(RaceFlow, OnlyACareerRaceClearsWasEndless) {
  for (const bool endless : {true, false}) {
    RaceFixture race;
    // Preset to true so that the career round shows it being cleared; the endless round must end
    // with it still true.
    race.missions().collection.wasEndless = true;
    race.StartRace(0, endless);
    EXPECT_EQ(race.missions().collection.wasEndless, endless);
  }
}

TEST(RaceFlow, ARentedBikeThatIsOwnedRidesAsOwned) {
  struct Case {
    bool owned;
    bool rentedAfter;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    RaceFixture race;
    // The selected bike and the rented one are the same record, so ownership of bike 1 alone
    // decides whether the rental survives the start.
    race.bikes().curBike = 1;
    race.bikes().Load();
    race.bikeRecord(1).beenOwned = c.owned;
    race.bikes().rented = true;
    race.bikes().rentIndex = 1;
    race.StartRace(0);
    EXPECT_EQ(race.gm()._Rented, c.rentedAfter);
    EXPECT_EQ(race.bikes().rented, c.rentedAfter);
  }
}

TEST(RaceFlow, AppPauseStopsTimeAndPausesTheRace) {
  RaceFixture race;
  race.StartRace(0);
  // No frame runs between the notification and the checks, so time scale, menu and state must all
  // change inside the call.
  race.engine().NotifyAppPause(true);
  EXPECT_EQ(race.engine().time().timeScale, 0.0f);
  EXPECT_TRUE(race.hud().pause.pauseMenu.open());
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  // Only the time scale is checked on return; the test makes no claim that the race resumes by
  // itself.
  race.engine().NotifyAppPause(false);
  EXPECT_EQ(race.engine().time().timeScale, 1.0f);
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

TEST(RaceFlow, AnAcceptedOfferWhoseAdvertDoesNotPayEndsTheRace) {
  GameLevelOptions options = RaceFixture::NoWorld();
  options.acceptContinue = true;
  options.advertPays = false;
  RaceFixture race;
  race.StartRace(0, true, options);
  race.gm().GameOver(GS::Continue);
  race.Seconds(0.55 + LoadAdServiceSettings().loadSeconds);  // the offer, then the unfilled request
  // An unfilled request does not fail the race at once: it waits in Continue, with the advert
  // popup closed, until the message is answered.
  EXPECT_EQ(race.gm().gameState, GS::Continue);
  EXPECT_TRUE(race.hud().pause.noInternet.open());
  EXPECT_FALSE(race.hud().pause.ads.open());
  race.Seconds(1.1);  // the player taps the popup's only button
  EXPECT_EQ(race.gm().gameState, GS::Failed);
  EXPECT_EQ(race.hud().result.missionCompleteCalls, 1);
}

TEST(RaceFlow, TheBannerStartsTheClockAfterItsTime) {
  struct Case {
    Enums::MissionType type;
    bool lv5, miss;
    double clockAt;  // 0.5 s in, the stay, 0.9 s out
  };
  // Taking off 0.5 s in and 0.9 s out leaves the stay: 4.4 gives 3 s, 6.4 gives 5 s and 1.9 gives
  // 0.5 s. A Ride is shortened by lv_5, an Overtake by miss even though lv_5 is set in both its
  // rows.
  for (const Case c : {Case{Enums::MissionType::Ride, false, false, 4.4},
                       Case{Enums::MissionType::Ride, true, false, 1.9},
                       Case{Enums::MissionType::Overtake, true, false, 6.4},
                       Case{Enums::MissionType::Overtake, true, true, 1.9}}) {
    SCOPED_TRACE(c.clockAt);
    RaceFixture race;
    race.missionRecord(0).type = c.type;
    // The Overtake rows need a goal, and one too high to be met in these few seconds, which would
    // end the race early.
    race.missionRecord(0).targetOvertake = 50;
    race.ux().lv_5 = c.lv5;
    race.ux().miss = c.miss;
    race.ux().accrt = true;
    race.StartRace(0);
    // Checks 0.05 s either side of the expected moment, for example at 4.35 s and 4.45 s in the
    // first row.
    race.Seconds(c.clockAt - 0.05);
    EXPECT_FALSE(race.bike().startTimer);
    race.Seconds(0.1);
    EXPECT_TRUE(race.bike().startTimer);
    race.Seconds(0.6);  // the explanation is marked seen when it has faded out
    // Only Overtake rows must end with miss set; Ride rows pass whatever its value.
    EXPECT_TRUE(race.ux().miss || c.type != Enums::MissionType::Overtake);
  }
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

TEST(RaceFlow, TheSpeedLinesFollowTheBike) {
  RaceFixture race;
  race.StartRace(0);
  ParticleEffect* lines = race.gm().speed;
  // Stops here on null, because the pointer is dereferenced on the next line.
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->transform().parent(), &race.bike().transform());
  struct Case {
    float kmh, startSpeed, emission;
  };
  // The figures fit a start speed of 1.5 times km/h but at least 100 (20 gives 30, raised to 100;
  // 150 gives 225), and an emission of 50 * kmh / 130 held between 10 and 50 (20 gives 7.7, raised
  // to 10; 80 gives 30.769; 150 gives 57.7, cut to 50).
  for (const Case c : {Case{20, 100, 10}, Case{80, 120, 30.769f}, Case{150, 225, 50}}) {
    race.gm().gameState = GS::Paused;  // the bike holds its speed
    race.SetKmh(c.kmh);
    race.Frame();
    EXPECT_NEAR(lines->startSpeed, c.startSpeed, 1e-3f) << c.kmh;
    EXPECT_NEAR(lines->emissionRate, c.emission, 1e-3f) << c.kmh;
  }
}

}  // namespace
}  // namespace kestrio
