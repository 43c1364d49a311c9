#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

using FourMask = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));  // all ones where true

bool any(FourMask m) {
  uint64_t halves[2];
  std::memcpy(halves, &m, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Lane by lane, the greater of the two (b where they are equal).
Four greater(Four a, Four b) {
  const FourMask aIsGreater = a > b;
  return reinterpret_cast<Four>((aIsGreater & reinterpret_cast<FourMask>(a)) |
                                (~aIsGreater & reinterpret_cast<FourMask>(b)));
}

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
    movedTo_[static_cast<size_t>(live_)] = steps_;
  }
}

// Every slot of the blocks of four that hold live particles ages (a slot past the live ones too:
// it is written over when a particle is emitted into it). The step goes into the log, and the
// particles take it when their positions are next read: those that die unseen never move.
void ParticleSystem::move(float dt) {
  if (steps_ - caughtUpAt_ == kStepLog) makeRoomInTheLog();
  stepLog_[steps_ % kStepLog] = dt;
  ++steps_;
  float* age = values(Age);
  const int live = live_;
  for (int i = 0; i < live; i += 4) store(age + i, load(age + i) + dt);
  // Every age took the same step, and rounding keeps their order: the oldest particle is still the
  // oldest, and no other reaches its lifetime before it does.
  oldest_ += dt;
  if (oldest_ >= lifetime) removeTheDead();
}

// The log need only reach back to the step the stalest live particle waits from (dead ones wait
// for nothing); only when that one has waited a whole log do all take their steps.
void ParticleSystem::makeRoomInTheLog() {
  uint64_t from = steps_;
  for (size_t i = 0; i < static_cast<size_t>(live_); ++i) from = std::min(from, movedTo_[i]);
  caughtUpAt_ = from;
  if (steps_ - caughtUpAt_ == kStepLog) catchUp();
}

// Each particle takes the steps it has missed, in order, as it would have taken them one a frame.
void ParticleSystem::catchUp() const {
  float *x = pool_.data() + X * stride_, *y = pool_.data() + Y * stride_, *z = pool_.data() + Z * stride_;
  const float* v = pool_.data() + VelocityX * stride_;
  for (size_t i = 0; i < static_cast<size_t>(live_); ++i) {
    const float vx = v[i], vy = v[stride_ + i], vz = v[2 * stride_ + i];
    float px = x[i], py = y[i], pz = z[i];
    for (uint64_t step = movedTo_[i]; step < steps_; ++step) {
      const float dt = stepLog_[step % kStepLog];
      px = px + vx * dt;
      py = py + vy * dt;
      pz = pz + vz * dt;
    }
    x[i] = px;
    y[i] = py;
    z[i] = pz;
    movedTo_[i] = steps_;
  }
  caughtUpAt_ = steps_;
}

LiveParticles ParticleSystem::particles() const {
  if (caughtUpAt_ != steps_) catchUp();
  return {pool_.data(), stride_};
}

// A particle past its lifetime makes room for the last one, as the pool has always done, so the
// live particles keep the order the picture draws them in.
void ParticleSystem::removeTheDead() {
  float* age = values(Age);
  const float limit = lifetime;  // read once: the stores below may alias it
  int live = live_;
  Four oldestFours = Four{} + kNeverBorn;  // of the particles that stay, four at a time
  float oldest = kNeverBorn;               // and one at a time
  for (int i = 0;; --live) {
    for (; i + 4 <= live; i += 4) {  // four that all stay are passed over at once
      const Four ages = load(age + i);
      if (any(ages >= limit)) break;
      oldestFours = greater(ages, oldestFours);
    }
    for (; i < live && age[i] < limit; ++i) oldest = std::max(oldest, age[i]);
    if (i == live) break;
    for (int v = X; v < kValues; ++v) values(static_cast<Value>(v))[i] = values(static_cast<Value>(v))[live - 1];
    movedTo_[static_cast<size_t>(i)] = movedTo_[static_cast<size_t>(live - 1)];
    age[live - 1] = kNeverBorn;
  }
  for (int k = 0; k < 4; ++k) oldest = std::max(oldest, oldestFours[k]);
  live_ = live;
  oldest_ = oldest;
}

void ParticleSystem::simulate(float dt, Random& random) {
  if (live_ > 0) move(dt);
  if (!emitting_ || (emissionRate == 0 && burstDue_ == 0)) return;  // a burst gone out owes nothing
  emissionDebt_ += emissionRate * dt;
  const int owed = static_cast<int>(emissionDebt_);
  emissionDebt_ -= static_cast<float>(owed);
  emit(burstDue_ + owed, random);
  burstDue_ = 0;
}

namespace {

size_t strideFor(int particles) { return (static_cast<size_t>(std::max(particles, 0)) + 3) / 4 * 4; }

}  // namespace

void ParticleSystem::prepare() {
  pool_.reserve(kValues * strideFor(maxParticles));
  movedTo_.reserve(strideFor(maxParticles));
  stepLog_.reserve(kStepLog);
}

void ParticleSystem::onEnabled() {
  if (pool_.empty()) {
    size_ = std::max(maxParticles, 0);
    stride_ = strideFor(size_);
    pool_.assign(kValues * stride_, 0.0f);
    std::fill_n(values(Age), stride_, kNeverBorn);
    movedTo_.assign(stride_, 0);
    stepLog_.assign(kStepLog, 0.0f);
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
