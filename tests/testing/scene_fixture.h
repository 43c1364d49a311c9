#pragma once
// Test helpers: a quiet world with a captured log, and scenes or templates from JSON text.
#include <memory>
#include <string_view>

#include "engine/core/world.h"

namespace tf::testing {

constexpr float kFrame = 1.0f / 72.0f;  // s, the headless frame time

// A world that logs into memory only, seeded, with its data folder in `dataDir` (default /tmp).
std::unique_ptr<World> makeWorld(uint64_t seed = 1, std::string dataDir = "/tmp/tidefire-test");

// Checks `sceneJson` (a scene file's text) against the world's assets, makes it the world's only
// scene and opens it. Throws DataError like a file would.
void openScene(World& world, std::string_view sceneJson);
// Makes the scenes (scene files' texts, by build index) the world's build list and opens index 0.
void openBuildList(World& world, std::initializer_list<std::string_view> sceneJsons);
// Checks and stores a template file's text in the world's assets.
const Template& addTemplate(World& world, std::string_view templateJson);

// Applies one entry of a scripted input timeline, as the scenario runner does; false (with
// `error` set when given) when the value does not fit. An unknown key is a test failure.
bool applyScriptAction(World& world, const char* key, const Json& value, std::string* error = nullptr);

// Steps `frames` frames of kFrame.
void run(World& world, int frames, float dt = kFrame);

}  // namespace tf::testing
