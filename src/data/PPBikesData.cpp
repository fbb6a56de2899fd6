/*
 * Keeps each bike's free-ride mark as an integer in the store; the overloads without a store use
 * the engine's current one, and when there is none a write is dropped and a read gives false.
 */
#include "data/PPBikesData.h"

#include "data/PPConstants.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"

namespace kestrio {

std::string PPBikesData::RentKey(std::string_view bikeName) {
  std::string key = PPConstants::BikeRented;
  key += '_';
  key += bikeName;
  return key;
}

void PPBikesData::setRentStatus(KeyValueStore& store, std::string_view bikeName, bool used) {
  store.SetInt(RentKey(bikeName), used ? 1 : 0);
}

bool PPBikesData::getRentStatus(const KeyValueStore& store, std::string_view bikeName) {
  // A bike with no key reads as 0, so its free ride is still open.
  return store.GetInt(RentKey(bikeName), 0) == 1;
}

void PPBikesData::setRentStatus(std::string_view bikeName, bool used) {
  if (KeyValueStore* store = Engine::CurrentStore()) setRentStatus(*store, bikeName, used);
}

bool PPBikesData::getRentStatus(std::string_view bikeName) {
  KeyValueStore* store = Engine::CurrentStore();
  return store && getRentStatus(*store, bikeName);
}

}  // namespace kestrio
