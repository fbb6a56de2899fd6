#pragma once
// A rev counter on the bike's dash: its needle sweeps 175 degrees per unit
// of revs, which come from the counter's own five-gear model on the bike's speed.
#include "presentation/RevCounter.h"

namespace kestrio {

class RPM3 : public RevCounter<RPM3> {
 public:
  static constexpr float kSweep = 175;  // degrees per unit of revs

  void OnFrame() override;
};

}  // namespace kestrio
