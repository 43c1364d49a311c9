// The cost of physics in a busy game scene: 200 trigger targets spread over a 2000-unit box and 60
// bullets in flight at 1000 units/s. One frame is the world's step (the physics step with its
// contact delivery; nothing else in the scene has work to do). Also the cost of one laser-pointer
// ray among those colliders.
//
// Allocations are counted through operator new and through Bullet's own allocator, which does
// not use operator new.
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

constexpr float kFrame = 1.0f / 72.0f;  // s
constexpr float kHalfBox = 1000;        // units
constexpr int kTargets = 200;
constexpr int kBullets = 60;
constexpr float kBulletSpeed = 1000;  // units/s

long bulletAllocationCount = 0;
void* countedBulletAlloc(size_t size) {
  ++bulletAllocationCount;
  return std::malloc(size);
}
void bulletFree(void* p) { std::free(p); }

long allAllocations() { return tf::bench::allocations() + bulletAllocationCount; }

struct HitCounter : tf::Component {
  long* hits = nullptr;
  void triggerContact(tf::Collider&) override { ++*hits; }
};

// Keeps a bullet in the box: one that leaves it comes back in on the opposite side.
struct WrapAround : tf::Component {
  void everyFrame() override {
    tf::Vec3 p = transform().position();
    bool wrapped = false;
    for (int axis = 0; axis < 3; ++axis)
      if (std::abs(p[axis]) > kHalfBox) {
        p[axis] -= std::copysign(2 * kHalfBox, p[axis]);
        wrapped = true;
      }
    if (wrapped) transform().setPosition(p);
  }
};

struct Range {
  tf::World world{tf::WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false}};
  tf::PhysicsWorld& physics = world.addSystem(std::make_unique<tf::PhysicsWorld>());
  long hits = 0;
  std::vector<tf::Vec3> targetPositions;

  Range() {
    auto inBox = [&] {
      return tf::Vec3(world.random().range(-kHalfBox, kHalfBox), world.random().range(-kHalfBox, kHalfBox),
                      world.random().range(-kHalfBox, kHalfBox));
    };
    for (int i = 0; i < kTargets; ++i) {
      tf::GameObject& target = world.createObject("Target");
      target.transform().localPosition = inBox();
      targetPositions.push_back(target.transform().localPosition);
      target.add<tf::Collider>([](tf::Collider& c) {
        c.shape = tf::ColliderShape::Sphere;
        c.radius = 5;
        c.isTrigger = true;
      });
      target.add<HitCounter>().hits = &hits;
    }
    for (int i = 0; i < kBullets; ++i) {
      tf::GameObject& bullet = world.createObject("Bullet");
      bullet.tag = "Bullet";
      bullet.transform().localPosition = inBox();
      tf::Vec3 direction = inBox();
      bullet.add<tf::Collider>([](tf::Collider& c) {
        c.shape = tf::ColliderShape::Sphere;
        c.radius = 0.5f;
      });
      bullet.add<tf::Body>([&](tf::Body& b) {
        b.velocity = glm::normalize(direction) * kBulletSpeed;
        b.useGravity = false;
      });
      bullet.add<WrapAround>();
    }
    for (int i = 0; i < 500; ++i) world.step(kFrame);  // every bullet has wrapped at least once
  }
};

double percentile(std::vector<double>& sorted, double p) {
  return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))];
}

void BM_PhysicsFrame(benchmark::State& state) {
  btAlignedAllocSetCustom(countedBulletAlloc, bulletFree);
  Range range;
  std::vector<double> frameMicros;
  frameMicros.reserve(static_cast<size_t>(state.max_iterations));
  const long hitsBefore = range.hits;
  const long before = allAllocations();
  long worstFrame = 0;
  for (auto _ : state) {
    const long frameStart = allAllocations();
    const auto t0 = std::chrono::steady_clock::now();
    range.world.step(kFrame);
    const auto t1 = std::chrono::steady_clock::now();
    worstFrame = std::max(worstFrame, allAllocations() - frameStart);
    frameMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  const double frames = static_cast<double>(frameMicros.size());
  state.counters["allocs_per_frame"] = static_cast<double>(allAllocations() - before) / frames;
  state.counters["allocs_worst_frame"] = static_cast<double>(worstFrame);
  state.counters["contacts_per_frame"] = static_cast<double>(range.hits - hitsBefore) / frames;
  std::sort(frameMicros.begin(), frameMicros.end());
  state.counters["median_us"] = percentile(frameMicros, 0.5);
  state.counters["p99_us"] = percentile(frameMicros, 0.99);
}
BENCHMARK(BM_PhysicsFrame)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_PointerRay(benchmark::State& state) {
  btAlignedAllocSetCustom(countedBulletAlloc, bulletFree);
  Range range;
  const long before = allAllocations();
  int64_t rays = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    // Aimed at each target in turn, from the middle of the box: most rays end on a target.
    const tf::Vec3 aim = range.targetPositions[static_cast<size_t>(rays % kTargets)];
    hits += range.physics.raycast({0, 0, 0}, aim, tf::kUnlimited, tf::kAllLayers).has_value();
    ++rays;
  }
  state.counters["allocs_per_ray"] = static_cast<double>(allAllocations() - before) / static_cast<double>(rays);
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(rays);
}
BENCHMARK(BM_PointerRay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
