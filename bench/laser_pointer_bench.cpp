// The laser pointers over the game-over panel: two pointers swept across four buttons, their
// triggers pressed and released, so every frame selects, leaves, presses or releases a button.
// What a frame costs and what it allocates (the pointers themselves should allocate nothing).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/setup.h"
#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/data/scene_file.h"
#include "engine/input/input_state.h"
#include "engine/online/scripted_online_backend.h"

namespace {

std::string panelScene() {
  std::string objects;
  for (const char* hand : {"Left", "Right"})
    objects += R"({"name": ")" + std::string(hand) + R"(", "components": [{"type": "Raycaster", "fields": {
      "LaserBeamTransform": "/)" +
               hand + R"(/Beam", "LaserBeamDot": "/)" + hand + R"(/Dot"}}],
      "children": [{"name": "Beam"}, {"name": "Dot"}]},)";
  for (int i = 0; i < 4; ++i)
    objects += R"({"name": "B)" + std::to_string(i) + R"(", "layer": 5, "position": [)" + std::to_string(2 * i) +
               R"(, 0, 5], "components": [{"type": "Collider"}, {"type": "Button"}, {"type": "UiButton"}]},)";
  objects +=
      R"({"name": "Wall", "layer": 5, "position": [4, 0, 10], "components": [{"type": "Collider", "fields": {"size": [20, 20, 1]}}]})";
  return R"({"scene": "Panel", "objects": [)" + objects + "]}";
}

void BM_LaserPointers(benchmark::State& state) {
  tf::registerAllTypes();
  tf::World world(tf::WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false});
  tf::Backends backends;
  backends.online = std::make_unique<tf::ScriptedOnlineBackend>(tf::OnlineScript{});
  tf::installHeadlessSystems(world, std::move(backends));
  world.setBuildList({tf::parseScene(tf::parseJsonText(panelScene(), "panel.json"), "panel.json", world.assets())});
  world.openScene(0);
  auto& input = static_cast<tf::ScriptedInput&>(tf::InputState::of(world).backend());
  tf::GameObject* left = world.findPath("/Left");
  tf::GameObject* right = world.findPath("/Right");

  int64_t frame = 0;
  auto oneFrame = [&] {
    // Each pointer walks from x = -1 to 7 and back in 48 frames; the triggers change every 5.
    const float phase = static_cast<float>(frame % 48) / 24.0f;
    const float x = -1 + 8 * (phase < 1 ? phase : 2 - phase);
    left->transform().localPosition = tf::Vec3(x, left->transform().localPosition.y, left->transform().localPosition.z);
    right->transform().localPosition =
        tf::Vec3(6 - x, right->transform().localPosition.y, right->transform().localPosition.z);
    input.state.indexTrigger[0] = (frame / 5) % 2 ? 1.0f : 0.0f;
    input.state.indexTrigger[1] = (frame / 7) % 2 ? 1.0f : 0.0f;
    world.step(1.0f / 72.0f);
    ++frame;
  };
  for (int i = 0; i < 200; ++i) oneFrame();  // every button met once

  const long before = tf::bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    oneFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(tf::bench::allocations() - before) / static_cast<double>(frames);
  state.counters["scene_errors"] = world.sceneErrors();
}
BENCHMARK(BM_LaserPointers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
