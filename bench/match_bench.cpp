// A whole quick match played headless by the autoplay player, menu to menu: how many times faster
// than real time it runs, and what one frame of the game scene costs (median, p99, the worst);
// and the cost of the game scene's picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

#include <epoxy/gl.h>

#include "app/game.h"
#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/render_gl/offscreen_renderer.h"
#include "match/in_zone_spawn.h"

namespace {

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_QuickMatch(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tidefire-match-bench";
  std::vector<double> gameFrames;
  // Steady frames as tests/alloc counts them: from 1 s of game time after the game scene's load
  // frame to the last one before the frame in which the match ends.
  int steadyFrames = 0, allocatingFrames = 0, poolGrowths = 0;
  long steadyAllocations = 0;
  double gameSeconds = 0, wallSeconds = 0;
  tf::bench::countBulletAllocations();
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    tf::GameOptions options;
    options.quick = true;
    options.dataDir = dir.string();
    options.userName = "bench";
    gameFrames.clear();
    gameFrames.reserve(1 << 16);
    steadyFrames = allocatingFrames = poolGrowths = 0;
    steadyAllocations = 0;
    double loadedAt = -1;  // s of game time
    bool over = false;
    long allocsBefore = tf::bench::allocations();
    options.onFrame = [&](tf::World& world, double seconds) {
      const long made = tf::bench::allocations() - allocsBefore;
      if (world.activeScene() == 1) {
        gameFrames.push_back(seconds);
        const double clock = world.time().clock;
        if (!over && tf::controllerOfCenterEye(world).game_over) {
          over = true;
          poolGrowths = world.freshClones();  // copies built since the load: pools that had none ready
        } else if (loadedAt < 0) {
          loadedAt = clock;
        } else if (!over && clock >= loadedAt + 1) {
          ++steadyFrames;
          if (made > 0) ++allocatingFrames, steadyAllocations += made;
        }
      }
      allocsBefore = tf::bench::allocations();
    };
    std::ostringstream progress;
    const auto started = std::chrono::steady_clock::now();
    const tf::GameSummary summary = tf::playHeadless(options, progress);
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    gameSeconds = summary.gameSeconds;
  }
  std::filesystem::remove_all(dir);
  if (gameFrames.empty()) return state.SkipWithError("the match never reached the game scene");
  std::sort(gameFrames.begin(), gameFrames.end());
  auto quantile = [&](double q) {
    return gameFrames[static_cast<size_t>(q * static_cast<double>(gameFrames.size() - 1))];
  };
  state.counters["times_real_time"] = gameSeconds / wallSeconds;
  state.counters["game_frames"] = static_cast<double>(gameFrames.size());
  state.counters["frame_median_us"] = quantile(0.5) * 1e6;
  state.counters["frame_p99_us"] = quantile(0.99) * 1e6;
  state.counters["frame_max_us"] = gameFrames.back() * 1e6;
  // Heap allocations (operator new and Bullet's) in steady frames, clone and removal frames
  // included, and the copies the pools had to build because none was ready.
  state.counters["steady_frames"] = steadyFrames;
  state.counters["steady_frames_allocating"] = allocatingFrames;
  state.counters["steady_allocations"] = static_cast<double>(steadyAllocations);
  state.counters["pool_growths"] = poolGrowths;
}
BENCHMARK(BM_QuickMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

// The picture of the game scene 30 s into a quick match (creatures, bullets, effects, the HUD),
// 1280 x 720 offscreen with one sample per pixel: whole frames until the picture is finished.
// For the figure on two cores: LP_NUM_THREADS=2 taskset -c 0,1 build/bench/match_bench
// Before the underwater look (shapes lit per pixel through one program, mipmapped pattern) it ran
// 42–67 fps side by side with the look's 52–85 (best of four: 67 and 85) on a loaded machine;
// the look before its cuts for the planes, the view and far meshes 80–97 against 85–141 after;
// before opaque shapes were written encoded, the view ended at the far fade and the planes' outer
// cells widened 112–162 against 154–230 after (load average 9–17).
void BM_GameScenePicture(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tidefire-picture-bench";
  std::filesystem::remove_all(dir);
  tf::OffscreenRenderer picture(1280, 720, 1);
  tf::GameOptions options;
  options.quick = true;
  options.dataDir = dir.string();
  options.userName = "bench";
  bool measured = false;
  size_t components = 0;
  double cpuSeconds = 0;
  options.onFrame = [&](tf::World& world, double) {
    if (measured || world.activeScene() != 1 || world.time().clock < 30) return;
    measured = true;
    components = world.components().size();
    for (int i = 0; i < 5; ++i) picture.render(world);  // buffers reach their size
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
      picture.draw(world);
      glFinish();
    }
    cpuSeconds = processCpuSeconds() - cpuBefore;
    world.quit();
  };
  std::ostringstream progress;
  tf::playHeadless(options, progress);
  std::filesystem::remove_all(dir);
  if (!measured) return state.SkipWithError("the match never reached 30 s");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["components"] = static_cast<double>(components);
  // The CPU time of all the process's threads (llvmpipe's included) per picture: steadier than
  // the frame rate on a machine that other work shares.
  state.counters["cpu_ms_per_frame"] = cpuSeconds * 1e3 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_GameScenePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
