/*
 * Each frame this walks three lists of attached components and writes their poses and particles
 * forward. Players and particle systems get a rising number in attachedAt_ when attached, where 0
 * means not attached; their lists stay sorted by it, so places are found by binary search. A
 * component can thus be attached yet off its list, until wake puts it back. Within a frame players
 * are applied first, then controllers, then particles, and idle entries are dropped after their
 * loop.
 */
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
  if (it != list.end()) list.erase(it);
}

}  // namespace

template <class T>
void AnimationSystem::addInOrder(std::vector<T*>& list, T& item) {
  // With numbers 2, 5 and 9 listed, waking 7 puts it before 9. An item already listed is found at
  // its own number and is not added twice.
  auto at = std::lower_bound(list.begin(), list.end(), &item,
                             [](const T* a, const T* b) { return a->attachedAt_ < b->attachedAt_; });
  if (at == list.end() || *at != &item) list.insert(at, &item);
}

template <class T>
void AnimationSystem::attachTo(std::vector<T*>& list, T& item, bool busy) {
  // A second attach keeps the first number, and with it the item's place.
  if (item.attachedAt_) return;
  item.attachedAt_ = ++attachments_;
  if (busy) addInOrder(list, item);
}

template <class T>
void AnimationSystem::detachFrom(std::vector<T*>& list, T& item) {
  auto at = std::lower_bound(list.begin(), list.end(), &item,
                             [](const T* a, const T* b) { return a->attachedAt_ < b->attachedAt_; });
  if (at != list.end() && *at == &item) list.erase(at);
  // Cleared only after the search, which compares by this number. An idle item that was not listed
  // must lose it too, or a later wake would list a detached component.
  item.attachedAt_ = 0;
}

void AnimationSystem::attach(Animation& player) { attachTo(players_, player, player.playsAnything()); }
void AnimationSystem::detach(Animation& player) { detachFrom(players_, player); }

void AnimationSystem::wake(Animation& player) {
  if (player.attachedAt_) addInOrder(players_, player);
}

void AnimationSystem::attach(Animator& controller) { signOn(controllers_, &controller); }
void AnimationSystem::detach(Animator& controller) { signOff(controllers_, &controller); }

void AnimationSystem::attach(ParticleSystem& particles) { attachTo(particles_, particles, particles.busy()); }
void AnimationSystem::detach(ParticleSystem& particles) { detachFrom(particles_, particles); }

void AnimationSystem::wake(ParticleSystem& particles) {
  if (particles.attachedAt_) addInOrder(particles_, particles);
}

AnimationSystem::AnimationSystem(uint64_t particleSeed) : random_(particleSeed) {
  players_.reserve(512);
  controllers_.reserve(256);
  particles_.reserve(512);
}

void AnimationSystem::animate(World& world) {
  const float dt = world.time().delta;
  bool idlePlayers = false;
  for (Animation* player : players_) {
    PoseMix mix;
    const bool playing = player->advance(dt, mix);
    mix.apply(player->object(), writeColor_);
    idlePlayers = idlePlayers || !playing;
  }
  // Erasing waits until the loop is over, because it shifts the entries the loop is walking.
  if (idlePlayers) std::erase_if(players_, [](const Animation* p) { return !p->playsAnything(); });
  for (Animator* controller : controllers_) {
    // One empty mix per layer, since the controller indexes the mixes by layer; nothing carries
    // over from the previous controller.
    layerMixes_.assign(controller->layers.size(), PoseMix{});
    controller->advance(controller->unscaledTime ? world.time().realDelta : dt, layerMixes_);
    for (const PoseMix& mix : layerMixes_) mix.apply(controller->object(), writeColor_);
  }
  bool idleParticles = false;
  for (ParticleSystem* particles : particles_) {
    particles->simulate(dt, random_);
    idleParticles = idleParticles || !particles->busy();
  }
  if (idleParticles) std::erase_if(particles_, [](const ParticleSystem* p) { return !p->busy(); });
}

AnimationSystem& useAnimation(World& world) {
  return world.addSystem(std::make_unique<AnimationSystem>(world.random().next64()));
}

}  // namespace tf
