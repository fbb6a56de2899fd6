#pragma once
// How the ghost is seen: the bike model of the best run, see-through, placed
// each frame where its rider is. Windows only; a headless race rides the
// ghost without it.
#include <string>

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace kestrio {

class GhostRider;
class MeshRenderer;
class RaceState;

class GhostBike : public ComponentOf<GhostBike> {
 public:
  // A pale wash that lets the road show through.
  static constexpr Color kTint{0.72f, 0.86f, 1.0f, 0.42f};
  // Behind the player's bike it fades out over these metres, gone before it
  // reaches the chase camera, so it never fills the screen.
  static constexpr float kFadeFrom = 1.0f, kFadeOver = 4.0f;
  // Degrees the handlebar turns at full steer.
  static constexpr float kBarTurn = 15;

  // How much of kTint's alpha it shows `behind` metres behind the player (negative: ahead).
  static float Fade(float behind);

  GhostBike() = default;
  GhostBike(std::string bodyModel, std::string barModel, Vec3 barPivot)
      : bodyModel_(std::move(bodyModel)), barModel_(std::move(barModel)), barPivot_(barPivot) {}

  // The rider it shows; found on its own object when not set.
  const GhostRider* rider = nullptr;

  void OnFirstEnable() override;
  void OnAfterFrame() override;

 private:
  MeshRenderer* AddPart(GameObject& object, const std::string& model);

  std::string bodyModel_, barModel_;
  Vec3 barPivot_{0, 0, 0};
  const RaceState* race_ = nullptr;
  MeshRenderer* body_ = nullptr;
  MeshRenderer* bar_ = nullptr;
  Transform* barTurn_ = nullptr;
};

}  // namespace kestrio
