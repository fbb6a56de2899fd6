#pragma once
// Where 3D sources are heard from (the main camera carries it). The most
// recently enabled listener is the one used.
#include "platform/GameObject.h"

namespace kestrio {

class AudioListener : public ComponentOf<AudioListener> {
 public:
  ~AudioListener() override;
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
};

}  // namespace kestrio
