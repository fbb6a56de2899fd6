// The garage's saved state: the collection a fresh install builds, buying
// and upgrading with the profile's coins, and the outcome each returns.
#include <gtest/gtest.h>

#include <string>

#include "data/BaseManager.h"
#include "data/BikeManager.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "support/GameStart.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

using test::GameStart;
using test::ShippedCatalogue;

// Parses the "bike" record straight out of the store, so a test sees what was written and not the
// manager's live copy. EXPECT_TRUE reports a failed parse without ending the test, so the caller
// still gets a collection; check its size before indexing bdata where the length is in doubt.
BikeCollection SavedBikes(KeyValueStore& store) {
  BikeCollection c;
  EXPECT_TRUE(FromJson(store.GetString("bike").value_or(""), c));
  return c;
}

// The same for the "save" record: these are the stored coins, which can differ from BaseManager's
// live stats until something saves them.
UserStats SavedProfile(KeyValueStore& store) {
  UserStats s;
  EXPECT_TRUE(FromJson(store.GetString("save").value_or(""), s));
  return s;
}

// Gives every test its own in-memory store. The store belongs to the fixture, so it outlives the
// GameStart locals that borrow it and can be read, or started from again, after a game has ended.
class DataBikes : public ::testing::Test {
 protected:
  void SetUp() override { store = KeyValueStore::Open(":memory:"); }

  // Needs a running GameStart, because Instance() is dereferenced. The index goes in before
  // Load(), which works from curBike to set data and unlocked.
  void SelectBike(int index) {
    BikeManager& bikes = *BikeManager::Instance();
    bikes.curBike = index;
    bikes.Load();
  }
  // Changes the live profile alone; the stored coins stay as they were until a purchase or a
  // Save() writes them.
  void SetCoins(int coins) { BaseManager::Instance()->stats.reward = coins; }

  std::unique_ptr<KeyValueStore> store;
};

// On the save file each purchase is one commit: the coins and the bike
// together, or neither.
TEST(DataBikesOnFile, ABuyAndAnUpgradeAreOneCommitEach) {
  // Declared before the store so that it is destroyed after it: the database is let go before its
  // directory.
  test::TempDir dir;
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  ASSERT_EQ(store->mode(), KeyValueStore::Mode::ReadWrite);
  GameStart game(*store, ShippedCatalogue(3));
  BikeManager& bikes = *BikeManager::Instance();
  bikes.curBike = 1;
  bikes.Load();
  // A reference into the live collection, so both prices must be read before the purchases start
  // changing the record.
  const BikeData& b = bikes.collection.bdata[1];
  BaseManager::Instance()->stats.reward = b.price + b.upgradePrice;  // exactly enough for both
  int before = store->commits();
  EXPECT_EQ(bikes.makeBikePurchase().kind, PurchaseResult::Kind::Bought);
  // Counting commits tells one joint write from two separate ones: coins and bike committed apart
  // would give before + 2, even though the values read back would look right.
  EXPECT_EQ(store->commits(), before + 1);
  before = store->commits();
  EXPECT_EQ(bikes.Upgrade().kind, PurchaseResult::Kind::Upgraded);
  EXPECT_EQ(store->commits(), before + 1);
  EXPECT_TRUE(SavedBikes(*store).bdata[1].beenUpgraded);
  EXPECT_EQ(SavedProfile(*store).reward, 0);
}

TEST_F(DataBikes, FreshInstallOwnsAndUnlocksOnlyTheFirstBike) {
  GameStart game(*store, ShippedCatalogue(3));
  // Nothing has been bought or saved by the test yet, so this record is the one the start itself
  // wrote.
  BikeCollection saved = SavedBikes(*store);
  ASSERT_EQ(saved.bdata.size(), 3u);
  EXPECT_EQ(saved._unlocked, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(saved.bdata[0].beenOwned);
  EXPECT_FALSE(saved.bdata[1].beenOwned);
  EXPECT_FALSE(saved.bdata[2].beenOwned);
  EXPECT_EQ(saved.lastBike, 0);

  BikeManager& bikes = *BikeManager::Instance();
  EXPECT_EQ(bikes.curBike, 0);
  EXPECT_EQ(bikes.lastBike, 0);
  EXPECT_TRUE(bikes.unlocked);
  ASSERT_NE(bikes.data, nullptr);
  EXPECT_EQ(bikes.data, &bikes.collection.bdata[0]);  // the record itself, not a copy
  EXPECT_EQ(bikes.data->name, "Bramblet");
}

TEST_F(DataBikes, BuyingWithExactlyThePriceLeavesNoCoins) {
  GameStart game(*store, ShippedCatalogue(3));
  SelectBike(1);
  const int price = BikeManager::Instance()->data->price;
  // With a price of zero the test would prove nothing, since the balance would be zero before and
  // after.
  ASSERT_GT(price, 0);
  SetCoins(price);

  const PurchaseResult bought = BikeManager::Instance()->makeBikePurchase();

  EXPECT_EQ(bought.kind, PurchaseResult::Kind::Bought);
  EXPECT_EQ(bought.bike, 1);
  EXPECT_EQ(BaseManager::Instance()->stats.reward, 0);
  EXPECT_EQ(SavedProfile(*store).reward, 0);
  EXPECT_TRUE(SavedBikes(*store).bdata[1].beenOwned);

  // Buying an owned bike again changes nothing.
  SetCoins(price);
  // The coins were refilled first, so Nothing here can only come from the bike being owned; a
  // second sale would have taken the balance back to 0.
  EXPECT_EQ(BikeManager::Instance()->makeBikePurchase().kind, PurchaseResult::Kind::Nothing);
  EXPECT_EQ(BaseManager::Instance()->stats.reward, price);
}

TEST_F(DataBikes, ShortfallShowsTheMissingCoinsAndChangesNothing) {
  GameStart game(*store, ShippedCatalogue(3));
  SelectBike(1);
  const int price = BikeManager::Instance()->data->price;
  SetCoins(price - 120);
  // The raw text is kept, not a parsed copy, so a change to whichever member of whichever bike
  // would show in the comparison below.
  const std::string savedBefore = store->GetString("bike").value();

  const PurchaseResult r = BikeManager::Instance()->Upgrade();  // not owned: the action button buys

  EXPECT_EQ(r.kind, PurchaseResult::Kind::NeedMoreCoins);
  // The shortfall is the price less the balance: price - (price - 120) = 120.
  EXPECT_EQ(r.shortfall, 120);
  EXPECT_FALSE(r.done());
  EXPECT_EQ(BaseManager::Instance()->stats.reward, price - 120);
  EXPECT_FALSE(BikeManager::Instance()->data->beenOwned);
  EXPECT_EQ(store->GetString("bike").value(), savedBefore);
}

TEST_F(DataBikes, UpgradeIsSavedAndTheNextRunStartsWithIt) {
  BikeData before;
  {
    GameStart game(*store, ShippedCatalogue(3));
    // Copied by value, because the upgrade writes the upgraded figures over the current ones in
    // the live record. This is bike 0, owned from the first start, so Upgrade() upgrades here and
    // does not buy.
    before = *BikeManager::Instance()->data;
    SetCoins(before.upgradePrice + 5);
    EXPECT_EQ(BikeManager::Instance()->Upgrade().kind, PurchaseResult::Kind::Upgraded);
    EXPECT_EQ(BaseManager::Instance()->stats.reward, 5);

    // The garage hides the button on an upgraded bike; pressing anyway costs nothing.
    SetCoins(before.upgradePrice);
    EXPECT_EQ(BikeManager::Instance()->Upgrade().kind, PurchaseResult::Kind::Nothing);
    EXPECT_EQ(BaseManager::Instance()->stats.reward, before.upgradePrice);
  }
  BikeData saved = SavedBikes(*store).bdata[0];
  EXPECT_TRUE(saved.beenUpgraded);
  EXPECT_EQ(saved.ui_speed, before.ui_speedUpgrade);
  EXPECT_EQ(saved.speed, before.speedUpgrade);
  EXPECT_EQ(saved.ui_brake, before.ui_brakeUpgrade);
  EXPECT_EQ(saved.brake, before.brakeUpgrade);
  EXPECT_EQ(saved.ui_starfe, before.ui_starfeUpgrade);
  EXPECT_EQ(saved.starfe, before.starfeUpgrade);
  // Still 5, not upgradePrice: the second SetCoins touched the live profile alone, and neither the
  // refused press nor the end of the game wrote it to the store.
  EXPECT_EQ(SavedProfile(*store).reward, 5);

  GameStart next(*store, ShippedCatalogue(3));
  EXPECT_EQ(BikeManager::Instance()->data->speed, before.speedUpgrade);
  EXPECT_TRUE(BikeManager::Instance()->data->beenUpgraded);
}

TEST_F(DataBikes, APurchaseNeedsNoMenuAndIsSavedAtOnce) {
  GameStart game(*store, ShippedCatalogue(3));
  SelectBike(2);
  const int price = BikeManager::Instance()->data->price;
  SetCoins(price + 10);
  EXPECT_EQ(BikeManager::Instance()->makeBikePurchase().kind, PurchaseResult::Kind::Bought);
  // Read while the game is still running, so the purchase itself must have saved; a write at
  // shutdown would come too late for this check.
  EXPECT_TRUE(SavedBikes(*store).bdata[2].beenOwned);
  EXPECT_EQ(SavedProfile(*store).reward, 10);
}

TEST_F(DataBikes, SavedSelectionIsRestoredAndCataloguesAreNotReadAgain) {
  {
    GameStart game(*store, ShippedCatalogue(3));
    BikeManager& bikes = *BikeManager::Instance();
    bikes.curBike = 0;
    bikes.lastBike = 0;
    bikes.collection.bdata[0].speed = 999;  // a race writing into the live record
    bikes.Save();
  }
  // A catalogue with more bikes does not rebuild the saved collection.
  GameStart game(*store, ShippedCatalogue(5));
  EXPECT_EQ(BikeManager::Instance()->bikeCount(), 3);
  // 999 is the figure from the saved record; a speed taken from the catalogue again would have
  // replaced it.
  EXPECT_EQ(BikeManager::Instance()->data->speed, 999);
}

TEST_F(DataBikes, SavedIndicesOutOfRangeDoNotReadPastTheList) {
  BikeCollection broken;
  broken.lastBike = 7;
  broken.bdata.resize(2);
  broken.bdata[0].name = "Only";
  broken._unlocked = {true};  // shorter than bdata
  // Stored before the game starts, so the manager meets the bad record in its normal start-up
  // read.
  StoreRecord(*store, "bike", broken);
  GameStart game(*store, ShippedCatalogue(3));
  BikeManager& bikes = *BikeManager::Instance();
  // The saved lastBike is 7 but the list has indices 0 and 1, so the selection falls back to 0.
  EXPECT_EQ(bikes.curBike, 0);
  EXPECT_EQ(bikes.data->name, "Only");
  bikes.curBike = 1;
  bikes.Load();
  // Bike 1 has a record but no entry in _unlocked, which holds one flag. A missing flag counts as
  // locked.
  EXPECT_FALSE(bikes.unlocked);
  bikes.curBike = 9;
  bikes.Load();
  // Index 9 is past both lists. The rule checked is that data still points at a record; which one
  // is left open.
  ASSERT_NE(bikes.data, nullptr);
}

}  // namespace
}  // namespace kestrio
