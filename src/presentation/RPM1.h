#pragma once
// A rev counter on the bike's dash: its needle sweeps 220 degrees per unit
// of revs, which come from the counter's own five-gear model on the bike's speed.
#include "presentation/RevCounter.h"

namespace kestrio {

class RPM1 : public RevCounter<RPM1> {
 public:
  static constexpr float kSweep = 220;  // degrees per unit of revs

  void OnFrame() override;
};

}  // namespace kestrio
