#include "app/setup.h"

#include "engine/core/core_types.h"
#include "engine/data/data_types.h"

namespace tf {

void registerAllTypes() {
  registerCoreTypes();
  registerDataTypes();
}

void installHeadlessSystems(World& /*world*/) {}

std::string defaultBuildList() { return std::string(TIDEFIRE_CONTENT_DIR) + "/build.json"; }

}  // namespace tf
