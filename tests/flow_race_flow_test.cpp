// What is up over a race is the flow's: the screens show it, the back key and
// the pause button ask it, whatever the panels' objects happen to be.
#include <gtest/gtest.h>

#include <vector>

#include "flow/RaceFlow.h"
#include "platform/ui/UiButton.h"
#include "support/RaceFixture.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;

TEST(RaceFlowState, TheBackKeyClosesTheTopmostPopupFirst) {
  using P = RacePanel;
  struct Case {
    std::vector<P> up;
    bool closes;
    P popup;
  } cases[] = {
      {{}, false, P::Unlock},
      {{P::PauseMenu, P::Offer}, false, P::Unlock},  // neither is a popup the key closes
      {{P::Power}, true, P::Power},
      {{P::Power, P::NoInternet}, true, P::NoInternet},
      {{P::Power, P::NoInternet, P::Reward}, true, P::Reward},
      {{P::Power, P::NoInternet, P::Reward, P::Unlock}, true, P::Unlock},
  };
  for (const Case& c : cases) {
    RaceFlow flow;
    for (P p : c.up) flow.Set(p, true);
    P popup = P::PauseMenu;
    EXPECT_EQ(flow.BackKeyCloses(popup), c.closes) << c.up.size();
    if (c.closes) {
      EXPECT_EQ(popup, c.popup) << c.up.size();
    }
  }
}

// A pause menu whose object something else hid is still up for the race: the
// back key resumes through the countdown instead of leaving the race stuck
// in Paused with no menu to leave it by.
TEST(RaceFlowState, PauseAndTheCountdownAreTheFlowsNotThePanels) {
  RaceFixture race;
  race.ux().tut = true;  // the back key waits for the first-time flag
  race.StartRace(0);
  HUDManager& hud = race.hud();
  const RaceFlow& flow = race.gm().flow;
  ASSERT_EQ(&hud.flow(), &flow);
  hud.PauseGame(true);
  EXPECT_TRUE(flow.Up(RacePanel::PauseMenu));
  EXPECT_TRUE(hud.pause.pauseMenu.open());
  race.Seconds(0.5);
  hud.pause.pauseMenu.panel->gameObject().SetActive(false);

  race.engine().device().backPressedThisFrame = true;
  race.Frame();
  EXPECT_FALSE(flow.Up(RacePanel::PauseMenu));
  EXPECT_TRUE(flow.countdown);
  EXPECT_EQ(race.gm().gameState, GS::Paused);
  EXPECT_TRUE(hud.CanPauseOrStopCountdown());  // the pause button may stop the countdown
  race.Seconds(3.2);
  EXPECT_FALSE(flow.countdown);
  EXPECT_EQ(race.gm().gameState, GS::Running);
}

TEST(RaceFlowState, TheOfferAndTheResultMoveOnInTheFlow) {
  RaceFixture race;
  race.StartRace(0);
  RaceFlow& flow = race.gm().flow;
  race.gm().GameOver(GS::Continue);
  EXPECT_TRUE(flow.Up(RacePanel::Offer));
  race.gm().RewardedLife(false);  // an advert that paid nothing: the no-internet popup's fail button
  EXPECT_FALSE(flow.Up(RacePanel::Offer));
  EXPECT_TRUE(flow.Up(RacePanel::NoInternet));
  EXPECT_EQ(flow.noInternet, NoInternetOffer::Fail);
  race.hud().pause.PopFail();
  EXPECT_FALSE(flow.Up(RacePanel::NoInternet));
  EXPECT_EQ(flow.noInternet, NoInternetOffer::None);
  EXPECT_EQ(race.gm().gameState, GS::Failed);
  EXPECT_EQ(flow.result, ResultStage::Arriving);  // its buttons wait for the slide
  EXPECT_FALSE(race.hud().result.home->interactable());
  race.Seconds(1.1);
  EXPECT_EQ(flow.result, ResultStage::Ready);
  EXPECT_TRUE(race.hud().result.home->interactable());
}

// Over a continue advert that paid nothing the popup's only exit is its fail
// button; the back key must take it too, or the race waits in its offer with
// nothing left on screen to leave it by. Over the result it only closes.
TEST(RaceFlowState, TheBackKeyOnTheNoInternetPopupTakesItsShownWayOut) {
  struct Case {
    const char* name;
    bool overOffer;
    GS after;
  } cases[] = {
      {"advert not paid", true, GS::Failed},
      {"double reward not paid", false, GS::Completed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceFixture race;
    race.ux().tut = true;
    race.StartRace(0);
    race.hud().continueChoice = HUDManager::ContinueChoice::None;  // a player answers, not the run
    RaceFlow& flow = race.gm().flow;
    if (c.overOffer) {
      race.gm().GameOver(GS::Continue);
      race.hud().pause.AdsYes();  // the player takes the offer; its advert pays nothing
      race.gm().RewardedLife(false);
    } else {
      race.gm().GameOver(GS::Completed);
      race.hud().pause.Internet(true, NoInternetOffer::Close);
    }
    ASSERT_TRUE(flow.Up(RacePanel::NoInternet));
    race.Seconds(6);  // longer than the offer's own time: only the player ends it
    ASSERT_EQ(race.gm().gameState, c.overOffer ? GS::Continue : GS::Completed);
    race.engine().device().backPressedThisFrame = true;
    race.Frame();
    EXPECT_FALSE(flow.Up(RacePanel::NoInternet));
    EXPECT_EQ(race.gm().gameState, c.after);
  }
}

}  // namespace
}  // namespace kestrio
