// The game's busiest frame, the workload of the Godot peer (../shared/peers/godot) on the game's
// own components: the game scene's player with its two blasters (triggers held, 10 shots/s each at
// 1000 units/s, the Bullet template), 200 targets of radius 10 with the destructible-target
// component spread over a 2000-unit box, and the match controller drawing its labels; 4320 frames
// of 1/72 s. Shot number i (one count for both blasters) is aimed at the centre of target i mod 200
// by turning the blaster; a killed target's slot gets a new target at once, as in the peer.
//
//   BM_BusiestFrame      the frame with both triggers held: mean, p50, p99 per frame; shots, hits, kills
//   BM_IdleFrame/N       triggers released, N targets: mean per frame
//
// bench/side_by_side runs it beside the peer and prints the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "app/setup.h"
#include "bench/alloc_counter.h"
#include "combat/blaster.h"
#include "combat/explosions.h"
#include "engine/core/runner_hooks.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/scene_file.h"
#include "match/in_zone_spawn.h"

namespace {

constexpr float kFrame = 1.0f / 72.0f;  // s
constexpr int kFrames = 4320;           // 60 s of game time
constexpr int kBusiestTargets = 200;

constexpr const char* kTargetTemplate = R"({
  "template": "BenchTarget",
  "object": {
    "name": "BenchTarget",
    "tag": "Target",
    "components": [
      {"type": "Renderer", "fields": {"shape": "sphere", "size": [20, 20, 20], "materials": ["BonusSphere"]}},
      {"type": "Collider", "fields": {"shape": "sphere", "radius": 10, "isTrigger": true}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "Explosions", "fields": {
        "Explo": "HitSpark", "color_end": [0.3, 0.8, 1, 1], "Shooting_Color": [1, 1, 1, 1],
        "Life": 100, "score": 50, "Scores": "/BenchTarget/Points", "NameAnim": "ScoreText",
        "Kick_Sounds": ["kick1", "kick2", "kick3"], "Explosions_Sounds": ["explosion1", "explosion2", "explosion3"],
        "ParentOther1": "/BenchTarget"}},
      {"type": "Animation", "fields": {"clips": ["ScoreText"]}}
    ],
    "children": [{"name": "Points", "components": [{"type": "Text3D", "fields": {"text": ""}}]}]
  }
})";

struct Figures {
  double meanMicros = 0, p50Micros = 0, p99Micros = 0;
  int shots = 0, hits = 0, kills = 0;
  long allocations = 0;  // heap allocations in the measured frames
};

// The game scene with its creatures and scenery switched off, `targets` targets and both blasters.
class Range {
 public:
  Range(int targets, bool firing) : firing_(firing), random_(1234) {
    tf::registerAllTypes();
    tf::installHeadlessSystems(world_);
    tf::loadContent(world_, tf::defaultBuildList());
    auto t = tf::parseTemplateShape(tf::parseJsonText(kTargetTemplate, "bench-target.json"), "bench-target.json");
    world_.assets().add<tf::Template>(t->name, t);
    tf::checkTemplateFields(*t, world_.assets());
    target_ = t.get();
    world_.openScene(world_.sceneIndex("Game"));
    for (const char* off : {"/Spawner", "/World"})
      if (tf::GameObject* o = world_.findPath(off)) o->setActive(false);
    tf::GameObject& eye = *world_.findPath("/Player/CenterEyeAnchor");
    eye.require<tf::InZoneSpawn>().MaxEnergyTime = 500;  // the whole run, whatever the kills
    blasters_[0] = &world_.findPath("/Player/LeftHandAnchor/LeftBlaster")->require<tf::Shooting>();
    blasters_[1] = &world_.findPath("/Player/RightHandAnchor/RightBlaster")->require<tf::Shooting1>();
    for (int i = 0; i < targets; ++i) slots_.push_back(spawn());
    std::string error;
    const tf::Json held = firing_ ? 1.0 : 0.0;
    for (const char* trigger : {"leftIndexTrigger", "rightIndexTrigger"})
      (*tf::findScriptAction(trigger))(world_, held, error);
  }

  Figures run(int frames) {
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(frames));
    Figures f;
    for (int frame = 0; frame < frames; ++frame) {
      aim();
      const float queued[2] = {blasters_[0]->queueTime, blasters_[1]->queueTime};
      const long allocationsBefore = tf::bench::allocations();
      const auto t0 = std::chrono::steady_clock::now();
      world_.step(kFrame);
      const auto t1 = std::chrono::steady_clock::now();
      f.allocations += tf::bench::allocations() - allocationsBefore;
      micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      for (int b = 0; b < 2; ++b)
        if (blasters_[b]->queueTime < queued[b]) ++shots_;  // it fired: the time gathered went down
      replaceKilled();
    }
    for (tf::Ref<tf::Explosions>& slot : slots_)
      hits_ += static_cast<int>((100 - slot->Life) / tf::Explosions::kHitDamage);
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double m : micros) total += m;
    f.meanMicros = total / static_cast<double>(frames);
    f.p50Micros = sorted[static_cast<size_t>(0.50 * frames) - 1];
    f.p99Micros = sorted[static_cast<size_t>(0.99 * frames) - 1];
    f.shots = shots_;
    f.hits = hits_;
    f.kills = kills_;
    return f;
  }

 private:
  tf::Ref<tf::Explosions> spawn() {
    std::uniform_real_distribution<float> x(-1000, 1000), y(-300, 300), z(-2000, -300);
    const tf::Vec3 at{x(random_), y(random_), z(random_)};
    return &world_.clone(*target_, at).require<tf::Explosions>();
  }
  // Each blaster turns to the target its next shot is for.
  void aim() {
    for (int b = 0; b < 2; ++b) {
      tf::Transform& blaster = blasters_[b]->transform();
      const tf::Vec3 goal = slots_[static_cast<size_t>(shots_ + b) % slots_.size()]->transform().position();
      blaster.setRotation(tf::lookRotation(goal - blasters_[b]->Spawner->transform().position()));
    }
  }
  // A killed target keeps its place until it is removed; its slot takes a new one now.
  void replaceKilled() {
    for (tf::Ref<tf::Explosions>& slot : slots_)
      if (slot->Life <= 0) {
        hits_ += static_cast<int>(100 / tf::Explosions::kHitDamage);
        ++kills_;
        slot = spawn();
      }
  }

  tf::World world_{tf::WorldOptions{.seed = 1, .dataDir = "/tmp/tidefire-busiest-bench", .logToStderr = false}};
  bool firing_;
  std::mt19937 random_;
  const tf::Template* target_ = nullptr;
  tf::Blaster* blasters_[2] = {nullptr, nullptr};
  std::vector<tf::Ref<tf::Explosions>> slots_;
  int shots_ = 0, hits_ = 0, kills_ = 0;
};

void BM_BusiestFrame(benchmark::State& state) {
  Figures f;
  for (auto _ : state) {
    Range range(kBusiestTargets, true);
    f = range.run(kFrames);
  }
  state.counters["mean_us"] = f.meanMicros;
  state.counters["p50_us"] = f.p50Micros;
  state.counters["p99_us"] = f.p99Micros;
  state.counters["shots"] = f.shots;
  state.counters["hits"] = f.hits;
  state.counters["kills"] = f.kills;
  state.counters["allocs_per_frame"] = static_cast<double>(f.allocations) / kFrames;
}
BENCHMARK(BM_BusiestFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleFrame(benchmark::State& state) {
  Figures f;
  for (auto _ : state) {
    Range range(static_cast<int>(state.range(0)), false);
    range.run(72);  // the first frames start every component
    f = range.run(1440);
  }
  state.counters["mean_us"] = f.meanMicros;
  state.counters["p99_us"] = f.p99Micros;
  state.counters["allocs_per_frame"] = static_cast<double>(f.allocations) / 1440;
}
BENCHMARK(BM_IdleFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600);

}  // namespace

BENCHMARK_MAIN();
