// A headset frame of the game scene on the test runtime, loaded by the system's loader: waiting
// for the frame, the world's step, both eyes drawn (512 × 512 each, llvmpipe) and submitted. What
// it costs the CPU (median, p99), and the heap allocations (operator new, ours, the loader's, the
// runtime's and the driver's C++) of the frames that made and removed no object (steady frames
// allocate nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/headset_game.h"
#include "bench/alloc_counter.h"
#include "engine/core/world.h"

namespace {

constexpr int kFrames = 432;        // runtime frames, 6 s of the game at 72 Hz
constexpr int kWarmUpFrames = 216;  // 3 s: the scene's set-up, first draws, and the device settings applied at 2 s
constexpr int kExitFrames = 4;      // the last frames: the runtime's exit, its events and records

void BM_HeadsetGameFrame(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tidefire-headset-bench";
  std::vector<double> frames;
  std::vector<long> steadyAllocs;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "script.json").string();
    std::ofstream(script) << R"({"width": 512, "height": 512, "recordFrames": false, "frames": {")" << kFrames
                          << R"(": {"exit": true}}})";
    setenv("XR_RUNTIME_JSON", TIDEFIRE_TEST_XR_MANIFEST, 1);
    setenv("TIDEFIRE_TEST_XR_SCRIPT", script.c_str(), 1);

    tf::GameOptions options;
    options.dataDir = dir.string();
    options.matches = 0;
    tf::HeadsetPlay play;
    play.sound = false;
    play.firstScene = 1;
    frames.clear();
    frames.reserve(kFrames);
    steadyAllocs.clear();
    steadyAllocs.reserve(kFrames);
    long allocsBefore = tf::bench::allocations();
    size_t componentsBefore = 0;
    int seen = 0;
    play.onFrame = [&](tf::World& world, double seconds) {
      const long now = tf::bench::allocations();
      const size_t components = world.components().size();
      if (++seen > kWarmUpFrames && seen <= kFrames - kExitFrames) {
        frames.push_back(seconds);
        if (components == componentsBefore) steadyAllocs.push_back(now - allocsBefore);
      }
      componentsBefore = components;
      allocsBefore = tf::bench::allocations();
    };
    std::ostringstream messages;
    const tf::GameSummary summary = tf::playInHeadset(options, messages, play);
    if (!summary.startError.empty()) return state.SkipWithError(summary.startError.c_str());
  }
  std::filesystem::remove_all(dir);
  if (frames.empty()) return state.SkipWithError("no frames of the game scene");
  std::sort(frames.begin(), frames.end());
  const auto quantile = [&](double q) {
    return frames[static_cast<size_t>(q * static_cast<double>(frames.size() - 1))];
  };
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["frame_median_us"] = quantile(0.5) * 1e6;
  state.counters["frame_p99_us"] = quantile(0.99) * 1e6;
  std::sort(steadyAllocs.begin(), steadyAllocs.end());
  state.counters["steady_frames"] = static_cast<double>(steadyAllocs.size());
  state.counters["steady_allocations_median"] =
      steadyAllocs.empty() ? 0 : static_cast<double>(steadyAllocs[steadyAllocs.size() / 2]);
  state.counters["steady_frames_without_allocation"] =
      steadyAllocs.empty() ? 0
                           : static_cast<double>(std::count(steadyAllocs.begin(), steadyAllocs.end(), 0)) /
                                 static_cast<double>(steadyAllocs.size());
}
BENCHMARK(BM_HeadsetGameFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
