// Rendering state: renderers' own material copies, material files, the scene fog and water, and
// the effects that follow the game's rules (kill bursts, the light wave, the swim stroke).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/anim_types.h"
#include "engine/anim/particle_system.h"
#include "engine/core/data_error.h"
#include "engine/core/runner_hooks.h"
#include "engine/data/content.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/render/creature_shape.h"
#include "engine/render/material_file.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_fog.h"
#include "tests/online/temp_folder.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// These three colours differ from one another, so a comparison tells an untouched material from a
// written one and Coral from Rim.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kSea{0, 0.4f, 0.8f, 1};
constexpr Color kGlow{1, 1, 0, 0.5f};

// Each test gets a new fixture and so a new world, with two ready-made materials that scenes can
// name: "Coral" in kSea and "Rim" in kGlow. Changes to an asset, a setting or a listener therefore
// can't reach the next test, though cases looped over inside one test do share the world.
class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    world = testing::makeWorld();
    registerRenderTypes();
    addMaterial("Coral", kSea);
    addMaterial("Rim", kGlow);
  }
  // The name serves twice, as the asset's key and as the material's own name. The explicit zero
  // offset matters: it makes "_MainTex" a property that is set, where one that was left out reads
  // back as nullopt.
  void addMaterial(const std::string& name, Color color) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->setColor("_Color", color);
    m->setTextureOffset("_MainTex", {0, 0});
    world->assets().add<Material>(name, m);
  }
  std::unique_ptr<World> world;
};

// Both objects list the same two assets in the same order, so a write that went to the asset
// instead of a copy would show up in the other object. Only B gives a shape and a size, which the
// test reads back after its cases.
constexpr const char* kTwoRenderers = R"({"scene": "S", "objects": [
    {"name": "A", "components": [{"type": "Renderer", "fields": {"materials": ["Coral", "Rim"]}}]},
    {"name": "B", "components": [{"type": "Renderer", "fields": {"materials": ["Coral", "Rim"], "shape": "sphere", "size": [2, 2, 2]}}]}]})";

TEST_F(Render, RenderersThatShareAMaterialChangeOnlyTheirOwnCopy) {
  struct Write {
    int renderer;  // 0 A, 1 B
    int material;
    const char* property;
    Color color;
  };
  // The expected colours cover all four slots, not just the written one, so a write that leaks to
  // another slot or renderer fails. For example, {1, 1, "_Color", kRed} must turn b1 red and leave
  // a0 at kSea, a1 at kGlow and b0 at kSea.
  struct Case {
    const char* name;
    std::vector<Write> writes;
    Color a0, a1, b0, b1;  // "_Color" of A and B, materials 0 and 1, afterwards
  } cases[] = {
      {"one renderer's first material", {{0, 0, "_Color", kRed}}, kRed, kGlow, kSea, kGlow},
      {"the other's second material", {{1, 1, "_Color", kRed}}, kSea, kGlow, kSea, kRed},
      {"both, in turn", {{0, 0, "_Color", kRed}, {1, 0, "_Color", kGlow}}, kRed, kGlow, kGlow, kGlow},
      {"a new property leaves _Color alone", {{0, 1, "_OutlineColor", kRed}}, kSea, kGlow, kSea, kGlow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening the scene again gives every case fresh renderers without the copies the case before
    // it made: the second case expects a0 to be kSea although the first wrote red there. The
    // renderers must be looked up after this, since they belong to the newly opened scene.
    testing::openScene(*world, kTwoRenderers);
    Renderer* r[] = {&world->findPath("/A")->require<Renderer>(), &world->findPath("/B")->require<Renderer>()};
    for (const Write& w : c.writes) r[w.renderer]->setColor(w.property, w.color, w.material);
    EXPECT_EQ(r[0]->material(0).color("_Color"), c.a0);
    EXPECT_EQ(r[0]->material(1).color("_Color"), c.a1);
    EXPECT_EQ(r[1]->material(0).color("_Color"), c.b0);
    EXPECT_EQ(r[1]->material(1).color("_Color"), c.b1);
    // The assets outlive the cases, so a write that reached one would also spoil the starting
    // colours of the cases that follow.
    EXPECT_EQ(world->assets().find<Material>("Coral")->color("_Color"), kSea) << "the asset never changes";
    EXPECT_EQ(world->assets().find<Material>("Rim")->color("_Color"), kGlow);
  }
  // The scene of the last case is still open here; its colour writes have no bearing on shape and
  // size.
  Renderer& b = world->findPath("/B")->require<Renderer>();
  EXPECT_EQ(b.shape, Shape::Sphere);
  EXPECT_EQ(b.size, Vec3(2, 2, 2));
}

TEST_F(Render, ACopyKeepsTheOtherPropertiesOfItsMaterial) {
  Renderer& r = world->createObject("Water").add<Renderer>([&](Renderer& r) {
    r.materials = {{world->assets().find<Material>("Coral"), "Coral"}};
  });
  // Filling in the materials doesn't make a copy; the first write does. Until then the renderer
  // reads the shared asset.
  EXPECT_FALSE(r.hasOwnCopy(0));
  r.setTextureOffset("_MainTex", {0.25f, 0});
  // The second write must land on the copy the first one made: the offset ends at 0.5, and the
  // colour taken over from Coral is still there.
  r.setTextureOffset("_MainTex", {0.5f, 0});
  EXPECT_TRUE(r.hasOwnCopy(0));
  EXPECT_EQ(r.material().textureOffset("_MainTex"), Vec2(0.5f, 0));
  EXPECT_EQ(r.material().color("_Color"), kSea);
  EXPECT_EQ(r.material().textureOffset("_BumpMap"), std::nullopt);
  EXPECT_EQ(world->assets().find<Material>("Coral")->textureOffset("_MainTex"), Vec2(0, 0));
}

TEST_F(Render, AMissingMaterialIsASceneError) {
  // The list has two entries, and the second is an empty reference. Index 1 is thus in range but
  // refers to nothing, which needs a different message from the indices 2 and -1 that lie outside
  // the list.
  Renderer& r = world->createObject("Rock").add<Renderer>([&](Renderer& r) {
    r.materials = {{world->assets().find<Material>("Coral"), "Coral"}, {}};
  });
  struct Case {
    int index;
    const char* message;
  } cases[] = {
      {2, "materials has 2 entries, needs entry 2"}, {-1, "materials has no entry -1"}, {1, "asset reference is none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    try {
      r.setColor("_Color", kRed, c.index);
      // FAIL returns from the whole test, so the first case that raises no error ends the loop.
      FAIL() << "no error";
    } catch (const SceneError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // Reading through material() has to refuse the same indices as writing does.
    EXPECT_THROW(r.material(c.index), SceneError);
  }
}

TEST_F(Render, PropertyWritesAreToldToWatchers) {
  std::vector<Json> seen;
  // The listener hears events of every kind, so it keeps just the material writes; otherwise the
  // count of two below would depend on what else the world reports. It holds `seen` by reference,
  // which is why the vector is declared before it.
  world->events().setListener([&](int64_t, const char* kind, const Json& fields) {
    if (std::string(kind) == "material-property") seen.push_back(fields);
  });
  Renderer& r = world->createObject("Leaf").add<Renderer>([&](Renderer& r) {
    r.materials = {{world->assets().find<Material>("Coral"), "Coral"}, {world->assets().find<Material>("Rim"), "Rim"}};
  });
  // No index is given, so this writes material 0. The alpha of 2.5 lies above 1 on purpose: it
  // must be reported as written, not clamped. It is also exact in binary, so the float and the
  // JSON number compare equal.
  r.setColor("_TintColor", {1, 1, 1, 2.5f});
  r.setTextureOffset("_MainTex", {1, 0}, 1);
  // This has to stop the test on a wrong count, because the next lines index into `seen`.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0],
            (Json{{"object", "/Leaf"}, {"material", 0}, {"property", "_TintColor"}, {"color", {1, 1, 1, 2.5}}}));
  EXPECT_EQ(seen[1], (Json{{"object", "/Leaf"}, {"material", 1}, {"property", "_MainTex"}, {"offset", {1, 0}}}));
}

TEST(MaterialFile, ReadsNamedColoursAndOffsets) {
  auto m = parseMaterial(
      Json::parse(R"({"material": "Sphere", "colors": {"_Color": [1, 0, 0], "_OutlineColor": [0, 1, 0, 0.5]},
                                        "textureOffsets": {"_MainTex": [0.5, 0]}})"),
      "sphere.json");
  EXPECT_EQ(m->name, "Sphere");
  // The file gives three components for this colour, and the missing alpha becomes 1.
  // "_OutlineColor" gives four and keeps its 0.5.
  EXPECT_EQ(m->color("_Color"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(m->color("_OutlineColor"), (Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(m->textureOffset("_MainTex"), Vec2(0.5f, 0));
}

// Each message carries the file's name and then the path of the member at fault, such as
// /colors/_Color, so that an author can find the place in a large file. The misspelt "colours"
// must be an error too, rather than a member silently skipped.
TEST(MaterialFile, RefusesWhatIsNotAMaterial) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"([])", "m.json: expected a material object"},
      {R"({"colors": {}})", "m.json: /material: expected the material's name"},
      {R"({"material": "M", "colours": {}})", "m.json: /colours: unknown member of a material"},
      {R"({"material": "M", "colors": [1, 0, 0]})", "m.json: /colors: expected an object of properties by name"},
      {R"({"material": "M", "colors": {"_Color": "red"}})", "m.json: /colors/_Color: expected a colour [r, g, b, a]"},
      {R"({"material": "M", "textureOffsets": {"_MainTex": [1]}})", "m.json: /textureOffsets/_MainTex: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseMaterial(Json::parse(c.text), "m.json");
      FAIL() << "no error";
    } catch (const DataError& e) {
      // rfind with position 0 can match only at the start, so this tests for a prefix. The last
      // case relies on it: its message ends after the path and leaves the rest of the wording
      // open.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST_F(Render, TheContentsMaterialsFolderLoadsByName) {
  namespace fs = std::filesystem;
  const TempFolder scratch;
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / "materials");
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before loadAssets reads the folder. The asset's key is the "material" member, "Kelp", and not
  // the file's name, "kelp".
  std::ofstream(dir / "materials" / "kelp.json") << R"({"material": "Kelp", "colors": {"_Color": [0, 1, 0, 1]}})";
  BuildList list{.scenes = {}, .assets = {{"materials", (dir / "materials").string()}}};
  loadAssets(*world, list);
  ASSERT_NE(world->assets().find<Material>("Kelp"), nullptr);
  testing::openScene(
      *world,
      R"({"scene": "S", "objects": [{"name": "K", "components": [{"type": "Renderer", "fields": {"materials": ["Kelp"]}}]}]})");
  EXPECT_EQ(world->findPath("/K")->require<Renderer>().material().color("_Color"), (Color{0, 1, 0, 1}));

  std::ofstream(dir / "materials" / "kelp2.json") << R"({"material": "Kelp"})";
  EXPECT_THROW(loadAssets(*world, list), DataError) << "a second material of the same name";
  // A name that no asset has is refused while the scene opens, not later when the renderer first
  // uses the material.
  EXPECT_THROW(testing::openScene(*world, R"({"scene": "S", "objects": [{"name": "K", "components": [
      {"type": "Renderer", "fields": {"materials": ["Seaweed"]}}]}]})"),
               DataError);
}

TEST_F(Render, SceneFogSetsTheWorldsFogWhenItsSceneLoads) {
  // The watch is a function of the world that reads the value at each call. That is why the same
  // pointer gives null before the settings exist, then the scene's density, then the one written
  // by code.
  const WatchGlobal* density = findWatchGlobal("fog.density");
  ASSERT_NE(density, nullptr);
  EXPECT_TRUE((*density)(*world).is_null()) << "no render settings yet";
  EXPECT_THROW(RenderSettings::of(*world), SceneError);

  // The world owns the system; this reference stays in use while the scene load writes through the
  // same object.
  RenderSettings& settings = world->addSystem(std::make_unique<RenderSettings>());
  testing::openScene(*world, R"({"scene": "S", "objects": [{"name": "Sky", "components": [
      {"type": "SceneFog", "fields": {"color": [0, 0.2, 0.4, 1], "density": 0.0007}}]}]})");
  EXPECT_TRUE(settings.fog.enabled);
  EXPECT_EQ(settings.fog.color, (Color{0, 0.2f, 0.4f, 1}));
  EXPECT_FLOAT_EQ((*density)(*world).get<float>(), 0.0007f);

  RenderSettings::of(*world).fog.density = 0.0001f;
  EXPECT_FLOAT_EQ((*density)(*world).get<float>(), 0.0001f);
}

TEST_F(Render, SceneWaterSetsTheWorldsWaterWhenItsSceneLoads) {
  RenderSettings& settings = world->addSystem(std::make_unique<RenderSettings>());
  EXPECT_FALSE(settings.water.enabled) << "dry until a scene says otherwise";
  testing::openScene(*world, R"({"scene": "S", "objects": [{"name": "Sea", "components": [
      {"type": "SceneWater", "fields": {"surfaceHeight": 500, "floorHeight": -800, "caustics": 0}}]}]})");
  EXPECT_TRUE(settings.water.enabled);
  EXPECT_EQ(settings.water.surfaceHeight, 500);
  EXPECT_EQ(settings.water.floorHeight, -800);
  EXPECT_EQ(settings.water.caustics, 0);
  // Comparing with a default-made WaterSettings, not with a number, keeps this true when the
  // default changes.
  EXPECT_EQ(settings.water.shafts, WaterSettings{}.shafts) << "what the scene leaves out keeps its default";
}

// A creature's body hidden by the rules while it is still there is a kill: it bursts, once.
TEST_F(Render, AKillBurstsWhereTheTargetWasHiddenOrMadeUntouchableAndNowhereElse) {
  registerPhysicsTypes();
  testing::addTemplate(*world, R"({"template": "Shards", "object": {"name": "Shards"}})");
  // `act` is a plain function pointer, so the lambdas can't capture and get the world and the fish
  // as arguments. The last case makes two changes a frame apart and still expects one burst:
  // losing the collider is the kill, and the hiding that follows must not count as another.
  struct Case {
    const char* name;
    bool startsHidden;
    void (*act)(World&, GameObject& fish);
    int bursts;
  } cases[] = {
      {"hidden by the rules", false, [](World&, GameObject& f) { f.require<Renderer>().setEnabled(false); }, 1},
      {"shown throughout", false, [](World&, GameObject&) {}, 0},
      {"hidden from the start", true, [](World&, GameObject&) {}, 0},
      {"removed whole", false, [](World& w, GameObject& f) { w.removeAtEndOfFrame(f); }, 0},
      {"untouchable, still shown", false, [](World&, GameObject& f) { f.require<Collider>().setEnabled(false); }, 1},
      {"untouchable, then hidden", false,
       [](World& w, GameObject& f) {
         f.require<Collider>().setEnabled(false);
         testing::run(w, 1);
         f.require<Renderer>().setEnabled(false);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene is opened anew for every case, so neither the fish nor the shards of an earlier
    // case enter the count. `startsHidden` is spliced into the JSON as the renderer's "enabled"
    // value.
    testing::openScene(*world, std::string(R"({"scene": "S", "objects": [{"name": "Fish", "position": [3, 4, 5],
        "components": [{"type": "Renderer", "enabled": )") +
                                   (c.startsHidden ? "false" : "true") + R"(},
                       {"type": "Collider", "fields": {"shape": "sphere", "radius": 1, "isTrigger": true}},
                       {"type": "KillBurst", "fields": {"burst": "Shards"}}]}]})");
    GameObject& fish = *world->findPath("/Fish");
    // These frames come before the act so that the fish has already been seen shown, or hidden,
    // when the change comes.
    testing::run(*world, 2);
    c.act(*world, fish);
    testing::run(*world, 3);
    int bursts = 0;
    // Clones of the template are counted among the world's root objects by name, which catches a
    // second burst that findPath alone would not reveal.
    for (const GameObject* o : world->roots()) bursts += o->name == "Shards";
    EXPECT_EQ(bursts, c.bursts);
    const GameObject* burst = world->findPath("/Shards");
    if (burst) {
      EXPECT_EQ(burst->transform().position(), Vec3(3, 4, 5));
    }
  }
}

TEST_F(Render, TheStreakRewardsBurstSendsTheLightWaveFromItsPlace) {
  registerAnimTypes();
  RenderSettings& settings = world->addSystem(std::make_unique<RenderSettings>());
  testing::openScene(*world, R"({"scene": "S", "objects": [{"name": "Reward", "position": [-6, 2.5, 12],
      "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}, {"type": "LightWave"}]}]})");
  testing::run(*world, 3);
  // A negative start stands for no wave. The three frames also show that a system with playOnAwake
  // off doesn't set one off by itself.
  EXPECT_LT(settings.water.waveStart, 0) << "no wave before the reward";
  world->findPath("/Reward")->require<ParticleSystem>().play();
  testing::run(*world, 1);
  const double started = settings.water.waveStart;
  EXPECT_GT(started, 0);
  EXPECT_EQ(settings.water.waveOrigin, Vec3(-6, 2.5f, 12));
  // The particle system was started once, so these further frames must leave the start time
  // exactly as it was.
  testing::run(*world, 5);
  EXPECT_EQ(settings.water.waveStart, started) << "one wave per start, not one per frame";
}

// The stroke runs on game time and quickens with speed through the water.
TEST_F(Render, ACreaturesStrokeQuickensWithItsSpeedAndStopsWithTime) {
  testing::openScene(*world, R"({"scene": "S", "objects": [
      {"name": "Resting", "components": [{"type": "CreatureShape", "fields": {"beat": 1, "beatPerSpeed": 0.01}}]},
      {"name": "Racing", "components": [{"type": "CreatureShape", "fields": {"beat": 1, "beatPerSpeed": 0.01}}]}]})");
  auto& resting = world->findPath("/Resting")->require<CreatureShape>();
  auto& racing = world->findPath("/Racing")->require<CreatureShape>();
  // The 36 frames make up half a second. Resting strokes at 1 a second and reaches half a turn,
  // about 3.14. Racing strokes at 1 + 0.01 * 100 = 2 a second and reaches a full turn, about 6.28.
  for (int i = 0; i < 36; ++i) {
    // Moving by speed times frame length before each frame gives the shape a steady 100 units/s to
    // measure from its change of position.
    racing.transform().localPosition.z += 100 * testing::kFrame;  // 100 units/s
    testing::run(*world, 1);
  }
  EXPECT_NEAR(resting.phase(), 2 * glm::pi<float>() * 0.5f, 0.05f) << "one stroke a second, half a second";
  EXPECT_NEAR(racing.phase(), 2 * glm::pi<float>() * 0.5f * 2, 0.1f) << "100 units/s doubles it";
  const float frozen = resting.phase();
  // With the scale at 0 frames still run but game time stands still, so the phase must be exactly
  // equal, not just near.
  world->time().scale = 0;
  testing::run(*world, 10);
  EXPECT_EQ(resting.phase(), frozen);
}

}  // namespace
}  // namespace tf
