// A whole quick match played headless by the autoplay player, menu to menu: how many times faster
// than real time it runs, and what one frame of the game scene costs (median, p99, the worst).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/game.h"
#include "engine/core/world.h"

namespace {

void BM_QuickMatch(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tidefire-match-bench";
  std::vector<double> gameFrames;
  double gameSeconds = 0, wallSeconds = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    tf::GameOptions options;
    options.quick = true;
    options.dataDir = dir.string();
    options.userName = "bench";
    gameFrames.clear();
    options.onFrame = [&](const tf::World& world, double seconds) {
      if (world.activeScene() == 1) gameFrames.push_back(seconds);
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
  auto quantile = [&](double q) { return gameFrames[static_cast<size_t>(q * static_cast<double>(gameFrames.size() - 1))]; };
  state.counters["times_real_time"] = gameSeconds / wallSeconds;
  state.counters["game_frames"] = static_cast<double>(gameFrames.size());
  state.counters["frame_median_us"] = quantile(0.5) * 1e6;
  state.counters["frame_p99_us"] = quantile(0.99) * 1e6;
  state.counters["frame_max_us"] = gameFrames.back() * 1e6;
}
BENCHMARK(BM_QuickMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
