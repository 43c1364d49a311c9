/*
 * Builds worlds for tests and feeds them scenes, templates and scripted input as JSON text, so
 * that no data files are needed. makeWorld comes first: it registers the core and data types. The
 * openers and addTemplate then parse their text and check it against that world's assets, so what
 * a scene refers to is stored before the scene is opened.
 */
#include "tests/testing/scene_fixture.h"

#include <gtest/gtest.h>

#include "engine/core/core_types.h"
#include "engine/core/runner_hooks.h"
#include "engine/data/data_types.h"
#include "engine/data/scene_file.h"

namespace tf::testing {

std::unique_ptr<World> makeWorld(uint64_t seed, std::string dataDir) {
  registerCoreTypes();
  registerDataTypes();
  auto world = std::make_unique<World>(WorldOptions{.seed = seed, .dataDir = std::move(dataDir), .logToStderr = false});
  world->log().setCapture(true);
  return world;
}

void openScene(World& world, std::string_view sceneJson) {
  auto scene = parseScene(parseJsonText(sceneJson, "test-scene.json"), "test-scene.json", world.assets());
  world.setBuildList({scene});
  world.openScene(0);
}

void openBuildList(World& world, std::initializer_list<std::string_view> sceneJsons) {
  std::vector<std::shared_ptr<const SceneDesc>> scenes;
  int index = 0;
  for (std::string_view text : sceneJsons) {
    // Numbered by build index, the first being test-scene-0.json, so that the parser gets a
    // different file name for each text.
    const std::string file = "test-scene-" + std::to_string(index++) + ".json";
    scenes.push_back(parseScene(parseJsonText(text, file), file, world.assets()));
  }
  world.setBuildList(std::move(scenes));
  world.openScene(0);
}

const Template& addTemplate(World& world, std::string_view templateJson) {
  auto t = parseTemplateShape(parseJsonText(templateJson, "test-template.json"), "test-template.json");
  // Stored before the check, which therefore runs against assets that already hold this template.
  world.assets().add<Template>(t->name, t);
  checkTemplateFields(*t, world.assets());
  return *t;
}

bool applyScriptAction(World& world, const char* key, const Json& value, std::string* error) {
  const ScriptAction* action = findScriptAction(key);
  EXPECT_NE(action, nullptr) << key;
  // EXPECT_NE records the failure but does not leave the function, so the null action has to be
  // stopped here.
  if (!action) return false;
  std::string e;
  const bool ok = (*action)(world, value, e);
  if (error) *error = e;
  return ok;
}

void run(World& world, int frames, float dt) {
  for (int i = 0; i < frames; ++i) world.step(dt);
}

}  // namespace tf::testing
