// Animation players and particle systems configured by scene data.
#include <gtest/gtest.h>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation.h"
#include "engine/anim/particle_system.h"
#include "tests/anim/anim_fixture.h"

namespace tf {
namespace {

TEST(AnimTypes, SceneDataConfiguresPlayersAndParticleSystems) {
  registerAnimTypes();
  registerAnimTypes();  // a second call replaces, it does not add
  AnimWorld w;
  w.slide("AbstractFlower_Anim1", 5, "hold");
  w.slide("SphereLines", 1, "loop");
  testing::openScene(*w.world, R"({"scene": "Game", "objects": [
      {"name": "Flower", "components": [{"type": "Animation", "fields": {"clip": "AbstractFlower_Anim1", "clips": ["SphereLines"]}}]},
      {"name": "Fx", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false, "emissionRate": 72, "burst": 3,
          "lifetime": 2, "startSpeed": 1, "maxParticles": 8}}]}]})");
  testing::run(*w.world, 10);
  const Animation& flower = w.world->find("Flower")->require<Animation>();
  EXPECT_TRUE(flower.isPlaying("AbstractFlower_Anim1"));  // plays automatically by default
  EXPECT_FALSE(flower.isPlaying("SphereLines"));
  ParticleSystem& fx = w.world->find("Fx")->require<ParticleSystem>();
  EXPECT_EQ(fx.liveCount(), 0);
  fx.play();
  testing::run(*w.world, 10);
  EXPECT_EQ(fx.liveCount(), 8);  // 3 at once and 1 a frame, up to the pool
}

}  // namespace
}  // namespace tf
