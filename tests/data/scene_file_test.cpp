// Scene data: what loads, what is refused and with which message, and what a loaded scene builds.
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/data_error.h"
#include "engine/data/scene_file.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// A component with one field of each kind the loader reads.
struct Probe : Component {
  bool flag = false;
  int count = 3;
  float speed = 1.5f;
  std::string label;
  Vec3 offset{0, 0, 0};
  Color tint;
  Ref<GameObject> target;
  Ref<Camera> camera;
  TemplateRef spawn;
  std::vector<Ref<GameObject>> list;
  // Not registered as a field, so a scene cannot set it. Only Poke and Add change it, which makes
  // it a plain tally of the operations that ran.
  int pokes = 0;
  void Poke() { ++pokes; }
  void Add(int n) { pokes += n; }
};

// The strings given here are the names that scene text uses under "fields" and that the loader
// repeats in its messages. Poke and Add are registered as operations, so a timeline event can call
// them by name. This runs before each test of the fixture, so registering the same type again has
// to stay harmless.
void registerProbe() {
  registry()
      .type<Probe>("Probe")
      .field("flag", &Probe::flag)
      .field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("label", &Probe::label)
      .field("offset", &Probe::offset)
      .field("tint", &Probe::tint)
      .field("target", &Probe::target)
      .field("camera", &Probe::camera)
      .field("spawn", &Probe::spawn)
      .field("list", &Probe::list)
      .TF_OP(Poke)
      .TF_OP(Add);
}

// gtest builds a new fixture for each test, so no test sees another's objects. Probe must be
// registered before a scene is opened, because a type the registry does not know is refused as an
// unknown component type.
class SceneData : public ::testing::Test {
 protected:
  void SetUp() override {
    world = testing::makeWorld();
    registerProbe();
  }
  std::unique_ptr<World> world;
};

// Each text must be refused with a DataError whose message starts with the file, then the place as
// a JSON pointer, then what was expected. In a pointer "~" is written "~0" and "/" is written
// "~1", so the field "a/b~" shows as "a~1b~0". All cases share one world, so a refused scene must
// not spoil the next load.
TEST_F(SceneData, RefusesBadFilesNamingThePlaceAndWhatWasExpected) {
  struct Case {
    const char* text;
    // Compared as a prefix, so the real message may go on after it. In the first case the text is
    // 27 characters long, and the parser reports column 28, just past its end.
    const char* message;
  } cases[] = {
      {R"({"scene": "S", "objects": [)", "test-scene.json: parse error at line 1, column 28"},
      {R"({"scene": "S"})", "test-scene.json: expected a member \"objects\""},
      {R"({"scene": "S", "objects": [{"tag": "x"}]})", "test-scene.json: /objects/0: expected a member \"name\""},
      {R"({"scene": "S", "objects": [{"name": "A", "layer": 32}]})",
       "test-scene.json: /objects/0/layer: expected a layer from 0 to 31"},
      {R"({"scene": "S", "objects": [{"name": "A", "colour": 1}]})",
       "test-scene.json: /objects/0/colour: unknown member"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "test-scene.json: /objects/0/components/0/type: unknown component type \"Nope\""},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"sped": 1}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/sped: unknown field of Probe"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": 1.5}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/count: expected an int (int)"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"offset": [1, 2]}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/offset: expected a list of 3 numbers (vector [x, y, z])"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"target": "/B"}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/target: no object at /B (object reference)"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"camera": "/A"}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/camera: no Camera on /A (component reference (Camera))"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"spawn": "Ghost"}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/spawn: no template named Ghost (template)"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"list": ["/A", 3]}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/list: [1]: expected an object path (list of object reference)"},
      // Numbers beyond what they are read into: a double, a float, an int.
      {R"({"scene": "S", "objects": [{"name": "A", "position": [0, 1e400, 0]}]})",
       "test-scene.json: /objects/0/position/1: expected a number within a double's range, not 1e400"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"a/b~": -1e999}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/a~1b~0: expected a number within a double's range, not -1e999"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"speed": 1e300}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/speed: expected a number within a float's range (float)"},
      {R"({"scene": "S", "objects": [{"name": "A", "position": [0, 0, 3.5e38]}]})",
       "test-scene.json: /objects/0/position: expected a list of 3 numbers within a float's range"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": 3000000000}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/count: expected an int (int)"},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": 18446744073709551615}}]}]})",
       "test-scene.json: /objects/0/components/0/fields/count: expected an int (int)"},
      {R"({"scene": "S", "objects": [{"name": "A", "layer": 18446744073709551615}]})",
       "test-scene.json: /objects/0/layer: expected a layer from 0 to 31"},
  };
  // The numeric cases sit just past or far past a limit: 3.5e38 fits a double but not a float,
  // whose maximum is about 3.4e38, and 3000000000 exceeds the largest 32-bit int, 2147483647.
  // 18446744073709551615 is 2^64-1, which a careless narrowing would turn into a believable count
  // of -1.
  for (const Case& c : cases) {
    try {
      testing::openScene(*world, c.text);
      // Reached only when the load did not throw. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << c.text;
    }
  }
}

// A scene whose one root has `depth` generations of children below it.
std::string chainScene(int depth) {
  std::string text = R"({"scene": "S", "objects": [)";
  // Each generation opens an object and its "children" array, so it adds two levels of JSON. The
  // second loop closes both with "]}", and the last "]}" closes the "objects" array and the scene.
  // With depth 0 the leaf itself is the root.
  for (int i = 0; i < depth; ++i) text += R"({"name": "L", "children": [)";
  text += R"({"name": "Leaf"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

TEST_F(SceneData, NestingIsBoundedFarAboveRealScenes) {
  // The scene object and its "objects" array make 2 levels, 95 generations add 190, and the leaf
  // object is the last: 2 + 190 + 1 = 193, below the limit of 200.
  testing::openScene(*world, chainScene(95));  // JSON 193 deep
  std::string path;
  // Every generation has the same name, but each has a single child, so the repeated path still
  // leads to one object.
  for (int i = 0; i < 95; ++i) path += "/L";
  EXPECT_NE(world->findPath(path + "/Leaf"), nullptr);

  struct Case {
    const char* name;
    std::string text;
    // Compared as a prefix, so an empty place accepts whatever place is reported. For the list
    // value the refusal must point at the field: its first bracket is level 7, so the limit is
    // passed inside it.
    std::string place;
  } cases[] = {
      {"objects 12,500 deep", chainScene(12500), ""},
      {"a field value 131,000 deep",
       R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"list": )" +
           std::string(131000, '[') + std::string(131000, ']') + "}}]}]}",
       "/objects/0/components/0/fields/list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      testing::openScene(*world, c.text);
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      EXPECT_EQ(e.detail(), "nested deeper than 200 levels of arrays and objects");
      EXPECT_EQ(e.place().substr(0, c.place.size()), c.place);
    }
  }
}

TEST_F(SceneData, BuildsObjectsWithTheirFieldsAndReferences) {
  // The template has to be in place before the scene is opened, since a "spawn" naming a template
  // that is not there is refused. The path "/Shot/Tip" starts at the template's own root, not at
  // the world's.
  testing::addTemplate(*world, R"({"template": "Shot", "object": {"name": "Shot", "rotation": [0, 90, 0],
      "components": [{"type": "Probe", "fields": {"target": "/Shot/Tip"}}], "children": [{"name": "Tip"}]}})");
  // The list names "/A/Hidden", which appears in the text only after the component that refers to
  // it. References must therefore resolve whatever the order of the objects in the file.
  testing::openScene(*world, R"({"scene": "S", "objects": [
      {"name": "Cam", "components": [{"type": "Camera", "fields": {"mainCamera": true}}]},
      {"name": "A", "tag": "Bullet", "layer": 5, "position": [1, 2, 3], "components": [{"type": "Probe", "fields": {
        "flag": true, "count": -4, "speed": 2, "label": "hi", "offset": [1, 0, 0], "tint": [1, 0, 0, 0.5],
        "target": "/Cam", "camera": "/Cam", "spawn": "Shot", "list": ["/A", "", "/A/Hidden"]}}],
       "children": [{"name": "Hidden", "active": false}]}]})");
  GameObject* a = world->findPath("/A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag, "Bullet");
  EXPECT_EQ(a->layer(), 5);
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  Probe& p = a->require<Probe>();
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.count, -4);
  EXPECT_EQ(p.label, "hi");
  EXPECT_EQ(p.tint, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(p.target.get(), world->findPath("/Cam"));
  // A component reference is written as the path of an object and resolves to the component on it,
  // so the test goes from the camera back to its object.
  EXPECT_EQ(&p.camera->object(), world->mainCamera());
  // Fatal on a mismatch, because the next lines index the list.
  ASSERT_EQ(p.list.size(), 3u);
  EXPECT_FALSE(p.list[1]) << "an empty reference is legal";
  // An inactive object can still be referenced and reached by path; only the search by name passes
  // over it.
  EXPECT_FALSE(p.list[2]->activeSelf());
  EXPECT_EQ(world->find("Hidden"), nullptr) << "find sees active objects only";

  // A clone's references point into the clone, and it keeps the template's rotation.
  GameObject& shot = world->clone(*p.spawn, {0, 0, 10});
  EXPECT_EQ(shot.require<Probe>().target.get(), &shot.transform().children()[0]->object());
  // The template's 90 degrees about y turn forward onto the x axis. The tolerance allows for
  // rounding in the rotation.
  EXPECT_NEAR(shot.transform().forward().x, 1, 1e-5);
  GameObject& shot2 = world->clone(*p.spawn, {0, 0, 10}, Quat{1, 0, 0, 0});
  // Two clones must not share a target: each has a Tip of its own.
  EXPECT_NE(shot2.require<Probe>().target.get(), shot.require<Probe>().target.get());
}

TEST_F(SceneData, EventHooksAndTimelineInvokeOperationsInOrder) {
  // The later event is listed first on purpose, so running them in file order would give a
  // different count at the first check.
  testing::openScene(*world, R"({"scene": "S", "objects": [
      {"name": "A", "components": [{"type": "Probe"}]},
      {"name": "Clock", "components": [{"type": "SceneEventTimeline", "fields": {"events": [
        {"time": 0.5, "object": "/A", "component": "Probe", "op": "Add", "arg": 10},
        {"time": 0.1, "object": "/A", "component": "Probe", "op": "Poke"}]}}]}]})");
  Probe& p = world->findPath("/A")->require<Probe>();
  // Eight frames pass 0.1 s, so Poke has run and the tally is 1. With 28 more the clock reaches
  // 0.5 s and Add brings it to 1 + 10 = 11, so an event is due once its time is reached, not only
  // after it.
  testing::run(*world, 8);  // 0.111 s
  EXPECT_EQ(p.pokes, 1);
  testing::run(*world, 28);  // 0.5 s
  EXPECT_EQ(p.pokes, 11);
  testing::run(*world, 100);
  EXPECT_EQ(p.pokes, 11) << "each event runs once";

  try {
    // Add needs an argument and the event gives none. The scene must be refused when it is opened,
    // not a second later when the event would be due.
    testing::openScene(*world, R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe"},
      {"type": "SceneEventTimeline", "fields": {"events": [{"time": 1, "object": "/A", "component": "Probe", "op": "Add"}]}}]}]})");
    ADD_FAILURE() << "an operation's missing argument loaded";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("Probe.Add takes an int"), std::string::npos) << e.what();
  }
}

// Marks its object to survive scene loads, as a scene's persistent manager would.
struct Keeper : Component {
  // Done on creation, so the object is already marked before a later load can replace the scene.
  // The mark covers the whole object, not just this component.
  void onCreate() override { world().keepAcrossLoads(object()); }
};

TEST_F(SceneData, BackgroundLoadReplacesScenesAtEndOfFrameKeepingSurvivors) {
  // Keeper must be known before the scene text that names it is parsed and opened.
  registry().type<Keeper>("Keeper");
  auto menu = parseScene(parseJsonText(R"({"scene": "Menu", "objects": [{"name": "Menu"},
      {"name": "Music", "components": [{"type": "Keeper"}]}]})",
                                       "menu.json"),
                         "menu.json", world->assets());
  auto game = parseScene(parseJsonText(R"({"scene": "Game", "objects": [{"name": "Arena"}]})", "game.json"),
                         "game.json", world->assets());
  // The position in this list is the number a scene is opened by: 0 is the menu, 1 the game.
  world->setBuildList({menu, game});
  world->openScene(0);
  // Held as Ref, not as plain pointers, because the menu root is destroyed below: a Ref then tests
  // false, where a pointer would dangle.
  Ref<GameObject> menuRoot(world->findPath("/Menu"));
  Ref<GameObject> music(world->findPath("/Music"));
  // Only asks for the load. The swap happens inside the next step, so code still running in this
  // frame keeps its objects.
  world->loadScene(1);
  EXPECT_TRUE(menuRoot) << "the open scene stays until the end of the frame";
  world->step(testing::kFrame);
  EXPECT_FALSE(menuRoot);
  EXPECT_TRUE(music);
  EXPECT_NE(world->findPath("/Arena"), nullptr);
  EXPECT_EQ(world->activeScene(), 1);
  // An unknown name is reported by the return value and the log, not by an exception, and the open
  // scene stays.
  EXPECT_FALSE(world->loadScene("Nowhere"));
  EXPECT_TRUE(world->log().contains("no scene named \"Nowhere\" in the build list"));
  EXPECT_TRUE(world->loadScene("Menu"));
  world->step(testing::kFrame);
  EXPECT_NE(world->findPath("/Menu"), nullptr);
  // Loading the menu again creates a second Music beside the surviving one, as survivors are not
  // matched by name: old Music, Menu and new Music make 3, and Arena is gone.
  EXPECT_EQ(world->roots().size(), 3u) << "the survivor and the menu's two roots";
}

}  // namespace
}  // namespace tf
