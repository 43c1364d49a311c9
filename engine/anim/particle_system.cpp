#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

// Four particles' values of one kind, moved with one instruction each (GCC and Clang vectors).
using Four = float __attribute__((vector_size(4 * sizeof(float))));

Four load(const float* at) {
  Four v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void store(float* at, Four v) { std::memcpy(at, &v, sizeof v); }

// An age that no number of steps brings to a lifetime: the slots past the live particles.
constexpr float kNeverBorn = -std::numeric_limits<float>::infinity();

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

Particle LiveParticles::operator[](int i) const {
  const float* v = values_ + i;
  return {{v[0], v[stride_], v[2 * stride_]}, {v[3 * stride_], v[4 * stride_], v[5 * stride_]}, v[6 * stride_]};
}

void ParticleSystem::emit(int count, Random& random) {
  if (count <= 0 || live_ >= size_) return;  // most frames emit nothing
  const Vec3 origin = transform().position();
  oldest_ = std::max(oldest_, 0.0f);
  for (int i = 0; i < count && live_ < size_; ++i, ++live_) {
    const Vec3 velocity = randomDirection(random) * startSpeed;
    values(X)[live_] = origin.x;
    values(Y)[live_] = origin.y;
    values(Z)[live_] = origin.z;
    values(VelocityX)[live_] = velocity.x;
    values(VelocityY)[live_] = velocity.y;
    values(VelocityZ)[live_] = velocity.z;
    values(Age)[live_] = 0;
  }
}

// Every slot of the blocks of four that hold live particles ages and moves; a slot past the live
// ones moves too, and is written over when a particle is emitted into it.
void ParticleSystem::move(float dt) {
  float *x = values(X), *y = values(Y), *z = values(Z), *age = values(Age);
  const float *vx = values(VelocityX), *vy = values(VelocityY), *vz = values(VelocityZ);
  const int live = live_;
  for (int i = 0; i < live; i += 4) {
    store(age + i, load(age + i) + dt);
    store(x + i, load(x + i) + load(vx + i) * dt);
    store(y + i, load(y + i) + load(vy + i) * dt);
    store(z + i, load(z + i) + load(vz + i) * dt);
  }
  // Every age took the same step, and rounding keeps their order: the oldest particle is still the
  // oldest, and no other reaches its lifetime before it does.
  oldest_ += dt;
  if (oldest_ >= lifetime) removeTheDead();
}

// A particle past its lifetime makes room for the last one, as the pool has always done, so the
// live particles keep the order the picture draws them in.
void ParticleSystem::removeTheDead() {
  float* age = values(Age);
  const float limit = lifetime;  // read once: the stores below may alias it
  int live = live_;
  float oldest = kNeverBorn;  // of the particles that stay
  for (int i = 0;; --live) {
    for (; i < live && age[i] < limit; ++i) oldest = std::max(oldest, age[i]);
    if (i == live) break;
    for (int v = X; v < kValues; ++v) values(static_cast<Value>(v))[i] = values(static_cast<Value>(v))[live - 1];
    age[live - 1] = kNeverBorn;
  }
  live_ = live;
  oldest_ = oldest;
}

void ParticleSystem::simulate(float dt, Random& random) {
  if (live_ > 0) move(dt);
  if (!emitting_) return;
  emissionDebt_ += emissionRate * dt;
  const int owed = static_cast<int>(emissionDebt_);
  emissionDebt_ -= static_cast<float>(owed);
  emit(burstDue_ + owed, random);
  burstDue_ = 0;
}

namespace {

size_t strideFor(int particles) { return (static_cast<size_t>(std::max(particles, 0)) + 3) / 4 * 4; }

}  // namespace

void ParticleSystem::prepare() { pool_.reserve(kValues * strideFor(maxParticles)); }

void ParticleSystem::onEnabled() {
  if (pool_.empty()) {
    size_ = std::max(maxParticles, 0);
    stride_ = strideFor(size_);
    pool_.assign(kValues * stride_, 0.0f);
    std::fill_n(values(Age), stride_, kNeverBorn);
  }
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
