#pragma once
// Draws a model asset ("models/sedan") at the object's transform. Headless
// runs keep the component but draw nothing.
#include <string>

#include "platform/GameObject.h"

namespace kestrio {

class MeshRenderer : public ComponentOf<MeshRenderer> {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::string modelPath, Color tint = {}) : model(std::move(modelPath)), tint(tint) {}

  std::string model;   // model asset path, without extension
  Color tint{1, 1, 1, 1};  // repaints the model's light neutral parts (its paint)
  bool tintAll = false;    // the tint multiplies every colour of the model instead
  bool visible = true;
  // Drawn after the opaque scene, blended by the tint's alpha (a ghost):
  // one more draw of the mesh however many such copies there are.
  bool translucent = false;
  int meshId = -1;     // resolved by the renderer on first draw
};

}  // namespace kestrio
