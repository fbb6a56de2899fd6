/*
 * Moves a fixed pool of particles along -z and spawns new ones inside a box around areaCentre. The
 * first alive_ entries of the pool are the live ones; Simulate ages and removes them before Emit
 * appends, so freed places can be reused in the same frame.
 */
#include "platform/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace kestrio {

void ParticleEffect::OnAfterFrame() { Simulate(engine().time().deltaTime); }

void ParticleEffect::Clear() {
  alive_ = 0;
  emitCarry_ = 0;
}

float ParticleEffect::NextUnit() {
  // Xorshift can't leave zero, so the state must start nonzero.
  if (rng_ == 0) rng_ = seed ? seed : 1u;
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits over 2^24 give a value from 0 to just below 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleEffect::Emit() {
  if (alive_ >= kMaxParticles) return;
  Particle& p = pool_[static_cast<std::size_t>(alive_)];
  // Draw across the box, keeping the middle (where the rider is) clear.
  Vec3 o;
  for (int tries = 0; tries < 4; ++tries) {
    o = Vec3((NextUnit() * 2 - 1) * area.x, (NextUnit() * 2 - 1) * area.y, (NextUnit() * 2 - 1) * area.z);
    if (o.x * o.x + o.y * o.y >= holeRadius * holeRadius) break;
  }
  p.position = areaCentre + o;
  p.speed = startSpeed * (0.85f + 0.3f * NextUnit());
  p.age = 0;
  p.lifetime = lifetime * (0.7f + 0.6f * NextUnit());
  ++alive_;
}

void ParticleEffect::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move; dead ones are swapped out so the live ones stay packed.
  for (int i = 0; i < alive_;) {
    Particle& p = pool_[static_cast<std::size_t>(i)];
    p.age += dt;
    p.position.z -= p.speed * dt;
    if (p.age >= p.lifetime) {
      // The particle moved in from the end hasn't been aged yet, so i stays put.
      p = pool_[static_cast<std::size_t>(alive_ - 1)];
      --alive_;
      continue;
    }
    ++i;
  }
  if (!playing || emissionRate <= 0) {
    emitCarry_ = 0;
    return;
  }
  // Fractions carry over: 30 per second at 0.02 s adds 0.6, so the first particle comes on the
  // second frame.
  emitCarry_ += emissionRate * dt;
  if (emitCarry_ > kMaxParticles) emitCarry_ = kMaxParticles;
  while (emitCarry_ >= 1) {
    emitCarry_ -= 1;
    Emit();
  }
}

float ParticleEffect::StreakLength(const Particle& p) const { return std::max(0.2f, p.speed * streakSeconds); }

}  // namespace kestrio
