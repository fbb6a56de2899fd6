#pragma once
// Every bike's saved record, under the key "bike".
#include <vector>

#include "data/BikeData.h"

namespace kestrio {

struct BikeCollection {
  int lastBike = 0;
  std::vector<BikeData> bdata;  // in catalogue order, with owned/upgraded state
  std::vector<bool> _unlocked;  // unlocked ahead of its level

  template <class V>
  void Visit(V& v) {
    v("lastBike", lastBike);
    v("bdata", bdata);
    v("_unlocked", _unlocked);
  }
};

}  // namespace kestrio
