// The picture's cost on the busy stand-in scene (tests/render_gl/busy_scene.h) at 1280 × 720,
// offscreen. Run on two cores as the target machine has them:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/bench/render_gl_bench
//   BM_Frame         a whole frame until the picture is finished (1 / time = frames per second),
//                    with 1 and 4 samples per pixel
//   BM_RendererCpu   the renderer's own work on the frame thread: reading the scene and handing
//                    the draws to OpenGL, without the wait for the rasteriser
//   BM_ReadScene     reading the scene alone
// Before the underwater look, side by side on a loaded machine: BM_Frame 39–56 fps at 1 sample,
// 16–29 at 4; with it 43–71 and 15–28 (README, Performance).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "bench/alloc_counter.h"
#include "engine/render_gl/offscreen_renderer.h"
#include "tests/render_gl/busy_scene.h"

namespace {

struct Busy {
  tf::World world{tf::WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false}};
  tf::testing::BusyScene scene = tf::testing::buildBusyScene(world);
  Busy() {
    for (int i = 0; i < 72; ++i) world.step(1.0f / 72.0f);  // the particles fill out
  }
};

void BM_Frame(benchmark::State& state) {
  Busy busy;
  tf::OffscreenRenderer picture(1280, 720, static_cast<int>(state.range(0)));
  for (int i = 0; i < 5; ++i) picture.render(busy.world);  // buffers reach their size
  const long before = tf::bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    picture.draw(busy.world);
    glFinish();
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] =
      static_cast<double>(tf::bench::allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RendererCpu(benchmark::State& state) {
  Busy busy;
  tf::OffscreenRenderer picture(1280, 720, 1);
  for (int i = 0; i < 5; ++i) picture.render(busy.world);
  const long before = tf::bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    picture.draw(busy.world);
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(tf::bench::allocations() - before) / static_cast<double>(frames);
  const tf::SceneFrame& f = picture.renderer().frame();
  size_t opaque = 0;
  for (const auto& list : f.opaque) opaque += list.size();
  state.counters["opaque_instances"] = static_cast<double>(opaque);
  state.counters["transparent_draws"] = static_cast<double>(f.transparent.size());
}
BENCHMARK(BM_RendererCpu)->Unit(benchmark::kMicrosecond);

void BM_ReadScene(benchmark::State& state) {
  Busy busy;
  const tf::FontAtlas font(tf::FontAtlas::defaultFontFile());
  tf::SceneFrame frame;
  tf::readScene(busy.world, font, 16.0f / 9.0f, frame);
  const long before = tf::bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    tf::readScene(busy.world, font, 16.0f / 9.0f, frame);
    benchmark::DoNotOptimize(frame.transparent.data());
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(tf::bench::allocations() - before) / static_cast<double>(frames);
  state.counters["components"] = static_cast<double>(busy.world.components().size());
}
BENCHMARK(BM_ReadScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
