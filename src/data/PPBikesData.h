#pragma once
// Per-bike free-ride marks under "bike_rented_<name>": 1 = the free ride has
// been used. Writes no save request of its own.
#include <string>
#include <string_view>

namespace kestrio {

class KeyValueStore;

struct PPBikesData {
  static std::string RentKey(std::string_view bikeName);
  static void setRentStatus(std::string_view bikeName, bool used);
  static bool getRentStatus(std::string_view bikeName);
  static void setRentStatus(KeyValueStore& store, std::string_view bikeName, bool used);
  static bool getRentStatus(const KeyValueStore& store, std::string_view bikeName);
};

}  // namespace kestrio
