#pragma once
// Every career mission's saved record, under the key "mission".
#include <vector>

#include "data/MissionData.h"

namespace kestrio {

struct MissionCollection {
  int lastMission = 0;
  bool wasEndless = false;  // career finished and no career race since: the mode switch opens on Endless
  std::vector<MissionData> mdata;

  template <class V>
  void Visit(V& v) {
    v("lastMission", lastMission);
    v("wasEndless", wasEndless);
    v("mdata", mdata);
  }
};

}  // namespace kestrio
