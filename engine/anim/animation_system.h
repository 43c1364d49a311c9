#pragma once
// Step 6 of the frame: animation players, animation controllers and particle systems advance by
// the frame time (game time: at a time scale of 0 they stand still) and the animated poses are
// written into the objects' local transforms. Components are attached while they are active and
// enabled, so add the system before the scene is built; in a world without one they keep their
// state but time stands still for them.
//
// Cost: only what has work is walked. A player that plays no clip, and a particle system that
// neither emits nor has particles out, leave the frame's list until a play or a start wakes them,
// so a scene of idle things costs nothing here per idle thing. The lists keep the order in which
// the components were attached, so a seed replays particles exactly.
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
  void wake(Animation& player);  // it started a clip: on the frame's list while attached
  void attach(Animator& controller);
  void detach(Animator& controller);
  void attach(ParticleSystem& particles);
  void detach(ParticleSystem& particles);
  void wake(ParticleSystem& particles);  // it started emitting

 private:
  // Players and particle systems alike: numbered when attached, on `list` (in that order) while
  // they have something to do.
  template <class T>
  void attachTo(std::vector<T*>& list, T& item, bool busy);
  template <class T>
  static void detachFrom(std::vector<T*>& list, T& item);
  template <class T>
  static void addInOrder(std::vector<T*>& list, T& item);

  uint64_t attachments_ = 0;         // attachments so far: the order of the lists
  std::vector<Animation*> players_;  // attached and playing a clip
  std::vector<Animator*> controllers_;
  std::vector<ParticleSystem*> particles_;  // attached and emitting or with particles out
  std::vector<PoseMix> layerMixes_;         // reused by every controller
  ColorWriter writeColor_;
  Random random_;
};

// Adds an AnimationSystem to `world`, its particles seeded from the world's generator.
AnimationSystem& useAnimation(World& world);

}  // namespace tf
