// Pause and its 3-2-1 countdown, the continue offer and its ring, the crash
// overlay and the no-internet popup.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/AdService.h"
#include "services/AdsManager.h"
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

// Returns the no-world options with acceptContinue left at whatever NoWorld gives it.
// StartOwnOffer does the rest by resetting continueChoice on the HUD once the race has started.
GameLevelOptions PlayerAnswers() {
  GameLevelOptions o = RaceFixture::NoWorld();
  return o;
}

// A running career race whose continue offer the test answers itself.
void StartOwnOffer(RaceFixture& race) {
  StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{}, 0, false, PlayerAnswers());
  // Must come after StartHud, which creates the HUD, and before GameOver raises the offer. With
  // None stored, the offer stays open until a click or the end of its ring, where the headless run
  // below would answer it by itself.
  race.hud().continueChoice = HUDManager::ContinueChoice::None;
  race.Seconds(2.5);
}

// The times here add up from GameOver: the offer takes 0.5 s to slide in, then the ring drains
// over 5 s. After 3 s, 2.5 of the 5 s have gone, so the fill is 0.5. At 5.45 s the race still
// waits, and at 5.55 s it has failed.
TEST(HudContinue, AnUnansweredOfferFailsTheRaceWhenItsRingRunsOut) {
  RaceFixture race;
  StartOwnOffer(race);
  HUDManager& hud = race.hud();
  race.gm().GameOver(GS::Continue);
  EXPECT_TRUE(hud.pause.ads.open());
  EXPECT_FLOAT_EQ(hud.pause.adsFill->fillAmount, 1);
  race.Seconds(0.5 + 2.5);
  EXPECT_EQ(AdsManager::Instance()->rewarded, Enums::RewardedAds::Continue);
  EXPECT_NEAR(hud.pause.adsFill->fillAmount, 0.5f, 0.01f);
  race.Seconds(2.45);
  EXPECT_EQ(race.gm().gameState, GS::Continue);
  race.Seconds(0.1);
  EXPECT_EQ(race.gm().gameState, GS::Failed);
  EXPECT_EQ(hud.result.missionCompleteCalls, 1);
  EXPECT_FALSE(hud.pause.ads.open());  // the result step hides the offer
}

// The ring ends 5.5 s after GameOver, so the first click lands about 0.01 s before it. The second
// click finds the race already failed, and the extra second carries the clock past the ring's end.
// If either of them could fail the race again, missionCompleteCalls would reach 2.
TEST(HudContinue, DecliningInTheLastInstantEndsTheRaceOnce) {
  RaceFixture race;
  StartOwnOffer(race);
  HUDManager& hud = race.hud();
  race.gm().GameOver(GS::Continue);
  race.Seconds(5.49);
  hud.pause.adsNo->Click();
  hud.pause.adsNo->Click();
  EXPECT_EQ(race.gm().gameState, GS::Failed);
  race.Seconds(1);
  EXPECT_EQ(hud.result.missionCompleteCalls, 1);
}

TEST(HudContinue, AcceptingShowsTheAdvertThenCountsDownBackToRunning) {
  RaceFixture race;
  StartOwnOffer(race);
  HUDManager& hud = race.hud();
  // Read before GameOver, so the later check proves two things together: accepting adds 15 s, and
  // the race clock stands still while the offer and the advert are up. The 0.05 tolerance leaves
  // room for a few frames only.
  const float clock = race.bike().countDownTimer;
  race.gm().GameOver(GS::Continue);
  race.Seconds(0.6);
  // The count is compared as a difference, so the check does not depend on how many adverts the
  // manager has already shown.
  const int shows = AdsManager::Instance()->rewardedShows;
  hud.pause.adsYes->Click();
  hud.pause.adsYes->Click();  // one advert per offer
  EXPECT_TRUE(hud.pause.adsResponse);
  EXPECT_EQ(AdsManager::Instance()->rewardedShows, shows + 1);
  const AdServiceSettings advert = LoadAdServiceSettings();
  race.Seconds(advert.loadSeconds + advert.rewardedSeconds);  // the advert loads, plays and pays
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  EXPECT_NEAR(race.bike().countDownTimer, clock + 15, 0.05f);
  EXPECT_TRUE(hud.pause.timeCounter);
  EXPECT_EQ(Text(hud.pause.timeCounterText), "3");
  // Each digit stays for one second. The steps add up to 1.05 s for "2", 2.05 s for "1", 2.95 s
  // with the race still paused and 3.05 s with it running.
  race.Seconds(1.05);
  EXPECT_EQ(Text(hud.pause.timeCounterText), "2");
  race.Seconds(1);
  EXPECT_EQ(Text(hud.pause.timeCounterText), "1");
  race.Seconds(0.9);
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  race.Seconds(0.1);
  EXPECT_EQ(race.gm().gameState, GS::Running);
  EXPECT_FALSE(hud.pause.timeCounter);
  EXPECT_FALSE(hud.pause.ads.open());
  // The ring runs out after the accepted advert: the race goes on.
  race.Seconds(3);
  EXPECT_EQ(race.gm().gameState, GS::Running);
}

TEST(HudContinue, TheHeadlessRunnerAnswersItsOwnOffer) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    RaceFixture race;
    // Unlike StartOwnOffer, this test leaves continueChoice as StartHud set it, so acceptContinue
    // decides the answer. The answer comes once the offer has arrived: not at 0.45 s, but by 0.55
    // s.
    GameLevelOptions o = RaceFixture::NoWorld();
    o.acceptContinue = accept;
    StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{}, 0, false, o);
    race.Seconds(2.5);
    race.gm().GameOver(GS::Continue);
    race.Seconds(0.45);
    EXPECT_EQ(race.gm().gameState, GS::Continue);  // still sliding in
    EXPECT_FALSE(race.hud().pause.adsResponse);
    race.Seconds(0.1);
    EXPECT_TRUE(race.hud().pause.adsResponse);
    if (!accept) {
      EXPECT_EQ(race.gm().gameState, GS::Failed);
      // A declined offer ends the race at once, with no advert and no countdown left to wait for.
      continue;
    }
    const AdServiceSettings advert = LoadAdServiceSettings();
    race.Seconds(advert.loadSeconds + advert.rewardedSeconds);  // the advert loads, plays and pays
    EXPECT_EQ(race.gm().gameState, GS::Paused);
    race.Seconds(3.1);
    EXPECT_EQ(race.gm().gameState, GS::Running);
  }
}

TEST(HudPause, ResumingCountsThreeTwoOneAndAPauseDuringTheCountdownStartsAFreshOne) {
  RaceFixture race;
  StartOwnOffer(race);
  HUDManager& hud = race.hud();
  // Moves the bike so that the pause has a known distance to record: maxDist must read 321
  // straight after the click, without GameOver.
  race.Place(0, 321);
  hud.pause.pauseButton->Click();
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  EXPECT_TRUE(hud.pause.pauseMenu.open());
  EXPECT_FLOAT_EQ(race.bike().maxDist, 321);
  race.Seconds(0.6);
  EXPECT_NEAR(hud.pause.pauseMenu.box->anchoredPosition().y, 0, 1e-3);
  hud.pause.pauseContinue->Click();
  EXPECT_FALSE(hud.pause.pauseMenu.open());  // closing: a second back key does not close it again
  // The countdown starts only when the menu has finished its 0.5 s slide out. At 0.55 s it is 0.05
  // s old and shows "3", and 1.05 s later it shows "2".
  race.Seconds(0.55);
  EXPECT_FALSE(Shown(&hud.pause.pauseMenu.panel->gameObject()));
  EXPECT_TRUE(hud.pause.timeCounter);
  EXPECT_EQ(Text(hud.pause.timeCounterText), "3");
  race.Seconds(1.05);
  EXPECT_EQ(Text(hud.pause.timeCounterText), "2");
  hud.pause.pauseButton->Click();  // pause again mid-countdown
  EXPECT_FALSE(hud.pause.timeCounter);
  race.Seconds(3);
  EXPECT_EQ(race.gm().gameState, GS::Paused);  // the stopped countdown never finishes
  // Resumes through the HUD directly instead of the menu's button. The count must begin again at
  // "3" and not go on from the "2" it was stopped at.
  hud.PauseGame(false);
  race.Seconds(0.55);
  EXPECT_EQ(Text(hud.pause.timeCounterText), "3");
  race.Seconds(2.9);  // "3", "2", "1": a second each, then one frame
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  race.Seconds(0.15);
  EXPECT_EQ(race.gm().gameState, GS::Running);
}

TEST(HudPause, APauseWhileTheBannerWaitsStillLetsTheClockStartAfterResuming) {
  RaceFixture race;
  StartHud(race, Mission(MT::Ride, 50, 100), HudFlags{true, false, true, true});
  race.Seconds(1);  // the banner has arrived; its 3 s timer runs
  HUDManager& hud = race.hud();
  hud.PauseGame(true);
  race.Seconds(5);
  EXPECT_TRUE(hud.race.objective);  // its timer was stopped for good
  EXPECT_FALSE(race.bike().startTimer);
  hud.PauseGame(false);
  // 0.5 s for the menu to leave, 3.05 s for the countdown, and 0.95 s for the banner to go and the
  // clock to start. The banner's own timer is dead by now, so resuming has to do both, or the race
  // would run with startTimer still false.
  race.Seconds(0.5 + 3.05 + 0.95);
  EXPECT_EQ(race.gm().gameState, GS::Running);
  EXPECT_FALSE(hud.race.objective);
  EXPECT_TRUE(race.bike().startTimer);
}

TEST(HudPause, OnARentedBikeRestartIsGreyedOutAndDoesNothing) {
  RaceFixture race(3, 6);
  // The rental is set up before StartHud because the start of the race reads it, as the assertion
  // on _Rented confirms. rentIndex names the same bike as curBike.
  race.bikes().curBike = 2;
  race.bikes().Load();
  race.bikes().rented = true;
  race.bikes().rentIndex = 2;
  StartHud(race, Mission(MT::Ride, 50, 100));
  ASSERT_TRUE(race.gm()._Rented);
  HUDManager& hud = race.hud();
  EXPECT_FALSE(hud.pause.pauseRetry->interactable());
  EXPECT_EQ(hud.pause.pauseRetry->gameObject().GetComponent<UiImage>()->sprite, hud.result.disable);
  EXPECT_EQ(hud.pause.pauseRetryIcon->sprite, hud.result.disabledRetry);
  EXPECT_FLOAT_EQ(hud.pause.pauseRetryText->color.r, hud.disableColor.r);
  race.Seconds(2.5);
  hud.pause.pauseButton->Click();
  race.Seconds(0.6);
  hud.pause.pauseRetry->Click();
  // A few frames give a wrongly started scene change time to replace the HUD before the address is
  // compared.
  race.Frames(3);
  EXPECT_EQ(&race.hud(), &hud);  // no scene change
  EXPECT_EQ(race.gm().gameState, GS::Paused);
}

TEST(HudPause, ThePauseButtonDoesNothingOnceTheRaceHasEnded) {
  RaceFixture race;
  StartOwnOffer(race);
  // The offer is up at this point. A pause would overwrite the Continue state that the offer is
  // waiting in, so the button has to check the state first.
  race.gm().GameOver(GS::Continue);
  race.hud().pause.pauseButton->Click();
  EXPECT_EQ(race.gm().gameState, GS::Continue);
  EXPECT_FALSE(race.hud().pause.pauseMenu.open());
}

TEST(HudCrash, EachCrashShowsTheOverlayAtItsOwnSizeAndAngle) {
  RaceFixture race;
  StartOwnOffer(race);
  HUDManager& hud = race.hud();
  EXPECT_FALSE(hud.pause.crashScreen);
  // Holds the first crash's scale in x and its angle in y. The second crash has to differ in at
  // least one of them; both need not change.
  Vec3 first{};
  for (int i = 0; i < 2; ++i) {
    hud.pause.Crash();
    EXPECT_TRUE(hud.pause.crashScreen);
    const Vec3 scale = hud.pause.crashRect->transform().localScale();
    const Vec3 euler = hud.pause.crashRect->transform().localEulerAngles();
    EXPECT_GE(scale.x, 0.75f);
    EXPECT_LE(scale.x, 1.25f);
    EXPECT_FLOAT_EQ(scale.x, scale.y);
    // The lower bound sits just under zero because the angle is read back from the transform and
    // may carry a small rounding error. Since the angles are whole degrees, the upper bound makes
    // 359 the largest one allowed.
    EXPECT_GE(euler.z, -0.01f);
    EXPECT_LT(euler.z, 359.5f);
    EXPECT_NEAR(euler.z, std::round(euler.z), 1e-2);  // whole degrees
    if (i == 0) first = Vec3(scale.x, euler.z, 0);
    else EXPECT_TRUE(first.x != scale.x || first.y != euler.z);
  }
  // Assigning to crashScreen also switches the widget it holds, so hiding the overlay needs no
  // other call.
  hud.pause.crashScreen = false;
  EXPECT_FALSE(hud.pause.crashScreen.widget->enabled());
}

TEST(HudInternet, OpensAndClosesWithThePanelSlide) {
  RaceFixture race;
  StartOwnOffer(race);
  HUDManager& hud = race.hud();
  hud.Internet(true);
  EXPECT_TRUE(hud.pause.noInternet.open());
  EXPECT_NEAR(hud.pause.noInternet.panel->alpha, 0, 1e-4);
  // Half of the 0.5 s slide: the alpha is near 0.5 and the box has 720 of its 1440 units left. The
  // wide tolerances allow for the slide moving in whole frames.
  race.Seconds(0.25);
  EXPECT_NEAR(hud.pause.noInternet.panel->alpha, 0.5f, 0.05f);
  EXPECT_NEAR(hud.pause.noInternet.box->anchoredPosition().y, 720, 80);
  race.Seconds(0.3);
  EXPECT_NEAR(hud.pause.noInternet.box->anchoredPosition().y, 0, 1e-3);
  hud.Internet(false);
  // open() turns false as soon as the close begins, while the panel's object stays shown until the
  // slide is over. Code that asks whether the popup is still on screen must look at the object.
  EXPECT_FALSE(hud.pause.noInternet.open());
  EXPECT_TRUE(Shown(&hud.pause.noInternet.panel->gameObject()));  // still sliding out
  race.Seconds(0.55);
  EXPECT_FALSE(Shown(&hud.pause.noInternet.panel->gameObject()));
}

}  // namespace
}  // namespace kestrio
