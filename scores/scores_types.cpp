#include "scores/scores_types.h"

#include "engine/core/type_registry.h"
#include "scores/save_system_setup.h"

namespace tf {

void registerScoresTypes() {
  registry()
      .type<SaveSystemSetup>("SaveSystemSetup")
      .field("fileName", &SaveSystemSetup::fileName)
      .field("dontDestroyOnLoad", &SaveSystemSetup::dontDestroyOnLoad);
}

}  // namespace tf
