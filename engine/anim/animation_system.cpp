#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/world.h"

namespace tf {

namespace {

template <class T>
void signOn(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void signOff(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);  // keeps the order, so a seed replays particles exactly
}

}  // namespace

void AnimationSystem::attach(Animation& player) { signOn(players_, &player); }
void AnimationSystem::detach(Animation& player) { signOff(players_, &player); }
void AnimationSystem::attach(Animator& controller) { signOn(controllers_, &controller); }
void AnimationSystem::detach(Animator& controller) { signOff(controllers_, &controller); }
void AnimationSystem::attach(ParticleSystem& particles) { signOn(particles_, &particles); }
void AnimationSystem::detach(ParticleSystem& particles) { signOff(particles_, &particles); }

AnimationSystem::AnimationSystem(uint64_t particleSeed) : random_(particleSeed) {
  players_.reserve(512);
  controllers_.reserve(256);
  particles_.reserve(512);
}

void AnimationSystem::animate(World& world) {
  const float dt = world.time().delta;
  for (Animation* player : players_) {
    PoseMix mix;
    player->advance(dt, mix);
    mix.apply(player->object(), writeColor_);
  }
  for (Animator* controller : controllers_) {
    layerMixes_.assign(controller->layers.size(), PoseMix{});
    controller->advance(controller->unscaledTime ? world.time().realDelta : dt, layerMixes_);
    for (const PoseMix& mix : layerMixes_) mix.apply(controller->object(), writeColor_);
  }
  for (ParticleSystem* particles : particles_) particles->simulate(dt, random_);
}

AnimationSystem& useAnimation(World& world) {
  return world.addSystem(std::make_unique<AnimationSystem>(world.random().next64()));
}

}  // namespace tf
