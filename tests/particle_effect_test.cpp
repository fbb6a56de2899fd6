// The speed-line pool: emission rate, lifetime, the fixed cap and motion.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/ParticleEffect.h"

namespace kestrio {
namespace {

TEST(ParticleEffect, EmitsAtItsRateAndExpiresByLifetime) {
  ParticleEffect fx;
  fx.emissionRate = 50;
  fx.lifetime = 10;  // nothing expires within the count below
  // Each step earns only 50 / 60 of a particle, so the fraction has to carry over between steps to
  // reach 50 in one second.
  for (int i = 0; i < 60; ++i) fx.Simulate(1.0f / 60);
  EXPECT_NEAR(fx.aliveCount(), 50, 1);
  // Stops new particles while Simulate goes on ageing the old ones.
  fx.playing = false;
  fx.lifetime = 0.1f;
  // These particles were born with lifetime 10, so the longest may last 13 seconds; 14 seconds
  // outlasts it whether or not the shorter lifetime reaches them.
  for (int i = 0; i < 60 * 14; ++i) fx.Simulate(1.0f / 60);  // longest life is 1.3 x lifetime
  EXPECT_EQ(fx.aliveCount(), 0);
}

TEST(ParticleEffect, PoolCapsAndParticlesFlyBackAtStartSpeed) {
  ParticleEffect fx;
  fx.emissionRate = 100000;
  fx.lifetime = 5;
  fx.Simulate(1.0f);
  EXPECT_EQ(fx.aliveCount(), ParticleEffect::kMaxParticles);

  ParticleEffect one;
  one.emissionRate = 1;
  one.startSpeed = 200;
  one.Simulate(1.0f);
  ASSERT_EQ(one.aliveCount(), 1);
  float z0 = one.particle(0).position.z;
  EXPECT_NEAR(z0, one.areaCentre.z, one.area.z + 1e-4);
  // With no further emission, index 0 is still the same particle after the next step.
  one.playing = false;
  one.Simulate(0.01f);
  float dz = one.particle(0).position.z - z0;
  // In 0.01 s the particle moves between 1.7 and 2.3 units towards -z.
  EXPECT_LT(dz, -200 * 0.85f * 0.01f + 1e-3);  // speed drawn within +-15 % of startSpeed
  EXPECT_GT(dz, -200 * 1.15f * 0.01f - 1e-3);
  EXPECT_GT(one.StreakLength(one.particle(0)), 4);
}

TEST(ParticleEffect, RunsAfterTheFrameOnScaledTimeAndLeavesTheGameRandomAlone) {
  EngineConfig config;
  config.seed = 9;
  Engine engine(config);
  Engine reference(config);
  auto& fx = engine.CreateObject("bike").AddComponent<ParticleEffect>();
  fx.emissionRate = 30;
  fx.lifetime = 5;
  for (int i = 0; i < 30; ++i) engine.Step(1.0f / 30);
  EXPECT_NEAR(fx.aliveCount(), 30, 1);
  // The reference engine has the same seed but is never stepped, so equal draws prove that 30
  // steps took nothing from the game's generator.
  EXPECT_EQ(engine.random().NextU64(), reference.random().NextU64());
  engine.SetTimeScale(0);
  int before = fx.aliveCount();
  for (int i = 0; i < 30; ++i) engine.Step(1.0f / 30);
  // Unscaled, this second would have added about 30 more.
  EXPECT_EQ(fx.aliveCount(), before);
}

}  // namespace
}  // namespace kestrio
