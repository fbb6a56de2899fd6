// The race's popups show the bike's own rendered picture, not a stand-in.
#include <gtest/gtest.h>

#include "platform/ui/UiImage.h"
#include "platform/ui/UiSprite.h"
#include "support/HudFixture.h"

namespace kestrio {
namespace {

using test::Mission;
using test::RaceFixture;
using test::StartHud;
using MT = Enums::MissionType;
using GS = Enums::GameState;
using MS = Enums::MissionState;

TEST(HudBikePictures, TheUnlockAndPowerPopupsShowTheirBike) {
  {
    RaceFixture race(3, 6);
    // Level 99 is put on the whole collection first, so that lowering bike 2 to level 1 on the
    // next line leaves it the one bike this win can announce. The order matters: the loop would
    // overwrite the 1.
    for (BikeData& b : race.bikes().collection.bdata) b.unlockLevel = 99;
    race.bikeRecord(2).unlockLevel = 1;
    StartHud(race, Mission(MT::Ride, 50, 100));
    race.Seconds(2.5);
    race.gm().GameOver(GS::Completed);
    ASSERT_EQ(race.hud().popups.announcedBike, 2);
    ASSERT_NE(race.hud().popups.bikeSprite->sprite, nullptr);
    EXPECT_EQ(race.hud().popups.bikeSprite->sprite->name, race.bikes().bikeUI[2].unlockSprite);
  }
  {
    RaceFixture race(3, 6);
    for (int i = 0; i < 6; ++i) race.missionRecord(i).state = i == 0 ? MS::Unlocked : MS::Locked;
    race.bikes().curBike = 1;
    race.bikeRecord(1).beenOwned = true;
    // The bike's power of 100 falls 20 short of the 120 that mission 1 needs, and it is this gap
    // that makes the result screen's next action the power popup rather than the next race.
    race.bikeRecord(1).ui_speed = 100;
    race.missionRecord(1).neededPower = 120;
    StartHud(race, Mission(MT::Ride, 50, 100));
    race.Seconds(2.5);
    race.gm().GameOver(GS::Completed);
    ASSERT_EQ(race.hud().result.nextAction, HUDManager::NextAction::PowerPopup);
    ASSERT_NE(race.hud().popups.curBikeSprite->sprite, nullptr);
    EXPECT_EQ(race.hud().popups.curBikeSprite->sprite->name, race.bikes().bikeUI[1].unlockSprite);
  }
}

}  // namespace
}  // namespace kestrio
