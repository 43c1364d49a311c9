#pragma once
// A particle emitter. While it emits, particles leave the object's world position in random
// directions at startSpeed and live for lifetime seconds of game time, moving in the world (not
// with the object). play() and stop() act on this system and every particle system beneath its
// object; after stop() the particles already out live out their lifetime.
//
// The pool is fixed (maxParticles, made when the system first becomes active): emission beyond it
// is dropped, and a running system allocates nothing. The pool keeps each value of the particles
// in its own array, so that a step moves four particles at once. Particles draw their directions from the
// animation system's own generator, which the world's seed starts, so a seed replays them and
// they never shift the game's own random draws. Starts and stops reach the run's events
// ("particles-start", "particles-stop") with the object.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tf {

class Random;
class Registry;

struct Particle {
  Vec3 position{0, 0, 0};
  Vec3 velocity{0, 0, 0};  // units per second
  float age = 0;           // s
};

// The particles out, read by index: [i] for i below the system's liveCount().
class LiveParticles {
 public:
  LiveParticles(const float* values, size_t stride) : values_(values), stride_(stride) {}
  Particle operator[](int i) const;

 private:
  const float* values_;
  size_t stride_;  // floats from one value's array to the next
};

class ParticleSystem final : public Component {
 public:
  bool playOnAwake = true;  // starts emitting when it becomes active
  float emissionRate = 10;  // particles per second while emitting
  int burst = 0;            // particles emitted at once at each start
  float lifetime = 1;       // s
  float startSpeed = 5;     // units per second
  int maxParticles = 100;

  void play();
  void stop();
  bool isEmitting() const { return emitting_; }
  bool busy() const { return emitting_ || live_ > 0; }  // it has work in a frame
  int liveCount() const { return live_; }
  LiveParticles particles() const;  // their positions brought up to date first

  // The animation system's step: particles age and move by `dt` s of game time, then new ones
  // are emitted.
  void simulate(float dt, Random& random);

  void prepare() override;  // room for maxParticles, taken when it is first enabled
  void onEnabled() override;
  void onDisabled() override;

 private:
  // The pool's arrays, in this order, each stride_ floats long.
  enum Value { X, Y, Z, VelocityX, VelocityY, VelocityZ, Age, kValues };

  void start();
  void emit(int count, Random& random);
  void move(float dt);
  void makeRoomInTheLog();
  void catchUp() const;
  void removeTheDead();
  void tell(const char* event) const;
  float* values(Value v) { return pool_.data() + v * stride_; }

  friend class AnimationSystem;
  // Steps of game time a particle's position may wait for: some 14 s of frames at 72 Hz (a power
  // of two, for the ring's arithmetic).
  static constexpr size_t kStepLog = 1024;

  mutable std::vector<float> pool_;        // kValues arrays; slots past the live ones age from minus infinity
  mutable std::vector<uint64_t> movedTo_;  // per slot: the steps its position has taken up to
  std::vector<float> stepLog_;             // the last kStepLog steps, by step number modulo its size
  uint64_t steps_ = 0;                     // steps taken since the pool was made
  mutable uint64_t caughtUpAt_ = 0;        // no live position waits for a step before this one
  int size_ = 0;                           // particles the pool holds: maxParticles when it was made
  size_t stride_ = 0;                      // slots of each array: size_ rounded up to whole steps of four
  uint64_t attachedAt_ = 0;                // the animation system's order of it while attached, else 0
  int live_ = 0;
  float oldest_ = -std::numeric_limits<float>::infinity();  // s, the age of the oldest particle out
  bool emitting_ = false;
  int burstDue_ = 0;
  float emissionDebt_ = 0;  // particles owed by the rate, below one
};

// Registers ParticleSystem for scene data: names, configured fields, operations.
void describeParticleSystem(Registry& types);

}  // namespace tf
