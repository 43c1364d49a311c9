// Reading, checking and building scenes and templates as they grow: many roots that refer to each
// other, many roots that each keep themselves across loads (Dont_destroy), and one template with
// many components that refer to each other. Figures are objects (or components) per second; a
// build that is linear keeps them flat as N grows.
#include <benchmark/benchmark.h>

#include <string>

#include "app/setup.h"
#include "engine/core/world.h"
#include "engine/data/scene_file.h"

namespace {

// Refers to another object and to another component of its own kind.
struct Linker : tf::Component {
  tf::Ref<tf::GameObject> other;
  tf::Ref<Linker> sibling;
};

void registerTypes() {
  tf::registerAllTypes();
  tf::registry().type<Linker>("Linker").field("other", &Linker::other).field("sibling", &Linker::sibling);
}

std::string rootsScene(int roots, const char* component) {
  std::string text = R"({"scene": "Big", "objects": [)";
  for (int i = 0; i < roots; ++i) {
    if (i > 0) text += ",";
    text += R"({"name": "R)" + std::to_string(i) + R"(", "components": [)" + component;
    if (i > 0) text += R"(, {"type": "Linker", "fields": {"other": "/R)" + std::to_string(i - 1) + R"("}})";
    text += "]}";
  }
  return text + "]}";
}

void loadScene(benchmark::State& state, const char* component) {
  registerTypes();
  const int roots = static_cast<int>(state.range(0));
  const tf::Json doc = tf::parseJsonText(rootsScene(roots, component), "big.json");
  for (auto _ : state) {
    tf::World world(tf::WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false});
    world.setBuildList({tf::parseScene(doc, "big.json", world.assets())});
    world.openScene(0);
    benchmark::DoNotOptimize(world.components().size());
  }
  state.counters["objects_per_s"] =
      benchmark::Counter(static_cast<double>(roots), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SceneOfRootsThatReferToEachOther(benchmark::State& state) { loadScene(state, R"({"type": "KillTimer"})"); }
void BM_SceneOfRootsThatKeepThemselves(benchmark::State& state) { loadScene(state, R"({"type": "Dont_destroy"})"); }

void BM_TemplateOfManyComponents(benchmark::State& state) {
  registerTypes();
  const int count = static_cast<int>(state.range(0));
  std::string text = R"({"template": "Many", "object": {"name": "Many", "components": [)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    text += R"({"type": "Linker", "fields": {"other": "/Many")";
    if (i > 0) text += R"(, "sibling": "/Many:Linker[)" + std::to_string(i - 1) + "]\"";
    text += "}}";
  }
  text += "]}}";
  const tf::Json doc = tf::parseJsonText(text, "many.json");
  tf::World world(tf::WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false});
  for (auto _ : state) {
    auto shape = tf::parseTemplateShape(doc, "many.json");
    tf::checkTemplateFields(*shape, world.assets());
    tf::GameObject& clone = world.clone(*shape, {0, 0, 0});
    world.removeNow(clone);
  }
  state.counters["components_per_s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_SceneOfRootsThatReferToEachOther)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneOfRootsThatKeepThemselves)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateOfManyComponents)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
