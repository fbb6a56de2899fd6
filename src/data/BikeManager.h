#pragma once
// The bikes for the whole run: builds the collection from the catalogue on a
// fresh install, keeps it in the store afterwards, buys and upgrades with the
// profile's coins, and holds the in-memory free-ride state.
#include <vector>

#include "data/BikeCollection.h"
#include "data/BikesUI.h"
#include "platform/Engine.h"

namespace kestrio {

class BikeManager : public ComponentOf<BikeManager>, public SingleInstance<BikeManager> {
 public:
  static constexpr const char* kKey = "bike";

  int curBike = 0;
  int lastBike = 0;
  std::vector<BikesUI> bikeUI;  // configured from the catalogue; order = bike order
  // The record of curBike: the same object as in the collection, so a change
  // made by the race is a change of the saved record. Never null after Load().
  BikeData* data = nullptr;
  bool unlocked = false;
  BikeCollection collection;
  bool rented = false;  // a free ride is active (not saved)
  int rentIndex = 0;

  void Load();
  void Save();
  // The garage's action button: buys the current bike, or upgrades it when owned.
  void Upgrade();
  // The garage's buy button.
  void makeBikePurchase();

  int bikeCount() const { return static_cast<int>(collection.bdata.size()); }

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  void BuildCollection();
  void Repair();
  bool BuyCurrent();
  void NeedMoreCoins(int shortfall);
  void ShowDone(const char* line);

  BikeData empty_;  // stands in when there are no bikes, so data is never null
  bool duplicate_ = false;
};

}  // namespace kestrio
