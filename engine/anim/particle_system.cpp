#include "engine/anim/particle_system.h"

#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

namespace {

// Every ParticleSystem on `object` and beneath it, depth first.
template <class F>
void forEachSystem(GameObject& object, F&& fn) {
  for (int i = 0; ParticleSystem* p = object.get<ParticleSystem>(i); ++i) fn(*p);
  for (Transform* child : object.transform().children()) forEachSystem(child->object(), fn);
}

Vec3 randomDirection(Random& random) {
  const float z = random.range(-1.0f, 1.0f);
  const float angle = random.range(0.0f, 2 * glm::pi<float>());
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

}  // namespace

void ParticleSystem::tell(const char* event) const {
  const Events& events = world().events();
  if (events.on()) events.emit(world().time().frame, event, {{"object", object().path()}});
}

void ParticleSystem::start() {
  if (emitting_) return;
  emitting_ = true;
  burstDue_ = burst;
  emissionDebt_ = 0;
  if (AnimationSystem* system = world().system<AnimationSystem>()) system->wake(*this);
}

void ParticleSystem::play() {
  forEachSystem(object(), [](ParticleSystem& p) { p.start(); });
  tell("particles-start");
}

void ParticleSystem::stop() {
  forEachSystem(object(), [](ParticleSystem& p) { p.emitting_ = false; });
  tell("particles-stop");
}

void ParticleSystem::emit(int count, Random& random) {
  if (count <= 0 || live_ >= static_cast<int>(pool_.size())) return;  // most frames emit nothing
  const Vec3 origin = transform().position();
  for (int i = 0; i < count && live_ < static_cast<int>(pool_.size()); ++i)
    pool_[live_++] = {origin, randomDirection(random) * startSpeed, 0};
}

void ParticleSystem::simulate(float dt, Random& random) {
  for (int i = 0; i < live_;) {
    Particle& p = pool_[i];
    p.age += dt;
    if (p.age >= lifetime) {
      p = pool_[--live_];
      continue;
    }
    p.position += p.velocity * dt;
    ++i;
  }
  if (!emitting_) return;
  emissionDebt_ += emissionRate * dt;
  const int owed = static_cast<int>(emissionDebt_);
  emissionDebt_ -= static_cast<float>(owed);
  emit(burstDue_ + owed, random);
  burstDue_ = 0;
}

void ParticleSystem::prepare() { pool_.reserve(static_cast<size_t>(std::max(maxParticles, 0))); }

void ParticleSystem::onEnabled() {
  if (pool_.empty()) pool_.resize(static_cast<size_t>(std::max(maxParticles, 0)));
  if (AnimationSystem* system = world().system<AnimationSystem>()) system->attach(*this);
  if (playOnAwake && !emitting_) {
    start();
    tell("particles-start");
  }
}

void ParticleSystem::onDisabled() {
  if (AnimationSystem* system = world().system<AnimationSystem>()) system->detach(*this);
}

void describeParticleSystem(Registry& types) {
  types.type<ParticleSystem>("ParticleSystem")
      .TF_FIELD(playOnAwake)
      .TF_FIELD(emissionRate)
      .TF_FIELD(burst)
      .TF_FIELD(lifetime)
      .TF_FIELD(startSpeed)
      .TF_FIELD(maxParticles)
      .TF_OP(play)
      .TF_OP(stop)
      .watch("emitting", [](const ParticleSystem& p) { return p.isEmitting(); })
      .watch("liveCount", [](const ParticleSystem& p) { return p.liveCount(); });
}

}  // namespace tf
