// Career progress: the collection a fresh install builds, the indices worked
// out at start, and the Endless record built on demand.
#include <gtest/gtest.h>

#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "support/GameStart.h"

namespace kestrio {
namespace {

using test::GameStart;
using test::ShippedCatalogue;
using State = Enums::MissionState;

// Starts the game on an in-memory store and compares two views of career progress: the live
// MissionManager and the text saved under "mission". A GameStart creates the records or reads them
// back, and a second GameStart on the same store stands for a later launch. The first one's scope
// is closed before the second is built, because the managers are reached through a shared
// Instance(). SavedMissions parses the stored text into a new collection, so it shows what was
// written and not what the manager holds in memory.
MissionCollection SavedMissions(KeyValueStore& store) {
  MissionCollection c;
  EXPECT_TRUE(FromJson(store.GetString("mission").value_or(""), c));
  return c;
}

TEST(DataMissions, FreshInstallOpensOnlyTheFirstMission) {
  auto store = KeyValueStore::Open(":memory:");
  GameStart game(*store, ShippedCatalogue(3, 5));
  MissionCollection saved = SavedMissions(*store);
  ASSERT_EQ(saved.mdata.size(), 5u);
  std::vector<State> states;
  for (auto& m : saved.mdata) states.push_back(m.state);
  EXPECT_EQ(states, (std::vector<State>{State::Unlocked, State::Locked, State::Locked, State::Locked, State::Locked}));
  EXPECT_EQ(saved.lastMission, 0);
  EXPECT_FALSE(saved.wasEndless);

  MissionManager& mm = *MissionManager::Instance();
  EXPECT_EQ(mm.curMission, 0);
  EXPECT_EQ(mm.lastMission, 0);
  EXPECT_EQ(mm.nextMission, 1);
  // Compares addresses, not contents: data must point at the collection's own element, or progress
  // written through it would miss the next Save.
  EXPECT_EQ(mm.data, &mm.collection.mdata[0]);
  EXPECT_FLOAT_EQ(mm.data->targetDistance, 1.5f);
}

// The save's copies skip the content check: a hand-edited reward of
// 2147483647 or a negative price is held to the catalogue's ranges on load.
TEST(DataMissions, SavedFiguresOutOfRangeAreHeldToTheirLimits) {
  auto store = KeyValueStore::Open(":memory:");
  { GameStart first(*store, ShippedCatalogue(3, 5)); }
  // The first start has ended by now, so the edited records are first met by the loading code of
  // the second start.
  MissionCollection missions = SavedMissions(*store);
  missions.mdata[1].missionReward = 2147483647;
  missions.mdata[2].maxDensity = -4;
  StoreRecord(*store, "mission", missions);
  BikeCollection bikes;
  ASSERT_TRUE(FromJson(store->GetString("bike").value_or(""), bikes));
  bikes.bdata[0].price = -1000000000;
  // Still a finite float, whose largest value is about 3.4e38, so this exercises the upper limit
  // and not the handling of infinity.
  bikes.bdata[0].speed = 3e38f;
  StoreRecord(*store, "bike", bikes);

  // Capture has to begin before the start, since the messages are logged while the records load.
  log::CaptureForTests(true);
  {
    GameStart game(*store, ShippedCatalogue(3, 5));
    const MissionManager& mm = *MissionManager::Instance();
    EXPECT_EQ(mm.collection.mdata[1].missionReward, 10000000);
    EXPECT_EQ(mm.collection.mdata[2].maxDensity, 0);
    const BikeManager& bm = *BikeManager::Instance();
    EXPECT_EQ(bm.collection.bdata[0].price, 0);
    EXPECT_FLOAT_EQ(bm.collection.bdata[0].speed, 1000);
  }
  const std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_NE(logged.find("2 figures of the saved missions"), std::string::npos) << logged;
  EXPECT_NE(logged.find("2 figures of the saved bikes"), std::string::npos) << logged;
}

// nextMission is one past the last mission played, held to the final index. With 5 missions, last
// 3 gives 4, while last 4 would give 5, past the end, and stays 4. A single mission is its own
// next.
TEST(DataMissions, NextMissionNeverPassesTheLast) {
  struct Case {
    std::size_t missions;
    int lastMission;
    int next;
  };
  for (Case c : {Case{1, 0, 0}, Case{5, 3, 4}, Case{5, 4, 4}}) {
    SCOPED_TRACE(testing::Message() << c.missions << " missions, last " << c.lastMission);
    auto store = KeyValueStore::Open(":memory:");
    if (c.lastMission > 0) {  // a career already played that far
      GameStart first(*store, ShippedCatalogue(3, c.missions));
      // Sets lastMission alone; the next start has to work out curMission and nextMission from the
      // saved value.
      MissionManager::Instance()->lastMission = c.lastMission;
      MissionManager::Instance()->Save();
    }
    GameStart game(*store, ShippedCatalogue(3, c.missions));
    EXPECT_EQ(MissionManager::Instance()->lastMission, c.lastMission);
    EXPECT_EQ(MissionManager::Instance()->curMission, c.lastMission);
    EXPECT_EQ(MissionManager::Instance()->nextMission, c.next);
  }
}

TEST(DataMissions, EndlessRecordIsFreshEachTimeAndOutsideTheCollection) {
  auto store = KeyValueStore::Open(":memory:");
  GameStart game(*store, ShippedCatalogue(3, 5));
  MissionManager& mm = *MissionManager::Instance();
  // Kept as raw text, so a write to the saved record while Endless loads shows up as a difference.
  const std::string savedBefore = store->GetString("mission").value();
  const MissionData firstCareer = mm.collection.mdata[0];

  // Load reads this flag to choose between a career mission and the Endless record, so it is set
  // before the call.
  mm._isEndless = true;
  mm.Load();
  ASSERT_NE(mm.data, nullptr);
  EXPECT_EQ(mm.data->type, Enums::MissionType::Endless);
  EXPECT_EQ(mm.data->minDensity, 7);
  EXPECT_EQ(mm.data->maxDensity, 15);
  EXPECT_FLOAT_EQ(mm.data->densityTime, 3);
  EXPECT_FLOAT_EQ(mm.data->minSpawnTime, 0.2f);
  EXPECT_FLOAT_EQ(mm.data->timeCounter, 0);
  EXPECT_EQ(mm.data->missionReward, 0);

  mm.data->minDensity = 40;  // a race changing its record
  mm.data->state = State::Completed;
  // Loading again must discard the race's changes: minDensity returns from 40 to 7 and the state
  // from Completed to Locked. A record reused between races would carry them over.
  mm.Load();
  EXPECT_EQ(mm.data->minDensity, 7);
  EXPECT_EQ(mm.data->state, State::Locked);
  EXPECT_EQ(mm.collection.mdata.size(), 5u);
  // Mission 0 is the one data pointed at before Endless, so a write through a stale pointer would
  // land here.
  EXPECT_EQ(mm.collection.mdata[0].minDensity, firstCareer.minDensity);
  EXPECT_EQ(mm.collection.mdata[0].state, State::Unlocked);
  EXPECT_EQ(store->GetString("mission").value(), savedBefore);

  mm._isEndless = false;
  mm.Load();
  EXPECT_EQ(mm.data, &mm.collection.mdata[0]);
}

TEST(DataMissions, ProgressWrittenIntoTheLiveRecordIsSaved) {
  auto store = KeyValueStore::Open(":memory:");
  {
    GameStart game(*store, ShippedCatalogue(3, 5));
    MissionManager& mm = *MissionManager::Instance();
    // data points into the collection, so Save picks up this change with no copying back.
    mm.data->state = State::Completed;  // the race holds the same object
    mm.collection.mdata[1].state = State::Unlocked;
    mm.lastMission = 1;
    mm.Save();
  }
  MissionCollection saved = SavedMissions(*store);
  EXPECT_EQ(saved.mdata[0].state, State::Completed);
  EXPECT_EQ(saved.mdata[1].state, State::Unlocked);
  EXPECT_EQ(saved.lastMission, 1);

  GameStart game(*store, ShippedCatalogue(3, 5));
  EXPECT_EQ(MissionManager::Instance()->curMission, 1);
  EXPECT_EQ(MissionManager::Instance()->nextMission, 2);
  // lastMission was saved as 1, so data now points at mission 1, which is Unlocked, and not at the
  // Completed mission 0.
  EXPECT_EQ(MissionManager::Instance()->data->state, State::Unlocked);
}

}  // namespace
}  // namespace kestrio
