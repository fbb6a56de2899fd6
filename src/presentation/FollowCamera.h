#pragma once
// Stand-in for the chase camera (its own issue makes it follow, creep and
// throw the head in a crash). Until then it records the crash view and
// parks the head body on respawn.
#include "platform/Engine.h"

namespace kestrio {

class FollowCamera : public ComponentOf<FollowCamera> {
 public:
  bool crashView = false;
  int crashCalls = 0, respawnCalls = 0;

  void Crash();
  void Respawn();
};

}  // namespace kestrio
