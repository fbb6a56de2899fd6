/*
 * Holds the saved bikes, tracks the current one and spends the profile's coins on buying or
 * upgrading it. On first enable the collection is read from the store, or built from the catalogue
 * assets when that fails, then brought into range before Load points data at the current bike.
 * Buying and upgrading go through Load again, change the bike and BaseManager's coins in memory,
 * then save both records in one batch.
 */
#include "data/BikeManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/BaseManager.h"
#include "data/CatalogueCheck.h"
#include "platform/Assets.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace kestrio {

// data points into collection.bdata or at empty_, so it is never left on an old bike; call this
// again after changing curBike or rebuilding the collection.
void BikeManager::Load() {
  if (curBike < 0 || curBike >= bikeCount()) {
    data = &empty_;
    unlocked = false;
    return;
  }
  data = &collection.bdata[curBike];
  unlocked = curBike < static_cast<int>(collection._unlocked.size()) && collection._unlocked[curBike];
}

void BikeManager::Save() {
  KeyValueStore* store = engine().store();
  if (!store) {
    log::Info("nothing");
    return;
  }
  // The lastBike member wins over the collection's copy, so a value set only in the collection is
  // lost here.
  collection.lastBike = lastBike;
  StoreRecord(*store, kKey, collection);
  store->Save();
}

void BikeManager::BuildCollection() {
  collection = BikeCollection{};
  for (const BikesUI& entry : bikeUI) {
    BikeData bike;
    auto text = assets::LoadText(entry.name);
    std::string why;
    // A bike that fails to load still takes its slot, which keeps indices in step with bikeUI.
    if (!text || !FromJson(*text, bike, &why))
      log::Error("bike asset " + entry.name + (text ? " does not read: " + why : " is missing"));
    bike.beenOwned = false;
    bike.beenUpgraded = false;
    collection.bdata.push_back(std::move(bike));
    collection._unlocked.push_back(false);
  }
  if (!collection.bdata.empty()) {
    collection._unlocked[0] = true;
    collection.bdata[0].beenOwned = true;
  }
}

// A saved collection is never migrated, but its indices must stay usable:
// a short _unlocked list or a lastBike past the end would read out of range.
void BikeManager::Repair() {
  collection._unlocked.resize(collection.bdata.size(), false);
  if (collection.lastBike < 0 || collection.lastBike >= bikeCount()) collection.lastBike = 0;
}

void BikeManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void BikeManager::OnFirstEnable() {
  if (duplicate_) return;
  KeyValueStore* store = engine().store();
  if (!store || !LoadRecord(*store, kKey, collection)) {
    BuildCollection();
    // Must be set before Save, which copies it into the collection.
    lastBike = 0;
    Save();
  }
  // Corrections made from here on stay in memory until the next Save.
  int held = 0;
  for (BikeData& b : collection.bdata) held += HoldToSaneRanges(b);
  if (held) log::Warn("store: " + std::to_string(held) + " figures of the saved bikes were out of range; held them to their limits");
  Repair();
  curBike = lastBike = collection.lastBike;
  Load();
}

void BikeManager::OnDestroyed() { ReleaseInstance(this); }

PurchaseResult BikeManager::makeBikePurchase() {
  Load();
  if (data == &empty_ || data->beenOwned) return {PurchaseResult::Kind::Nothing, curBike, 0};
  return BuyCurrent();
}

PurchaseResult BikeManager::Upgrade() {
  Load();
  if (data == &empty_) return {PurchaseResult::Kind::Nothing, curBike, 0};
  // An unowned bike is bought at its plain price instead; upgrading it takes a second call.
  if (!data->beenOwned) return BuyCurrent();
  // The garage hides the button then; a second upgrade would take the coins for nothing.
  if (data->beenUpgraded) {
    log::Info("nothing");
    return {PurchaseResult::Kind::Nothing, curBike, 0};
  }
  BaseManager* base = BaseManager::Instance();
  if (!base) {
    log::Info("failed");
    return {PurchaseResult::Kind::Failed, curBike, 0};
  }
  // With 320 coins and an upgradePrice of 500, the result carries the missing 180 and nothing
  // changes.
  if (base->stats.reward < data->upgradePrice)
    return {PurchaseResult::Kind::NeedMoreCoins, curBike, AddSaturating(data->upgradePrice, -static_cast<long long>(base->stats.reward))};
  data->TakeUpgradeFigures();
  data->beenUpgraded = true;
  base->stats.reward = AddSaturating(base->stats.reward, -static_cast<long long>(data->upgradePrice));
  {
    KeyValueStore::Batch both(engine().store());  // coins and bike together, or neither
    base->Save();
    Save();
  }
  return {PurchaseResult::Kind::Upgraded, curBike, 0};
}

// Relies on the caller having run Load and ruled out empty_ and an owned bike; it checks neither,
// and would charge again.
PurchaseResult BikeManager::BuyCurrent() {
  BaseManager* base = BaseManager::Instance();
  if (!base) {
    log::Info("failed");
    return {PurchaseResult::Kind::Failed, curBike, 0};
  }
  if (base->stats.reward < data->price)
    return {PurchaseResult::Kind::NeedMoreCoins, curBike, AddSaturating(data->price, -static_cast<long long>(base->stats.reward))};
  data->beenOwned = true;
  base->stats.reward = AddSaturating(base->stats.reward, -static_cast<long long>(data->price));
  {
    KeyValueStore::Batch both(engine().store());  // coins and bike together, or neither
    base->Save();
    Save();
  }
  return {PurchaseResult::Kind::Bought, curBike, 0};
}

}  // namespace kestrio
