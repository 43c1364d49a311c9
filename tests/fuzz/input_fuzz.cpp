// Fuzz target: the scenario runner's --input timeline, read and every action applied to a world
// with scripted input.
#include <cstdint>
#include <string_view>

#include "app/input_timeline.h"
#include "app/setup.h"
#include "engine/core/data_error.h"
#include "engine/core/world.h"

namespace {
tf::World* world;  // with scripted input, made once
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tf::registerAllTypes();
  world = new tf::World(tf::WorldOptions{.seed = 1, .dataDir = "/nonexistent", .logToStderr = false});
  tf::installHeadlessSystems(*world);
  world->createObject("Target");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const tf::Json doc = tf::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), "input.json");
    for (const auto& [frame, actions] : tf::parseInputTimeline(doc, "input.json"))
      for (const auto& [action, value] : actions) {
        std::string error;
        (*action)(*world, value, error);
      }
  } catch (const tf::DataError&) {
    // refused with file and place
  }
  world->time().scale = 1;
  return 0;
}
