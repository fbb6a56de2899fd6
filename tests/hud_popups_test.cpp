// The bike-unlocked and power popups and the near-miss marks.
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
using GS = Enums::GameState;
using MS = Enums::MissionState;

TEST(HudPopups, TheUnlockPopupArrivesAfterOneAndAHalfSecondsAndItsButtonsWork) {
  RaceFixture race(3, 6);
  // Level 99 puts the bikes out of reach, then bike 1 alone is brought down to level 1. That makes
  // it the one bike this race can unlock, so the name in the popup is known.
  for (BikeData& b : race.bikes().collection.bdata) b.unlockLevel = 99;
  race.bikeRecord(1).unlockLevel = 1;
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
  race.gm().GameOver(GS::Completed);
  HUDManager& hud = race.hud();
  EXPECT_TRUE(hud.popups.unlockBike.open());
  EXPECT_EQ(Text(hud.popups.bikeName), race.bikes().bikeUI[1].dispName);
  race.Seconds(1.45);
  // The slide lasts 0.5 s after a wait of 1 s. At 1.45 s it is nine tenths done, which leaves 144
  // of the 1440 units; at 1.55 s the box is in place.
  EXPECT_NEAR(hud.popups.unlockBike.box->anchoredPosition().y, 1440 * 0.1f, 20);  // the move started after 1 s
  race.Seconds(0.1);
  EXPECT_NEAR(hud.popups.unlockBike.box->anchoredPosition().y, 0, 1e-3);
  hud.popups.ok->Click();
  EXPECT_FALSE(hud.popups.unlockBike.open());
  race.Seconds(0.55);
  EXPECT_FALSE(Shown(&hud.popups.unlockBike.panel->gameObject()));
}

TEST(HudPopups, ThePowerPopupShowsTheCoinsHeldWhenItOpens) {
  RaceFixture race(3, 6);
  // With the next mission locked and needing 120 against the bike's 100, the mission end picks the
  // power popup as the next button's action instead of the next race.
  for (int i = 0; i < 6; ++i) race.missionRecord(i).state = i == 0 ? MS::Unlocked : MS::Locked;
  race.bikeRecord(0).ui_speed = 100;
  race.missionRecord(1).neededPower = 120;
  race.base().stats.reward = 40;
  StartHud(race, Mission(MT::Ride, 50, 100));
  race.Seconds(2.5);
  race.gm().GameOver(GS::Completed);
  HUDManager& hud = race.hud();
  ASSERT_EQ(hud.result.nextAction, HUDManager::NextAction::PowerPopup);
  EXPECT_EQ(Text(hud.popups.header), "Power too low");
  EXPECT_EQ(Text(hud.popups.powerStat), "needed");
  EXPECT_EQ(Text(hud.popups.currentPowerText), "100");
  EXPECT_EQ(Text(hud.popups.neededPowerText), "120");
  EXPECT_FALSE(hud.popups.popPlay->interactable());
  EXPECT_EQ(hud.popups.headerBG->sprite, hud.popups.neededHeader);
  // The next button ignores clicks until the result screen has arrived, 1.5 s after a completed
  // race.
  race.Seconds(1.6);
  hud.result.next->Click();  // the next button opens the popup
  EXPECT_TRUE(hud.popups.powerPopup.open());
  EXPECT_EQ(Text(hud.popups.balance), std::to_string(race.base().stats.reward));  // after this race's pay
  EXPECT_GT(race.base().stats.reward, 40);
  hud.popups.popPlay->Click();  // greyed out: nothing happens
  EXPECT_EQ(race.missions().curMission, 0);
  hud.PowerPopup(false);
  EXPECT_FALSE(hud.popups.powerPopup.open());
}

TEST(HudMarks, EachNearMissFliesUpOnItsSideAndIsGoneASecondLater) {
  RaceFixture race;
  StartHud(race, Mission(MT::Overtake, 50, 100));
  race.Seconds(2.5);
  HUDManager& hud = race.hud();
  // Lists the active children only, because marks copied at the start wait on the same canvas,
  // switched off, until they are needed.
  auto marks = [&] {
    std::vector<UiRect*> out;
    for (Transform* t : hud.popups.canvasOvertake->transform().children())
      if (t->gameObject().activeSelf()) out.push_back(t->gameObject().GetComponent<UiRect>());
    return out;
  };
  // The sign of the argument picks the side: above zero goes to x 360, while zero and below go to
  // x -360. The size of the value does not move the mark.
  hud.popups.OvertakePopup(2.5f);
  auto live = marks();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_FLOAT_EQ(live[0]->anchoredPosition().x, 360);
  EXPECT_FLOAT_EQ(live[0]->anchoredPosition().y, 100);
  race.Seconds(0.5);
  hud.popups.OvertakePopup(0);  // exactly in line: the left
  live = marks();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_FLOAT_EQ(live[1]->anchoredPosition().x, -360);
  // A mark climbs 460 units in its one second of life, so halfway it stands near 100 + 230 = 330.
  // The older mark keeps index 0 because a newer one comes after it among the children.
  EXPECT_NEAR(live[0]->anchoredPosition().y, 100 + 460 * 0.5f, 10);
  race.Seconds(0.55);
  EXPECT_EQ(marks().size(), 1u);  // the first has gone, the second flies on
  EXPECT_EQ(hud.popups.liveMarks, 1);
  race.Seconds(0.5);
  EXPECT_EQ(marks().size(), 0u);
  EXPECT_EQ(hud.popups.liveMarks, 0);
  // More marks at once than were copied at the start: the extra ones are made and destroyed.
  for (int i = 0; i < 12; ++i) hud.popups.OvertakePopup(i % 2 ? 1.0f : -1.0f);
  // Twelve calls in one frame must give twelve visible marks: running out of waiting copies may
  // not drop a mark or take one that is still flying. A second later the live count has to be back
  // at zero.
  EXPECT_EQ(marks().size(), 12u);
  race.Seconds(1.1);
  EXPECT_EQ(marks().size(), 0u);
  EXPECT_EQ(hud.popups.liveMarks, 0);
}

}  // namespace
}  // namespace kestrio
