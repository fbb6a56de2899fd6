#pragma once
// The catalogue asset (catalogue.json): the garage's bike entries and the
// career's mission list, in order. The managers are configured from it.
#include <optional>
#include <string>
#include <vector>

#include "data/BikesUI.h"

namespace kestrio {

struct Catalogue {
  static constexpr const char* kAsset = "catalogue.json";

  std::vector<BikesUI> bikeUI;
  std::vector<std::string> missionList;

  template <class V>
  void Visit(V& v) {
    v("bikeUI", bikeUI);
    v("missionList", missionList);
  }
};

// Reads the catalogue asset; on failure error says why and nothing is returned.
std::optional<Catalogue> LoadCatalogue(std::string* error = nullptr);

}  // namespace kestrio
