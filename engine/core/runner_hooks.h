#pragma once
// What a scripted run can drive and watch beyond component fields. Modules add their own:
//   - script actions: keys of the scenario runner's --input timeline, applied at the start of the
//     frame they are keyed by ({"12": {"rightIndexTrigger": 1.0}}); the value is the key's argument;
//   - watchable globals: names for --watch beside "time.scale" ("fog.density", ...);
//   - settable globals: names for --set, applied before the first scene opens ("app.targetFrameRate").
// Both are registered once per process, like component types.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/type_registry.h"

namespace tf {

class World;

// Applies one timeline entry; false with `error` set when the value does not fit.
using ScriptAction = std::function<bool(World& world, const Json& value, std::string& error)>;
using WatchGlobal = std::function<Json(World& world)>;

void registerScriptAction(std::string key, ScriptAction action);
const ScriptAction* findScriptAction(std::string_view key);
std::vector<std::string> scriptActionKeys();

void registerWatchGlobal(std::string name, WatchGlobal read);
const WatchGlobal* findWatchGlobal(std::string_view name);

// Sets a global from a JSON value; false with `error` set when the value does not fit.
void registerSetGlobal(std::string name, ScriptAction set);
const ScriptAction* findSetGlobal(std::string_view name);

}  // namespace tf
