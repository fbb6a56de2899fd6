// The local ad service and the advert manager: event order, payouts, main-thread
// delivery, dispatch by reward kind and the interstitial retries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "menu/MenuManager.h"
#include "platform/AdService.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "scenes/PersistentObjects.h"
#include "services/AdsManager.h"
#include "services/PopupManager.h"
#include "support/GameStart.h"
#include "support/RaceFixture.h"

namespace kestrio {
namespace {

// The length of one simulated frame. The Seconds helpers below turn times into whole numbers of
// these, so waits are exact in frames and do not depend on the wall clock.
constexpr float kFrame = 1.0f / 60.0f;
using Kind = Enums::RewardedAds;
using GS = Enums::GameState;

// An ad service on its own object with every event written to a list. A
// loaded advert is shown at once, as the advert manager does.
struct ServiceRig {
  Engine engine;
  AdService* service = nullptr;
  std::vector<std::string> events;
  std::thread::id mainThread = std::this_thread::get_id();
  // Once set it stays set, so a single callback from another thread at any point of a test is
  // still seen at the end.
  bool offThread = false;
  // The rig's own copy. The constructor copies it into the service, so a test that changes
  // service->settings later does not change the figures read from here.
  AdServiceSettings settings = LoadAdServiceSettings();

  // The handlers capture this, so a rig has to stay where it was built. Tests may replace single
  // handlers afterwards, and those that want the advert to close by itself turn autoClose back on.
  explicit ServiceRig(AdFill fill = AdFill::Ok) {
    service = &engine.CreateObject("Ads").AddComponent<AdService>();
    service->settings = settings;
    service->settings.fill = fill;
    service->autoClose = false;  // the viewer closes it
    service->Initialize(settings.interstitialUnit);
    service->PrepareInterstitialNetworks({settings.interstitialUnit});
    service->PrepareRewardedNetworks(settings.rewardedUnits);
    AdService::Events& e = service->events;
    // Showing from inside the loaded callback means that a successful load is followed by either a
    // show or a failure to show, without the test asking for it.
    e.interstitialLoaded = [this](const std::string& u) { Note("loaded"); service->ShowInterstitial(u); };
    e.interstitialFailed = [this](const std::string&, const std::string& err) { Note("failed: " + err); };
    e.interstitialFailedToShow = [this](const std::string&, const std::string& err) { Note("failed to show: " + err); };
    e.interstitialShown = [this](const std::string&) { Note("shown"); };
    e.interstitialDismissed = [this](const std::string&) { Note("dismissed"); };
    e.interstitialExpired = [this](const std::string&) { Note("expired"); };
    e.rewardedLoaded = [this](const std::string& u) { Note("loaded"); service->ShowRewardedVideo(u); };
    e.rewardedFailed = [this](const std::string&, const std::string& err) { Note("failed: " + err); };
    e.rewardedShown = [this](const std::string&) { Note("shown"); };
    e.rewardedReceivedReward = [this](const std::string&, const std::string&, float) { Note("reward"); };
    e.rewardedClosed = [this](const std::string&) { Note("closed"); };
    e.rewardedFailedToPlay = [this](const std::string&, const std::string& err) { Note("failed to play: " + err); };
    e.rewardedClicked = [this](const std::string&) { Note("clicked"); };
  }
  void Note(std::string what) {
    if (std::this_thread::get_id() != mainThread) offThread = true;
    events.push_back(std::move(what));
  }
  // The last of the five rewarded units. The settings test further down asserts that there are
  // five, which keeps index 4 in range.
  const std::string& rewardedUnit() const { return settings.rewardedUnits[4]; }
  // Adding 0.5 before the cast rounds to the nearest frame: 0.1 s is 6 frames and 0.05 s is 3. A
  // plain cast could lose a frame when the product falls just under a whole number.
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.Step(kFrame);
  }
};

using Events = std::vector<std::string>;

TEST(AdService, EventsComeInTheOrderOfARealServiceForEveryFill) {
  struct Case {
    AdFill fill;
    bool rewarded;
    Events expected;
  };
  // An advert without fill stops at the load. One that fails to show differs by kind: a rewarded
  // advert still reports closed after the failure, an interstitial reports no dismissal.
  const Case cases[] = {
      {AdFill::Ok, true, {"loaded", "shown", "reward", "closed"}},
      {AdFill::NoFill, true, {"failed: no fill"}},
      {AdFill::FailToShow, true, {"loaded", "failed to play: failed to show", "closed"}},
      {AdFill::Ok, false, {"loaded", "shown", "dismissed"}},
      {AdFill::NoFill, false, {"failed: no fill"}},
      {AdFill::FailToShow, false, {"loaded", "failed to show: failed to show"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fill " << static_cast<int>(c.fill) << (c.rewarded ? " rewarded" : " interstitial"));
    ServiceRig rig(c.fill);
    rig.service->autoClose = true;
    if (c.rewarded) rig.service->RequestRewardedVideo(rig.rewardedUnit());
    else rig.service->RequestInterstitial(rig.settings.interstitialUnit);
    // Stops 0.1 s short of the load time, so that an answer given at once, even a failure, is
    // caught.
    rig.Seconds(rig.settings.loadSeconds - 0.1);
    EXPECT_TRUE(rig.events.empty()) << "answered before the load time";
    // Covers the 0.1 s left of the load plus a margin, then the length of both advert kinds. That
    // is more than either needs, so one wait serves all six cases.
    rig.Seconds(0.2 + rig.settings.rewardedSeconds + rig.settings.interstitialCloseSeconds);
    EXPECT_EQ(rig.events, c.expected);
    EXPECT_FALSE(rig.service->showing());
  }
}

TEST(AdService, TheRewardNeedsTheWholeAdvert) {
  // Closed by the viewer after `watched` seconds of a 5 s advert.
  struct Case {
    double watched;
    Events expected;
  };
  // The times sit on both sides of the 5 s mark. The advert may have been up for about 0.05 s
  // before the watching is counted, so 4.8 means at most some 4.85 s and still earns nothing.
  const Case cases[] = {
      {0.5, {"loaded", "shown", "closed"}},
      {4.8, {"loaded", "shown", "closed"}},
      {5.2, {"loaded", "shown", "reward", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watched);
    ServiceRig rig;
    rig.service->RequestRewardedVideo(rig.rewardedUnit());
    rig.Seconds(rig.settings.loadSeconds + 0.05);
    ASSERT_TRUE(rig.service->showing());
    rig.Seconds(c.watched);
    EXPECT_EQ(rig.service->closeActive(), c.watched > rig.settings.rewardedSeconds);
    // Close() takes effect even before closeActive is true, as in the 0.5 s case. The viewer then
    // gets the closed event without a reward.
    rig.service->Close();
    rig.Seconds(0.1);
    EXPECT_EQ(rig.events, c.expected);
  }
}

TEST(AdService, EventsArriveOnTheMainThreadDuringFramesOnly) {
  ServiceRig rig;
  rig.engine.SetTimeScale(0);  // a paused game: the service runs on unscaled time
  std::size_t shownBefore = 0, shownAfter = 0;
  // Replaces the rig's handler to measure the event list on either side of the show call.
  rig.service->events.rewardedLoaded = [&](const std::string& u) {
    rig.Note("loaded");
    shownBefore = rig.events.size();
    rig.service->ShowRewardedVideo(u);
    shownAfter = rig.events.size();  // "shown" is not delivered inside the call
  };
  rig.service->RequestRewardedVideo(rig.rewardedUnit());
  rig.service->RequestRewardedVideo(rig.rewardedUnit());  // a second request while loading changes nothing
  EXPECT_TRUE(rig.events.empty());
  rig.Seconds(rig.settings.loadSeconds + 0.05);
  EXPECT_EQ(shownBefore, shownAfter);
  // The equal sizes above would also hold if the handler had not run, since both start at 0. This
  // list proves that it ran, and that two requests gave a single load.
  ASSERT_EQ(rig.events, (Events{"loaded", "shown"}));
  // The advert has already been up for a few frames, so a full advert length from here is enough
  // for the reward to arrive before Close().
  rig.Seconds(rig.settings.rewardedSeconds);
  rig.service->Close();
  EXPECT_EQ(rig.events.back(), "reward") << "the close is delivered in the next frame, not inside Close()";
  rig.engine.Step(kFrame);
  EXPECT_EQ(rig.events.back(), "closed");
  EXPECT_FALSE(rig.offThread);
  // The counter goes up for each call, including the one that was ignored because a load was under
  // way.
  EXPECT_EQ(rig.service->rewardedRequests, 2);
}

TEST(AdService, ErrorsForUnknownUnitsAnUninitialisedServiceAndExpiredAdverts) {
  ServiceRig rig;
  // Well formed as an id but not among the prepared units, so it is refused by the lookup and not
  // for its shape. The answer still comes with a frame, without the load time.
  rig.service->RequestRewardedVideo("0123456789abcdef0123456789abcdef");
  rig.engine.Step(kFrame);
  EXPECT_EQ(rig.events, (Events{"failed: unknown ad unit"}));

  // Its units are prepared but Initialize is left out. The same unit loads on the rig's service,
  // so the missing call is the one thing that makes the request fail.
  AdService& fresh = rig.engine.CreateObject("Fresh").AddComponent<AdService>();
  fresh.PrepareRewardedNetworks(rig.settings.rewardedUnits);
  std::string error;
  fresh.events.rewardedFailed = [&error](const std::string&, const std::string& e) { error = e; };
  fresh.RequestRewardedVideo(rig.rewardedUnit());
  rig.engine.Step(kFrame);
  EXPECT_EQ(error, "not initialized");

  rig.events.clear();
  // Set on the service's own copy. Expiry runs from the load, so the wait below ends 0.1 s after
  // it is due.
  rig.service->settings.expirySeconds = 1;
  rig.service->events.interstitialLoaded = [&rig](const std::string&) { rig.Note("loaded"); };  // not shown
  rig.service->RequestInterstitial(rig.settings.interstitialUnit);
  rig.Seconds(rig.settings.loadSeconds + 1.1);
  EXPECT_EQ(rig.events, (Events{"loaded", "expired"}));
  EXPECT_FALSE(rig.service->IsReady(rig.settings.interstitialUnit));
}

TEST(AdService, TheDrawnAdvertsCloseButtonWorksOnlyOnceTheCountdownEnds) {
  ServiceRig rig;
  rig.engine.device().screenWidth = 1280;
  rig.engine.device().screenHeight = 720;
  rig.service->present = true;
  // With a single advert in the list the headline to expect is certain.
  rig.service->adverts = {{"New in the garage: Bramblet", "caption", "bike_1"}};
  rig.service->RequestRewardedVideo(rig.rewardedUnit());
  rig.Seconds(rig.settings.loadSeconds + 0.05);
  GameObject* view = rig.engine.Find("AdvertCanvas");
  ASSERT_NE(view, nullptr);
  auto* close = view->transform().Find("Close")->gameObject().GetComponent<UiButton>();
  auto* headline = view->transform().Find("Card/Headline")->gameObject().GetComponent<UiText>();
  auto* countdown = view->transform().Find("Countdown")->gameObject().GetComponent<UiText>();
  EXPECT_EQ(headline->text(), "New in the garage: Bramblet");
  // The countdown rounds up: with about 4.95 s left it shows 5, and 2 s later about 2.95 s show as
  // 3.
  EXPECT_EQ(countdown->text(), "Reward in 5");
  rig.Seconds(2);
  EXPECT_EQ(countdown->text(), "Reward in 3");
  close->Click();
  rig.engine.Step(kFrame);
  EXPECT_TRUE(rig.service->showing()) << "the close control is not active yet";
  // With the 2 s and the single frame before, this takes the advert just past its 5 s, where the
  // button becomes interactable.
  rig.Seconds(3);
  EXPECT_TRUE(close->interactable());
  close->Click();
  rig.engine.Step(kFrame);
  EXPECT_FALSE(rig.service->showing());
  // The canvas is switched off on close and not destroyed, which is why view and close can still
  // be used here.
  EXPECT_FALSE(view->activeSelf());
  EXPECT_EQ(rig.events, (Events{"loaded", "shown", "reward", "closed"}));
}

TEST(AdService, SettingsOfTheBuildAreThirtyTwoHexDigitUnitIds) {
  const AdServiceSettings s = LoadAdServiceSettings();
  EXPECT_TRUE(IsAdUnitId(s.interstitialUnit));
  ASSERT_EQ(s.rewardedUnits.size(), 5u);
  for (const auto& u : s.rewardedUnits) EXPECT_TRUE(IsAdUnitId(u)) << u;
  // In turn: empty, 31 digits, 32 characters ending in a letter that is not hexadecimal, and 33
  // digits.
  for (const char* bad : {"", "4b3e0c1d9a7f42e6b5c8d0e1f2a3b4c", "4b3e0c1d9a7f42e6b5c8d0e1f2a3b4cg", "4b3e0c1d9a7f42e6b5c8d0e1f2a3b4c55"})
    EXPECT_FALSE(IsAdUnitId(bad)) << bad;
}

// ---------------------------------------------------------------- the advert manager

// The menu scene: the persistent managers, the advert manager and the menu, no race.
struct MenuRig {
  // Has to stay above start, which is built from *store. Members are built in the order they are
  // declared and destroyed in reverse, so the store also outlives the game that uses it.
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(":memory:");
  test::GameStart start{*store, test::ShippedCatalogue(3, 4)};
  AdsManager* ads = nullptr;
  MenuManager* menu = nullptr;
  PopupManager* popups = nullptr;

  // The fill mode is set and all three managers exist before the first frame runs.
  explicit MenuRig(AdFill mode = AdFill::Ok) {
    Engine& e = start.engine();
    GameObject& o = e.CreateObject("AdsManager");
    ads = &o.AddComponent<AdsManager>();
    ads->mode = mode;
    menu = &e.CreateObject("MenuManager").AddComponent<MenuManager>();
    popups = &e.CreateObject("PopupManager").AddComponent<PopupManager>();
    start.Frame();
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) start.Frame();
  }
  // The time from a request to its outcome with a small margin, read from the live service so that
  // it follows settings changed by a test.
  double AdvertSeconds() const {
    return ads->service()->settings.loadSeconds + ads->service()->settings.rewardedSeconds + 0.1;
  }
};

TEST(AdsManager, MenuRewardsGoToTheirOwnersAndAnUnpaidOneOpensTheNoInternetPopup) {
  struct Case {
    Kind kind;
    AdFill mode;
    int unit;
  };
  // The last column is the index of the ad unit expected for the kind. It does not depend on
  // whether the advert pays.
  const Case cases[] = {
      {Kind::FreeCoins, AdFill::Ok, 3},     {Kind::UnlockBike, AdFill::Ok, 0},     {Kind::FreeRide, AdFill::Ok, 1},
      {Kind::FreeCoins, AdFill::NoFill, 3}, {Kind::UnlockBike, AdFill::FailToShow, 0}, {Kind::FreeRide, AdFill::NoFill, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " mode " << static_cast<int>(c.mode));
    MenuRig rig(c.mode);
    rig.ads->rewarded = c.kind;
    rig.ads->RewardedShow();
    EXPECT_EQ(rig.ads->rewardedAdUnit, rig.ads->_rewardedVideoAdUnits[static_cast<std::size_t>(c.unit)]);
    EXPECT_TRUE(rig.popups->adsPopup) << "the waiting overlay is up while the video loads";
    rig.Seconds(rig.AdvertSeconds());
    const bool paid = c.mode == AdFill::Ok;
    const int calls[] = {rig.menu->freeCoinsCalls, rig.menu->freeBikeCalls, rig.menu->freeRideCalls};
    const int k = c.kind == Kind::FreeCoins ? 0 : c.kind == Kind::UnlockBike ? 1 : 2;
    // The owner is called once whether or not the advert paid, and the other two are left alone.
    // An unpaid outcome shows in the popup, not in a missing call.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(calls[i], i == k ? 1 : 0) << i;
    EXPECT_EQ(rig.menu->popups.InternetUp(), !paid) << "an unpaid advert opens the no-internet popup";
    EXPECT_FALSE(rig.popups->adsPopup);
    // The case that fails to show is the telling one: the service reports both the failure and a
    // close for it, and the two must not be dispatched twice.
    EXPECT_EQ(rig.ads->dispatches, 1) << "one outcome per request";
  }
}

// The advert itself still runs on the fallback unit and the waiting overlay comes down again. The
// full wait matters, because the counters would be 0 before the outcome in any case.
TEST(AdsManager, AKindOutsideTheFiveUsesUnitZeroAndDispatchesNothing) {
  MenuRig rig;
  rig.ads->rewarded = static_cast<Kind>(9);
  rig.ads->RewardedShow();
  EXPECT_EQ(rig.ads->rewardedAdUnit, rig.ads->_rewardedVideoAdUnits[0]);
  rig.Seconds(rig.AdvertSeconds());
  EXPECT_EQ(rig.menu->freeCoinsCalls + rig.menu->freeBikeCalls + rig.menu->freeRideCalls, 0);
  EXPECT_FALSE(rig.popups->adsPopup);
}

TEST(AdsManager, ANewRequestReplacesTheUnitAndClearsTheReward) {
  MenuRig rig;
  rig.ads->rewarded = Kind::FreeCoins;
  rig.ads->RewardedShow();
  rig.Seconds(rig.AdvertSeconds());
  ASSERT_FALSE(rig.menu->popups.InternetUp()) << "paid";
  rig.ads->service()->autoClose = false;
  rig.ads->rewarded = Kind::FreeRide;
  rig.ads->RewardedShow();
  // The first advert was paid. If its reward were still noted, the early close below would pass as
  // a paid one.
  EXPECT_FALSE(rig.ads->RewardReceived);
  rig.Seconds(rig.ads->service()->settings.loadSeconds + 1);
  rig.ads->service()->Close();  // closed early
  rig.Seconds(0.1);
  EXPECT_EQ(rig.menu->freeRideCalls, 1);
  EXPECT_TRUE(rig.menu->popups.InternetUp()) << "not paid";
}

TEST(AdsManager, FourFailedInterstitialLoadsAfterOneRequestGetThreeRetries) {
  MenuRig rig(AdFill::NoFill);
  rig.ads->RequestInterstitial();
  // Four failed loads need about four load times. Waiting eight shows that the retries stop and
  // are not merely slow.
  rig.Seconds(8 * rig.ads->service()->settings.loadSeconds);
  EXPECT_EQ(rig.ads->service()->interstitialRequests, 4);
  EXPECT_EQ(rig.ads->count, 3);
  rig.ads->RequestInterstitial();  // the next race starts the count again
  EXPECT_EQ(rig.ads->count, 0);
  rig.Seconds(8 * rig.ads->service()->settings.loadSeconds);
  // The second request gets its own three retries: 4 from before, 1 new and 3 repeats make 8.
  EXPECT_EQ(rig.ads->service()->interstitialRequests, 8);
}

TEST(AdsManager, AnExpiredInterstitialIsRequestedAgainWithoutCounting) {
  MenuRig rig;
  // The first advert loads, expires 1 s later and is asked for again, all within the 1.1 s allowed
  // after the load. The second is checked soon after its own load, before it can expire too.
  rig.ads->service()->settings.expirySeconds = 1;
  rig.ads->RequestInterstitial();
  rig.Seconds(rig.ads->service()->settings.loadSeconds + 1.1);
  EXPECT_EQ(rig.ads->service()->interstitialRequests, 2);
  // Expiry is not a failed load, so it uses up none of the three retries.
  EXPECT_EQ(rig.ads->count, 0);
  rig.Seconds(rig.ads->service()->settings.loadSeconds + 0.1);
  EXPECT_TRUE(rig.ads->service()->IsReady(rig.ads->_interstitialAdUnits[0]));
  rig.ads->InterstitialShow();
  rig.Seconds(0.1);
  EXPECT_TRUE(rig.ads->service()->showing());
}

// In a race: the interstitial by the cadence, the continue and the double reward.
TEST(AdsManager, ARaceByTheCadencePreparesAnInterstitialAndTheResultShowsIt) {
  // The four cases fit a cadence of every fifth race when missions are counted from 1: index 4 is
  // the 5th and 19 the 20th, while 3 and 5 are the neighbours that must stay without an advert.
  for (const auto& [mission, due] : {std::pair{3, false}, std::pair{4, true}, std::pair{5, false}, std::pair{19, true}}) {
    SCOPED_TRACE(mission);
    test::RaceFixture race(1, 21);
    for (int m = 0; m <= mission; ++m) race.missionRecord(m).state = Enums::MissionState::Unlocked;
    race.StartRace(mission);
    AdsManager& ads = *AdsManager::Instance();
    race.Seconds(ads.service()->settings.loadSeconds + 0.1);
    EXPECT_EQ(ads.service()->IsReady(ads._interstitialAdUnits[0]), due) << "prepared at the start";
    race.gm().GameOver(GS::Completed);
    race.Seconds(1.55);  // the result screen arrives after its 1 s delay and 0.5 s slide
    EXPECT_EQ(ads.service()->showing(), due) << "shown with the result";
    race.Seconds(ads.service()->settings.interstitialCloseSeconds + 0.1);
    EXPECT_FALSE(ads.service()->showing()) << "a headless run closes it when it may";
  }
}

TEST(AdsManager, APaidContinueResumesThroughTheCountdownAndAnUnpaidOneOpensNoInternet) {
  for (const bool pays : {true, false}) {
    SCOPED_TRACE(pays);
    test::RaceFixture race;
    GameLevelOptions options = test::RaceFixture::NoWorld();
    options.acceptContinue = true;  // the offer's accept calls RewardedShow
    race.StartRace(0, true, options);
    AdsManager& ads = *AdsManager::Instance();
    // Set before GameOver, because the offer accepts by itself and requests the advert during the
    // wait that follows.
    ads.fill = pays ? AdsManager::Fill::Paid : AdsManager::Fill::NotPaid;
    race.gm().GameOver(GS::Continue);
    race.Seconds(0.5 + ads.service()->settings.loadSeconds + 0.1);
    EXPECT_EQ(ads.rewarded, Kind::Continue);
    EXPECT_EQ(ads.rewardedShows, 1);
    if (pays) {
      EXPECT_TRUE(ads.service()->showing());
      EXPECT_EQ(race.gm().gameState, GS::Continue);  // nothing is paid before the end
      race.Seconds(ads.service()->settings.rewardedSeconds);
      // The reward alone does not restart the ride. The game passes from Continue to Paused while
      // the countdown runs, and reaches Running some 3 s later.
      EXPECT_EQ(race.gm().gameState, GS::Paused);
      EXPECT_TRUE(race.hud().pause.timeCounter) << "the close started the countdown";
      race.Seconds(3.1);
      EXPECT_EQ(race.gm().gameState, GS::Running);
    } else {
      // Without payment the race is neither resumed nor failed: it stays at the offer with the
      // popup open.
      EXPECT_EQ(race.gm().gameState, GS::Continue);
      EXPECT_TRUE(race.hud().pause.noInternet.open());
      EXPECT_FALSE(race.hud().pause.timeCounter);
    }
    EXPECT_FALSE(PopupManager::Instance()->adsPopup);
    EXPECT_EQ(ads.dispatches, 1);
  }
}

// With a player there the offer waits for them, unless the command line answered
// for them; then the advert it starts also closes itself, and only that one.
TEST(AdsManager, AContinueAnsweredForThePlayerRidesOnAndClosesOnlyItsOwnAdvert) {
  for (const bool forPlayer : {false, true}) {
    SCOPED_TRACE(forPlayer);
    test::RaceFixture race(3, 6, 1, /*playerThere=*/true);
    GameLevelOptions options = test::RaceFixture::NoWorld();
    options.acceptContinue = true;
    options.answerForPlayer = forPlayer;
    race.StartRace(0, true, options);
    AdsManager& ads = *AdsManager::Instance();
    AdService& service = *ads.service();
    ASSERT_TRUE(service.present);
    // The service does not close adverts on its own in this setup, so an advert that closes itself
    // further down does so because the continue was answered for the player.
    ASSERT_FALSE(service.autoClose);
    race.gm().GameOver(GS::Continue);
    race.Seconds(0.5 + service.settings.loadSeconds + 0.1);
    EXPECT_EQ(ads.rewardedShows, forPlayer ? 1 : 0);
    if (!forPlayer) {
      race.Seconds(5);
      EXPECT_EQ(race.gm().gameState, GS::Failed) << "nobody answered: the offer lapsed";
      continue;
    }
    EXPECT_TRUE(service.showing());
    race.Seconds(service.settings.rewardedSeconds + 0.1);
    EXPECT_FALSE(service.showing()) << "closed by itself";
    EXPECT_EQ(race.gm().gameState, GS::Paused);
    race.Seconds(3.1);
    EXPECT_EQ(race.gm().gameState, GS::Running);
    // An unpaid continue's popup is the player's: nothing presses its fail button.
    ads.fill = AdsManager::Fill::NotPaid;
    race.gm().GameOver(GS::Continue);
    // The extra 2 s past a whole advert give anything that might dismiss the popup time to do so.
    race.Seconds(0.5 + service.settings.loadSeconds + service.settings.rewardedSeconds + 2);
    EXPECT_TRUE(race.hud().pause.noInternet.open());
    EXPECT_EQ(race.gm().gameState, GS::Continue);
    ads.fill = AdsManager::Fill::Paid;
    // An advert the player asks for later waits for the player.
    ads.rewarded = Kind::DoubleReward;
    ads.RewardedShow();
    // Half a second past the full length the advert is still up, so the self-closing granted to
    // the continue has not carried over to later adverts.
    race.Seconds(service.settings.loadSeconds + service.settings.rewardedSeconds + 0.5);
    EXPECT_TRUE(service.showing());
  }
}

TEST(AdsManager, APaidDoubleRewardStartsNoCountdown) {
  test::RaceFixture race;
  race.StartRace(0);
  race.gm().GameOver(GS::Completed);
  AdsManager& ads = *AdsManager::Instance();
  ads.rewarded = Kind::DoubleReward;
  // Compared against a count taken beforehand, so the check is for one more call and does not rest
  // on what the result did earlier.
  const int before = race.hud().result.rewardCalls;
  ads.RewardedShow();
  race.Seconds(ads.service()->settings.loadSeconds + ads.service()->settings.rewardedSeconds + 0.1);
  EXPECT_EQ(race.hud().result.rewardCalls, before + 1);
  EXPECT_FALSE(race.hud().pause.timeCounter);
  // The countdown belongs to the continue. Doubling the reward of a finished race must leave it
  // finished, not send it through Paused to Running.
  EXPECT_EQ(race.gm().gameState, GS::Completed);
}

}  // namespace
}  // namespace kestrio
