#pragma once
// The garage's turning stand: a round plinth carrying every catalogue bike's
// model (only the visible parts, none of the race's components), one shown at
// a time, turning slowly under the race's light. Every model is built when
// the stand is, so switching bikes only flips activation and allocates nothing.
//
// CreateBikeStand frames the stand with the scene's camera tagged "MainCamera"
// (placed, with the garage's backdrop and field of view), or makes one when
// the scene has none yet; the menu's canvases draw over that view.
#include <vector>

#include "platform/GameObject.h"

namespace kestrio {

class BikeManager;
class Engine;

// Holds pointers into its own stand: build it with CreateBikeStand, not as a model template.
class BikeStand : public ComponentOf<BikeStand> {
 public:
  float degreesPerSecond = 20;  // the plinth's turn, on scaled time

  // Shows catalogue bike `bikeIndex`; an index outside the catalogue shows the bare plinth.
  void Show(int bikeIndex);
  int shown() const { return shown_; }  // -1 when no bike is shown
  int bikeCount() const { return static_cast<int>(bikes_.size()); }
  // The model object of bike `bikeIndex` (null outside the catalogue).
  GameObject* BikeModel(int bikeIndex) const;
  float angle() const { return angle_; }  // degrees the plinth has turned, in [0, 360)
  GameObject* camera() const { return camera_; }

  // Places a camera so it frames the plinth from a little above. `sideways`
  // moves the camera that many metres to its right without turning it, so
  // the stand sits left of the view's centre (negative: right of it), making
  // room for the garage's figures.
  void AimCamera(Transform& camera, float sideways = 0) const;

  void OnFrame() override;

 private:
  friend GameObject& CreateBikeStand(Engine& engine, const BikeManager* bikes);
// The same over the live bike manager.
  GameObject* turntable_ = nullptr;
  GameObject* camera_ = nullptr;
  std::vector<GameObject*> bikes_;  // one per catalogue bike, in catalogue order
  int shown_ = -1;
  float angle_ = 0;
};

// Builds the stand at the origin with one model per bike of the catalogue
// (the bike manager's, else one per shipped model), shows the current bike,
// and aims the main camera at it. Returns the stand's root object, which carries BikeStand.
GameObject& CreateBikeStand(Engine& engine, const BikeManager* bikes);
// The same over the live bike manager.
GameObject& CreateBikeStand(Engine& engine);

}  // namespace kestrio
