#pragma once
// On a scenery piece: one of two mirror-image looks, drawn afresh each time
// the piece leaves the road (its segment is recycled).
#include "platform/Engine.h"

namespace kestrio {

class EnviromentRotator : public ComponentOf<EnviromentRotator> {
 public:
  int _random = 0;  // 0..99, the look drawn last

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Apply();
};

}  // namespace kestrio
