// The cost of one frame of the loop itself: 1,000 objects with a trivial every-frame component and
// 100 delayed routines always pending (each re-arms itself when it acts).
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/core/world.h"

namespace {

struct Spinner : tf::Component {
  float angle = 0;  // degrees
  void everyFrame() override { angle += 90.0f * world().time().delta; }
};

struct Rearming : tf::Component {
  int acted = 0;
  void beforeFirstFrame() override { arm(); }
  void arm() {
    startRoutine("rearm", 0.25f, [this] {
      ++acted;
      arm();
    });
  }
};

void BM_FrameLoop(benchmark::State& state) {
  tf::World world(tf::WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false});
  for (int i = 0; i < 1000; ++i) world.createObject("Spinner").add<Spinner>();
  for (int i = 0; i < 100; ++i) world.createObject("Timer").add<Rearming>();
  for (int i = 0; i < 200; ++i) world.step(1.0f / 72.0f);  // reach the steady state

  const long before = tf::bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    world.step(1.0f / 72.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(tf::bench::allocations() - before) / static_cast<double>(frames);
  state.counters["pending_routines"] = static_cast<double>(world.pendingRoutines());
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
