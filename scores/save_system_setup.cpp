/*
 * Opens the world's store under the configured file name on creation, then writes the record on
 * pause and on quit, turning a failed write into a log line so that the application carries on.
 */
#include "scores/save_system_setup.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "scores/save_system.h"
#include "scores/utf16.h"

namespace tf {

void SaveSystemSetup::onCreate() {
  SaveSystem::of(world()).Initialize(toUtf16(fileName));
  if (dontDestroyOnLoad) world().keepAcrossLoads(object());
}

void SaveSystemSetup::applicationPause(bool paused) {
  if (paused) save();
}

void SaveSystemSetup::applicationQuit() { save(); }

void SaveSystemSetup::save() {
  try {
    // Called whether or not anything changed, unlike the store's own later save.
    SaveSystem::of(world()).SaveToDisk();
  } catch (const ProfileFileError& e) {
    world().log().error(std::string("[SaveGame] --> The save game data could not be written: ") + e.what());
  }
}

void describeSaveSystemSetup(Registry& types) {
  types.type<SaveSystemSetup>("SaveSystemSetup").TF_FIELD(fileName).TF_FIELD(dontDestroyOnLoad);
}

}  // namespace tf
