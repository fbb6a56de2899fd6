#pragma once
// The bikes for the whole run: builds the collection from the catalogue on a
// fresh install, keeps it in the store afterwards, buys and upgrades with the
// profile's coins, and holds the in-memory free-ride state.
#include <cstdint>
#include <vector>

#include "data/BikeCollection.h"
#include "data/BikesUI.h"
#include "platform/Engine.h"

namespace kestrio {

// What a purchase or upgrade came to; the menu shows it (done popup or the
// need-more-coins popup). The catalogue itself fills no widgets.
struct PurchaseResult {
  enum class Kind : uint8_t {
    Nothing,        // no bike, already owned, or already upgraded: nothing changed
    Bought,         // the coins were taken and the bike is owned
    Upgraded,       // the coins were taken and the upgraded figures apply
    NeedMoreCoins,  // nothing changed; `shortfall` coins are missing
    Failed,         // no profile to pay from: nothing changed
  };
  Kind kind = Kind::Nothing;
  int bike = -1;      // the bike concerned (curBike at the call)
  int shortfall = 0;  // coins missing, positive
  bool done() const { return kind == Kind::Bought || kind == Kind::Upgraded; }
};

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
  PurchaseResult Upgrade();
  // The garage's buy button.
  PurchaseResult makeBikePurchase();

  int bikeCount() const { return static_cast<int>(collection.bdata.size()); }

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  void BuildCollection();
  void Repair();
  PurchaseResult BuyCurrent();

  BikeData empty_;  // stands in when there are no bikes, so data is never null
  bool duplicate_ = false;
};

}  // namespace kestrio
