#pragma once
// Putting the engine together: every component type registered for scene data, and the systems
// of a headless world (null picture and sound, scripted input).
#include <string>

#include "engine/core/world.h"

namespace tf {

// Registers every module's component types, asset loaders, script actions and watch globals.
void registerAllTypes();

// Adds the systems that a headless run needs, in their frame order.
void installHeadlessSystems(World& world);

// The game's own content: the build list file inside the content folder.
std::string defaultBuildList();

}  // namespace tf
