#pragma once
// Step 6 of the frame: animation players, animation controllers and particle systems advance by
// the frame time (game time: at a time scale of 0 they stand still) and the animated poses are
// written into the objects' local transforms. Components are on its lists while they are active
// and enabled, so add the system before the scene is built; in a world without one they keep
// their state but time stands still for them.
//
// Animated colour properties go through the colour writer, which the render side installs; without
// one they are sampled and left unused.
#include <cstdint>
#include <vector>

#include "engine/anim/pose_mix.h"
#include "engine/core/random.h"
#include "engine/core/system.h"

namespace tf {

class Animation;
class Animator;
class ParticleSystem;

class AnimationSystem : public System {
 public:
  explicit AnimationSystem(uint64_t particleSeed);

  void setColorWriter(ColorWriter writer) { writeColor_ = std::move(writer); }
  void animate(World& world) override;

  void attach(Animation& player);
  void detach(Animation& player);
  void attach(Animator& controller);
  void detach(Animator& controller);
  void attach(ParticleSystem& particles);
  void detach(ParticleSystem& particles);

 private:
  std::vector<Animation*> players_;
  std::vector<Animator*> controllers_;
  std::vector<ParticleSystem*> particles_;
  std::vector<PoseMix> layerMixes_;  // reused by every controller
  ColorWriter writeColor_;
  Random random_;
};

// Adds an AnimationSystem to `world`, its particles seeded from the world's generator.
AnimationSystem& useAnimation(World& world);

}  // namespace tf
