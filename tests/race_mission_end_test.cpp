// What the end of a career race records and where the result screen leads.
#include <gtest/gtest.h>

#include "data/PPSaveData.h"
#include "presentation/AudioManager.h"
#include "services/AnalyticsManager.h"
#include "support/RaceFixture.h"
#include "support/ServicesSupport.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

using test::RaceFixture;
using GS = Enums::GameState;
using MS = Enums::MissionState;
using Next = HUDManager::NextAction;

// A career of six missions where `level` missions are done and the next is open.
void SetCareer(RaceFixture& race, int level) {
  // The level doubles as the index of the open mission. With level 2, missions 0 and 1 are
  // Completed, 2 is Unlocked and 3 to 5 are Locked; with level 6 no mission would be left open.
  race.base().stats.level = level;
  for (int i = 0; i < race.missions().missionCount(); ++i) {
    MissionData& m = race.missionRecord(i);
    m.state = i < level ? MS::Completed : (i == level ? MS::Unlocked : MS::Locked);
    // Both limits go to zero so that the power check can only trigger in a test that sets them
    // itself.
    m.neededPower = 0;
    m.recommendedPower = 0;
  }
  // Six missions never bring the level near 99, so no bike is announced unless a test lowers its
  // unlockLevel.
  for (BikeData& b : race.bikes().collection.bdata) b.unlockLevel = 99;
  // The power tests expect this 100 back as currentPower, so their limits are chosen around it.
  race.bikeRecord(0).ui_speed = 100;
}

TEST(MissionEnd, AFirstCompletionRaisesTheLevelOpensTheNextAndAnnouncesOneBike) {
  RaceFixture race(3, 6);
  SetCareer(race, 2);
  race.bikeRecord(1).unlockLevel = 3;
  race.bikeRecord(2).unlockLevel = 3;  // the same level: only the first is announced
  PPSaveData::setPrivacyPolicyStatus(race.store(), true);
  race.StartRace(2);
  // No frame is run after this call, so the checks below see only what GameOver does before it
  // returns.
  race.gm().GameOver(GS::Completed);

  EXPECT_EQ(race.missionRecord(2).state, MS::Completed);
  EXPECT_EQ(race.base().stats.level, 3);
  // Both are indices from 0: mission 2 was ridden, so 3 is the one just opened.
  EXPECT_EQ(race.missions().lastMission, 3);
  EXPECT_EQ(race.missions().nextMission, 3);
  EXPECT_EQ(race.missionRecord(3).state, MS::Unlocked);
  EXPECT_EQ(race.missionRecord(4).state, MS::Locked);
  EXPECT_TRUE(race.hud().popups.unlockBike.open());
  EXPECT_EQ(race.hud().popups.announcedBike, 1);
  EXPECT_TRUE(race.bikes().collection._unlocked[1]);
  EXPECT_FALSE(race.bikes().collection._unlocked[2]);
  EXPECT_EQ(race.hud().result.nextAction, Next::NextMission);
  EXPECT_EQ(race.hud().result.missionCompleteCalls, 1);
  EXPECT_TRUE(race.hud().result.rtnHint);
  EXPECT_EQ(AudioManager::Instance()->completeCount, 1);
  const auto rows = test::AnalyticsRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].name, "level_complete");
  // The event carries 3, the index 2 of the ridden mission plus one, which here equals the new
  // level as well.
  EXPECT_EQ(rows[1].parameters, R"({"level":3,"level_name":"level_3"})");

  // Everything is in the store.
  const std::string save = *race.store().GetString("save");
  const std::string missions = *race.store().GetString("mission");
  EXPECT_NE(save.find("\"level\": 3"), std::string::npos);
  EXPECT_NE(missions.find("\"lastMission\": 3"), std::string::npos);
}

// Two traps are laid: bike 1 unlocks at exactly the level the career already has, and mission 1
// needs 500 against a power of 100. A replay treated as a first completion would announce the
// bike, and a check of mission 1 would give PowerPopup.
TEST(MissionEnd, AReplayChangesNoLevelAndSkipsThePowerCheckOfACompletedMission) {
  RaceFixture race(3, 6);
  SetCareer(race, 5);
  race.bikeRecord(1).unlockLevel = 5;
  race.missionRecord(1).neededPower = 500;  // already completed: not checked
  race.StartRace(0);
  race.gm().GameOver(GS::Completed);
  EXPECT_EQ(race.base().stats.level, 5);
  EXPECT_FALSE(race.hud().popups.unlockBike.open());
  EXPECT_EQ(race.missions().nextMission, 1);
  EXPECT_EQ(race.hud().result.nextAction, Next::NextMission);
}

TEST(MissionEnd, TheLastMissionDisablesNext) {
  RaceFixture race(3, 6);
  SetCareer(race, 5);
  race.StartRace(5);
  race.gm().GameOver(GS::Completed);
  // The level reaches 6, the number of missions, but the two mission indices stay at 5, the last
  // valid one.
  EXPECT_EQ(race.base().stats.level, 6);
  EXPECT_EQ(race.missions().nextMission, 5);
  EXPECT_EQ(race.missions().lastMission, 5);
  EXPECT_FALSE(race.hud().result.nextInteractable);
  EXPECT_EQ(race.hud().result.nextAction, Next::None);
}

// The profile never advances without the career: on the save file the end of
// a race (stats, career, bikes) is one commit.
TEST(MissionEnd, ARaceEndIsOneCommitOnTheSaveFile) {
  for (const GS end : {GS::Completed, GS::Failed}) {
    SCOPED_TRACE(static_cast<int>(end));
    test::TempDir dir;
    RaceFixture race(3, 6, 1, false, dir.File("kestrio.db"));
    ASSERT_EQ(race.store().mode(), KeyValueStore::Mode::ReadWrite);
    SetCareer(race, 1);
    race.StartRace(1);
    race.Seconds(1);
    // Taken after the start and a second of riding, so that commits made by the setup do not count
    // towards the one allowed to GameOver.
    const int before = race.store().commits();
    race.gm().GameOver(end);
    EXPECT_EQ(race.store().commits(), before + 1);
    EXPECT_NE(race.store().GetString("save")->find("\"level\": " + std::to_string(end == GS::Completed ? 2 : 1)),
              std::string::npos);
  }
}

// The bike has 100. Needed 120 blocks play and shows 120; recommended 110 only warns, shows 110
// and leaves play working. Equality is enough for both limits, so 100 and 100 lead straight on.
TEST(MissionEnd, ThePowerCheckOfTheNextMission) {
  struct Case {
    float needed, recommended;
    Next action;
    bool playWorks;
    bool isNeeded;
    float shown;
  };
  for (const Case c : {Case{120, 130, Next::PowerPopup, false, true, 120},
                       Case{90, 110, Next::PowerPopup, true, false, 110},
                       Case{100, 110, Next::PowerPopup, true, false, 110},
                       Case{90, 100, Next::NextMission, true, false, 0},
                       Case{100, 100, Next::NextMission, true, false, 0}}) {
    SCOPED_TRACE(c.needed);
    RaceFixture race(3, 6);
    SetCareer(race, 1);
    race.missionRecord(2).neededPower = c.needed;
    race.missionRecord(2).recommendedPower = c.recommended;
    race.StartRace(1);
    race.gm().GameOver(GS::Completed);
    EXPECT_EQ(race.hud().result.nextAction, c.action);
    // The popup's fields are compared only where it is the next action, so the 0 in the last two
    // cases is a filler.
    if (c.action != Next::PowerPopup) continue;
    EXPECT_EQ(race.hud().popups.popPlayInteractable, c.playWorks);
    EXPECT_EQ(race.hud().popups.powerNeeded, c.isNeeded);
    EXPECT_FLOAT_EQ(race.hud().popups.currentPower, 100);
    EXPECT_FLOAT_EQ(race.hud().popups.neededPower, c.shown);
  }
}

TEST(MissionEnd, FailingLeadsOnOnlyToAMissionOpenedBefore) {
  struct Case {
    MS next;
    Next action;
  };
  for (const Case c : {Case{MS::Locked, Next::None}, Case{MS::Completed, Next::NextMission}}) {
    RaceFixture race(3, 6);
    SetCareer(race, 4);
    // Overrides the Locked state from SetCareer; the second case is a next mission that was
    // completed earlier although the current one is failed now.
    race.missionRecord(5).state = c.next;
    race.StartRace(4);
    race.gm().GameOver(GS::Failed);
    EXPECT_EQ(race.hud().result.nextAction, c.action);
    EXPECT_EQ(race.hud().result.nextInteractable, c.action != Next::None);
    EXPECT_EQ(race.base().stats.level, 4);
    EXPECT_EQ(race.missionRecord(5).state, c.next);
    // Each pass expects 1, so the count has to start over with every RaceFixture.
    EXPECT_EQ(AudioManager::Instance()->failCount, 1);
  }
}

TEST(MissionEnd, ARentedRideOffersNeitherRetryNorNext) {
  for (const GS end : {GS::Completed, GS::Failed}) {
    RaceFixture race(3, 6);
    SetCareer(race, 1);
    race.bikes().curBike = 2;
    race.bikes().Load();
    race.bikes().rented = true;
    race.bikes().rentIndex = 2;
    race.StartRace(1);
    // The race holds its own rent flag after StartRace, so the bikes' rent fields must be set
    // before it. Without the flag the checks below would be testing an ordinary ride.
    ASSERT_TRUE(race.gm()._Rented);
    race.gm().GameOver(end);
    EXPECT_FALSE(race.hud().result.retryInteractable);
    EXPECT_FALSE(race.hud().result.nextInteractable);
    EXPECT_TRUE(race.hud().result.rentText);
    // Renting limits only the result screen's buttons: a completed ride still counts in the
    // career.
    EXPECT_EQ(race.missionRecord(1).state, end == GS::Completed ? MS::Completed : MS::Unlocked);
  }
}

}  // namespace
}  // namespace kestrio
