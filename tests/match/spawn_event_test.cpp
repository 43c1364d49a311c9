// The creature spawner: its three timers, its scene events and where its clones go.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "match/match_types.h"
#include "match/spawn_event.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

using testing::kFrame;

// Must agree with the player's position in the scene text below; the height test subtracts it from
// a clone's world position.
constexpr Vec3 kPlayerAt{10, 20, 30};
// The same 30 degrees about the vertical axis that each template is given below.
const Quat kTemplateTurn = quatFromEulerDegrees({0, 30, 0});

// A game scene with a turned player and a spawner whose Objects are the templates E0..E9 (each a
// bare object of that name, turned 30 degrees) and whose pack holds six groups, 4 and 5 hidden.
// `timers` presets SpawningTime, Startime and SharkSp; `extra` adds components to the spawner.
struct SpawnerScene {
  std::unique_ptr<World> world;
  SpawnEvent* spawner = nullptr;
  GameObject* player = nullptr;

  // `extra` is pasted directly behind the spawner's own component, so it has to begin with a
  // comma. `objects` below 10 makes the Objects list too short for the later entries.
  explicit SpawnerScene(uint64_t seed = 1, std::array<float, 3> timers = {0, 0, 0}, const std::string& extra = "",
                        int objects = 10) {
    registerMatchTypes();
    world = testing::makeWorld(seed);
    std::string names;
    for (int i = 0; i < objects; ++i) {
      const std::string n = "E" + std::to_string(i);
      testing::addTemplate(
          *world, R"({"template": ")" + n + R"(", "object": {"name": ")" + n + R"(", "rotation": [0, 30, 0]}})");
      names += (i ? ", \"" : "\"") + n + "\"";
    }
    // The player is turned 90 degrees on purpose for the checks: an offset applied along the
    // player's axes instead of the world's would put x and z in the wrong places. Both timers and
    // templates are written into the text, so they hold before the first frame.
    testing::openScene(*world, R"({"scene": "Game", "objects": [
      {"name": "Player", "position": [10, 20, 30], "rotation": [0, 90, 0]},
      {"name": "Pack", "children": [{"name": "G0"}, {"name": "G1"}, {"name": "G2"}, {"name": "G3"},
                                    {"name": "G4", "active": false}, {"name": "G5", "active": false}]},
      {"name": "Spawner", "components": [
        {"type": "SpawnEvent", "fields": {
          "SpawningTime": )" + std::to_string(timers[0]) +
                                   R"(, "Startime": )" + std::to_string(timers[1]) + R"(, "SharkSp": )" +
                                   std::to_string(timers[2]) + R"(,
          "Objects": [)" + names + R"(], "Player": "/Player",
          "pack": ["/Pack/G0", "/Pack/G1", "/Pack/G2", "/Pack/G3", "/Pack/G4", "/Pack/G5"]}})" +
                                   extra + R"(]}]})");
    spawner = world->findPath("/Spawner")->get<SpawnEvent>();
    player = world->findPath("/Player");
  }

  // The player starts without children, so every child is a clone, and the list order is the order
  // in which they were spawned.
  std::vector<GameObject*> clones() const {
    std::vector<GameObject*> out;
    for (Transform* child : player->transform().children()) out.push_back(&child->object());
    return out;
  }
  void invoke(const char* op) {
    // Looks the operation up by name, as scene data does. The ASSERT leaves only this helper, so
    // after an unknown name the calling test goes on.
    const OpInfo* info = registry().find("SpawnEvent")->op(op);
    ASSERT_NE(info, nullptr) << op;
    info->invoke(*spawner, {});
  }
};

// An integer draw as the spawner asks for it: from `from` included towards `to` excluded.
struct Span {
  int from, to;
  int first() const { return from; }
  // The last value lies one step before `to`, in whichever direction the span runs: {200, 400}
  // ends at 399 and {-1000, -1200} at -1199. An empty span such as {828, 828} yields its one
  // value.
  int last() const { return from == to ? from : (from < to ? to - 1 : to + 1); }
};
struct Scatter {
  Span x, y, z;
  // One statement per axis fixes the order x, y, z. As arguments of a single call the order would
  // be left to the compiler, and the values would no longer match the spawner's draws.
  Vec3 draw(Random& r) const {
    Vec3 o;
    o.x = float(r.range(x.from, x.to));
    o.y = float(r.range(y.from, y.to));
    o.z = float(r.range(z.from, z.to));
    return o;
  }
};

// Compares world positions, not local ones, because the offset is meant along the world's axes
// although the clone hangs under a turned player.
void expectPlacedAt(const GameObject& clone, const GameObject& player, Vec3 offset) {
  EXPECT_EQ(clone.parent(), &player);
  const Vec3 d = clone.transform().position() - player.transform().position();
  EXPECT_NEAR(d.x, offset.x, 1e-2) << clone.name;
  EXPECT_NEAR(d.y, offset.y, 1e-2) << clone.name;
  EXPECT_NEAR(d.z, offset.z, 1e-2) << clone.name;
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1
  // and only its size counts.
  EXPECT_NEAR(std::abs(glm::dot(clone.transform().rotation(), kTemplateTurn)), 1, 1e-5)
      << "the template's own rotation";
}

TEST(SpawnEvent, SceneEventsRunByNameFromTheTimeline) {
  SpawnerScene s(1, {0, 0, 0}, R"(, {"type": "SceneEventTimeline", "fields": {"events": [
      {"time": 0, "object": "/Spawner", "component": "SpawnEvent", "op": "SSharkFlock"},
      {"time": 0, "object": "/Spawner", "component": "SpawnEvent", "op": "Pack3"},
      {"time": 0, "object": "/Spawner", "component": "SpawnEvent", "op": "Cube"}]}})");
  // All timers start at 0 and their lowest threshold is 10, so none can spawn in this frame and
  // the single clone comes from the timeline.
  s.world->step(kFrame);
  const auto clones = s.clones();
  ASSERT_EQ(clones.size(), 1u);
  EXPECT_EQ(clones[0]->name, "E2");
  expectPlacedAt(*clones[0], *s.player, {1125, -143, -403});
  // The clone keeps its place relative to the player from then on.
  s.player->transform().localPosition += Vec3{5, 0, 0};
  expectPlacedAt(*clones[0], *s.player, {1125, -143, -403});
  // Pack3 shows group 2 and hides groups 0, 1 and 3. It leaves groups 4 and 5 alone, so G5 is
  // active through Cube only.
  EXPECT_TRUE(s.world->findPath("/Pack/G2")->activeSelf());
  EXPECT_FALSE(s.world->findPath("/Pack/G0")->activeSelf());
  EXPECT_TRUE(s.world->findPath("/Pack/G5")->activeSelf());
  EXPECT_EQ(s.world->sceneErrors(), 0);
}

TEST(SpawnEvent, CloningEventsPlaceTheirEntryAtFixedOrDrawnOffsets) {
  struct Row {
    const char* op;
    int entry;
    Scatter offset;
  };
  const Row rows[] = {
      {"S1", 0, {{828, 828}, {-143, -143}, {297, 297}}},
      {"SMech", 1, {{828, 828}, {-105, -105}, {297, 297}}},
      {"SSharkFlock", 2, {{1125, 1125}, {-143, -143}, {-403, -403}}},
      {"Sting", 7, {{-1000, -900}, {200, 400}, {300, 500}}},
      {"Whaile", 8, {{-2000, -2000}, {300, 400}, {2000, 2000}}},  // x and z fixed
      {"Whaile2", 9, {{1200, 1400}, {-1000, -1200}, {2000, 2500}}},
  };
  // The widest span has 500 values. With 3000 calls each end of it is missed with a chance of
  // roughly e to the minus 6, and the fixed seed makes the result repeatable.
  constexpr int kCalls = 3000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.op);
    SpawnerScene s(42);
    Random mirror(42);  // the same seed: the same draws, in the order x, y, z
    // Both start beyond any possible offset, so the first draw replaces them.
    Vec3 low(1e9f), high(-1e9f);
    for (int i = 0; i < kCalls; ++i) {
      // The world is not stepped in this test. A step would let the timers draw their thresholds
      // from the same generator and put the mirror out of step.
      s.invoke(row.op);
      const Vec3 expected = row.offset.draw(mirror);
      GameObject& clone = *s.clones().back();
      ASSERT_EQ(clone.name, "E" + std::to_string(row.entry));
      const Vec3 d = clone.transform().position() - s.player->transform().position();
      ASSERT_NEAR(glm::length(d - expected), 0, 1e-2) << "call " << i;
      // The drawn values are collected, not the measured ones: they are whole numbers, so the ends
      // can be compared exactly below.
      low = glm::min(low, expected);
      high = glm::max(high, expected);
      if (i == 0) expectPlacedAt(clone, *s.player, expected);
    }
    ASSERT_EQ(s.clones().size(), size_t(kCalls));
    // Both ends that can occur did, and nothing beyond them.
    const Span spans[] = {row.offset.x, row.offset.y, row.offset.z};
    for (int axis = 0; axis < 3; ++axis) {
      // For a span that runs downwards the first value is the larger: Whaile2's height has first
      // -1000 and last -1199, so the lower end is the last value.
      EXPECT_EQ(low[axis], float(std::min(spans[axis].first(), spans[axis].last()))) << "axis " << axis;
      EXPECT_EQ(high[axis], float(std::max(spans[axis].first(), spans[axis].last()))) << "axis " << axis;
    }
  }
}

TEST(SpawnEvent, Whaile2DrawsItsHeightFromMinus1000DownToMinus1199) {
  SpawnerScene s(7);
  // Starting values on the far side of the range, so the first height replaces both. The bounds
  // are written out here as plain numbers and do not pass through Span or the mirror.
  float low = 0, high = -5000;
  for (int i = 0; i < 3000; ++i) {
    s.invoke("Whaile2");
    const float y = s.clones().back()->transform().position().y - kPlayerAt.y;
    low = std::min(low, y);
    high = std::max(high, y);
  }
  EXPECT_NEAR(high, -1000, 1e-2);
  EXPECT_NEAR(low, -1199, 1e-2);
}

// The three timers, as the spawner runs them: a threshold drawn every frame, then the offset.
struct TimerRule {
  Span threshold;
  int entry;
  Scatter offset;
};
// Listed in the order in which the spawner handles its timers, since the mirror takes its draws in
// the same order. The first threshold is a whole number from 10 to 19.
const TimerRule kTimers[3] = {
    {{10, 20}, 4, {{-100, 100}, {-100, 100}, {300, 700}}},
    {{30, 50}, 5, {{-700, 700}, {-300, 300}, {300, 700}}},
    {{40, 60}, 6, {{1500, 1700}, {200, 500}, {1500, 2000}}},
};

TEST(SpawnEvent, TimersDrawTheirThresholdsAfreshEveryFrame) {
  // Time stands still, so each timer keeps its preset value until it spawns and then stays at 0.
  struct Row {
    const char* name;
    std::array<float, 3> timers;
    int spawns;
  };
  // A timer at its highest threshold meets every draw and fires in the first frame. At the lowest
  // it waits for that one value, and just short of it no draw can be low enough.
  const Row rows[] = {
      {"first timer at its lowest threshold", {10, 0, 0}, 1},
      {"first timer at its highest threshold", {19, 0, 0}, 1},
      {"first timer just short", {9.99f, 0, 0}, 0},
      {"second timer at its lowest threshold", {0, 30, 0}, 1},
      {"second timer just short", {0, 29.99f, 0}, 0},
      {"third timer at its lowest threshold", {0, 0, 40}, 1},
      {"third timer at its highest threshold", {0, 0, 59}, 1},
      {"third timer just short", {0, 0, 39.99f}, 0},
      {"all three", {15, 40, 50}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SpawnerScene s(3, row.timers);
    // Also keeps a timer that has spawned at exactly 0, so it cannot come back to its threshold
    // and each row has at most one spawn per timer.
    s.world->time().scale = 0;
    Random mirror(3);
    std::array<float, 3> timers = row.timers;
    size_t expectedClones = 0;
    // A timer at its lowest threshold fires with a chance of 1 in 10 or 1 in 20 per frame, so 400
    // frames make a miss practically impossible.
    for (int frame = 0; frame < 400; ++frame) {
      s.world->step(kFrame);
      for (int t = 0; t < 3; ++t) {
        const TimerRule& rule = kTimers[t];
        // The threshold is drawn for each timer in each frame, spawn or not, while the offset is
        // drawn only after a spawn and before the next timer's threshold. Skipping or moving a
        // draw here would shift all later ones.
        if (timers[t] < float(mirror.range(rule.threshold.from, rule.threshold.to))) continue;
        const Vec3 offset = rule.offset.draw(mirror);
        timers[t] = 0;
        // Guards the index on the next line: if the spawner made no clone where the mirror expects
        // one, the test stops instead of reading past the end.
        ASSERT_GT(s.clones().size(), expectedClones) << "frame " << frame;
        GameObject& clone = *s.clones()[expectedClones++];
        EXPECT_EQ(clone.name, "E" + std::to_string(rule.entry));
        expectPlacedAt(clone, *s.player, offset);
      }
      // Catches the opposite case, a clone the mirror did not predict.
      ASSERT_EQ(s.clones().size(), expectedClones) << "frame " << frame;
      EXPECT_EQ(s.spawner->SpawningTime, timers[0]);
      EXPECT_EQ(s.spawner->Startime, timers[1]);
      EXPECT_EQ(s.spawner->SharkSp, timers[2]);
    }
    EXPECT_EQ(expectedClones, size_t(row.spawns));
  }
}

TEST(SpawnEvent, SimultaneousSpawnsComeInTheOrderOfTheirEntries) {
  SpawnerScene s(5, {19, 49, 59});  // at the highest thresholds: each must fire
  s.world->step(kFrame);
  std::vector<std::string> names;
  for (GameObject* c : s.clones()) names.push_back(c->name);
  EXPECT_EQ(names, (std::vector<std::string>{"E4", "E5", "E6"}));
}

TEST(SpawnEvent, SuccessiveSpawnsOfOneTimerLieBetweenItsBounds) {
  SpawnerScene s(11);
  std::map<std::string, std::vector<double>> spawnedAt;
  size_t seen = 0;
  while (s.world->time().clock < 600) {
    s.world->step(kFrame);
    // `seen` survives from frame to frame, so each clone is recorded once, with the clock of the
    // step that made it.
    for (const auto clones = s.clones(); seen < clones.size(); ++seen)
      spawnedAt[clones[seen]->name].push_back(s.world->time().clock);
  }
  for (const TimerRule& rule : kTimers) {
    const std::vector<double>& at = spawnedAt["E" + std::to_string(rule.entry)];
    // The slowest timer needs at most about 59.01 s per spawn, so ten fit into 600 s and one is
    // left as margin.
    ASSERT_GE(at.size(), 9u) << "entry " << rule.entry;
    // The timers start at 0 with the match, so the first spawn obeys the same bounds as the gaps
    // between later ones.
    double previous = 0;
    for (double t : at) {
      EXPECT_GE(t - previous, rule.threshold.from - 1e-3) << "entry " << rule.entry;
      // The highest draw is `to` - 1, and a timer moves in whole frames, so it can pass that by up
      // to one frame: 19 + 1/72 for entry 4. The last term allows for rounding.
      EXPECT_LE(t - previous, rule.threshold.to - 1 + kFrame + 1e-3) << "entry " << rule.entry;
      previous = t;
    }
  }
}

TEST(SpawnEvent, PackEventsShowOneGroupThenHideTheOthersInOrder) {
  struct Row {
    std::vector<const char*> ops;  // the last one is watched
    std::array<bool, 6> active;
    std::vector<std::string> changes;
  };
  // Only real changes are reported. Group 0 is visible at the start, so Pack1 alone lists three
  // hidden groups and no "+G0", and a second Pack1 lists nothing. The order within a row is the
  // order in which the groups are switched.
  const Row rows[] = {
      {{"Pack1"}, {1, 0, 0, 0, 0, 0}, {"-G1", "-G2", "-G3"}},   {{"Pack2"}, {0, 1, 0, 0, 0, 0}, {"-G0", "-G2", "-G3"}},
      {{"Pack3"}, {0, 0, 1, 0, 0, 0}, {"-G1", "-G0", "-G3"}},   {{"Pack4"}, {0, 0, 0, 1, 0, 0}, {"-G1", "-G2", "-G0"}},
      {{"Pack1", "Pack2"}, {0, 1, 0, 0, 0, 0}, {"+G1", "-G0"}}, {{"Pack1", "Pack1"}, {1, 0, 0, 0, 0, 0}, {}},
      {{"Pack4", "Pack1"}, {1, 0, 0, 0, 0, 0}, {"+G0", "-G3"}}, {{"Fon"}, {1, 1, 1, 1, 1, 0}, {"+G4"}},
      {{"Pack2", "Cube"}, {0, 1, 0, 0, 0, 1}, {"+G5"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ops.back());
    SpawnerScene s;
    // The preparing operations run before the listener is set, so `changes` holds the last one
    // alone. With a single operation the loop does nothing.
    for (size_t i = 0; i + 1 < row.ops.size(); ++i) s.invoke(row.ops[i]);
    std::vector<std::string> changes;
    s.world->events().setListener([&](int64_t, const char* kind, const Json& fields) {
      const std::string path = fields["object"];
      // Any kind other than "activated" is written as hidden; the path is cut to the group's own
      // name.
      changes.push_back((std::string(kind) == "activated" ? "+" : "-") + path.substr(path.rfind('/') + 1));
    });
    s.invoke(row.ops.back());
    EXPECT_EQ(changes, row.changes);
    // The final state is checked as well, since a group that should have changed but did not
    // leaves no event behind.
    for (int g = 0; g < 6; ++g)
      EXPECT_EQ(s.world->findPath("/Pack/G" + std::to_string(g))->activeSelf(), row.active[g]) << "G" << g;
  }
}

TEST(SpawnEvent, SceneErrorsAbandonTheHandlerAtTheStepThatNeedsThem) {
  {  // Too few templates: the first timer's spawn fails before its reset; the frame goes on.
    SpawnerScene s(1, {19, 0, 0}, R"(, {"type": "SceneEventTimeline", "fields": {"events": [
        {"time": 0, "object": "/Spawner", "component": "SpawnEvent", "op": "Fon"}]}})",
                   /*objects=*/4);
    s.world->step(kFrame);
    EXPECT_EQ(s.world->sceneErrors(), 1);
    EXPECT_TRUE(s.world->log().contains(
        "scene error: SpawnEvent on /Spawner (every frame): Objects has 4 entries, needs entry 4"));
    // The clone is made before the timer is reset, so the failed spawn leaves the timer at 19 plus
    // the frame's time, still due in the next frame.
    EXPECT_FLOAT_EQ(s.spawner->SpawningTime, 19 + kFrame);
    EXPECT_TRUE(s.clones().empty());
    EXPECT_TRUE(s.world->findPath("/Pack/G4")->activeSelf()) << "the timeline after it still ran";
    s.world->step(kFrame);
    EXPECT_EQ(s.world->sceneErrors(), 2) << "and again the next frame: nothing is retried or skipped";
  }
  {  // A pack too short: the groups before the missing entry have already changed.
    SpawnerScene s;
    // Pack1 shows entry 0, then hides 1, 2 and 3. With three entries left it breaks off at the
    // last, and G3, still in the scene, stays visible.
    s.spawner->pack.resize(3);
    // Called directly, the operation would let its error escape into the test; guarded() logs it
    // instead, with the given text in brackets after the object.
    s.world->guarded(*s.spawner, "scene event", [&] { s.spawner->Pack1(); });
    EXPECT_TRUE(s.world->log().contains(
        "scene error: SpawnEvent on /Spawner (scene event): pack has 3 entries, needs entry 3"));
    EXPECT_TRUE(s.world->findPath("/Pack/G0")->activeSelf());
    EXPECT_FALSE(s.world->findPath("/Pack/G2")->activeSelf());
    EXPECT_TRUE(s.world->findPath("/Pack/G3")->activeSelf());
  }
  {  // The player gone: no clone.
    SpawnerScene s;
    s.world->removeNow(*s.player);
    s.world->guarded(*s.spawner, "scene event", [&] { s.spawner->Whaile(); });
    EXPECT_TRUE(s.world->log().contains("scene error: SpawnEvent on /Spawner (scene event): reference Player is none"));
    // clones() reads the player's children and cannot be used once the player is removed. A clone
    // made without a parent would stand at the root, so the search is done there.
    EXPECT_EQ(s.world->findPath("/E8"), nullptr);
  }
}

}  // namespace
}  // namespace tf
