// Fuzz target: a scene or template file, read and checked against the game's own content
// (every component type, template, clip and material it names).
#include <cstdint>
#include <string_view>

#include "app/setup.h"
#include "engine/core/data_error.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/scene_file.h"

namespace {
tf::World* world;  // with the content's assets, made once
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tf::registerAllTypes();
  world = new tf::World(tf::WorldOptions{.seed = 1, .dataDir = "/nonexistent", .logToStderr = false});
  tf::loadAssets(*world, tf::readBuildList(tf::defaultBuildList()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const tf::Json doc = tf::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (doc.is_object() && doc.contains("template"))
      tf::checkTemplateFields(*tf::parseTemplateShape(doc, "fuzz.json"), world->assets());
    else
      tf::parseScene(doc, "fuzz.json", world->assets());
  } catch (const tf::DataError&) {
    // refused with file and place: what a bad file should get
  }
  return 0;
}
