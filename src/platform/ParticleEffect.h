#pragma once
// A fixed pool of streak particles (speed lines) emitted inside a box around
// the object and flying along its -z, simulated after each frame's updates in
// the object's local space and drawn as instanced streaks. Nothing is
// allocated after construction; its random numbers are its own, so the
// game's seeded stream is not disturbed by visuals.
#include <array>
#include <cstdint>
#include <string>

#include "platform/GameObject.h"

namespace kestrio {

class ParticleEffect : public ComponentOf<ParticleEffect> {
 public:
  static constexpr int kMaxParticles = 256;

  struct Particle {
    Vec3 position{0, 0, 0};  // local to the emitter
    float speed = 0;         // units per second along local -z
    float age = 0;
    float lifetime = 0;
  };

  float startSpeed = 100;     // units per second
  float emissionRate = 10;    // particles per second
  float lifetime = 0.6f;      // seconds
  Vec3 area{4, 2.5f, 0.5f};   // half extents of the emission box
  Vec3 areaCentre{0, 1.5f, 28};  // local centre of the emission box (ahead of the emitter)
  float holeRadius = 1.2f;    // no streaks closer than this to the box's centre line
  float streakSeconds = 0.03f;  // a streak is as long as this much travel
  std::string model = "models/fx/speedline";
  int meshId = -1;  // resolved by the renderer on first draw
  Color color{1, 1, 1, 0.55f};
  bool playing = true;
  uint32_t seed = 0x9E3779B9u;

  void OnAfterFrame() override;
  void Clear();
  void Simulate(float dt);  // one step; OnAfterFrame calls it with the frame time

  int aliveCount() const { return alive_; }
  const Particle& particle(int i) const { return pool_[static_cast<std::size_t>(i)]; }
  float StreakLength(const Particle& p) const;

 private:
  float NextUnit();  // [0, 1)
  void Emit();

  std::array<Particle, kMaxParticles> pool_{};
  int alive_ = 0;
  float emitCarry_ = 0;
  uint32_t rng_ = 0;
};

}  // namespace kestrio
