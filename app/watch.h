#pragma once
// Watch paths of the scenario runner:
//   /Player/CenterEyeAnchor:InZoneSpawn.EnergyTime   a registered field (Component[2] for the third)
//   /Player/Hand:Collider.enabled                     any component's enabled flag (watch only)
//   /Player.active  .position  .rotation  .scale      an object property (rotation in Euler degrees)
//   time.scale  time.clock  time.frame                 a global, or one a module registered
// An object that does not exist (yet, or any more) reads null.
#include <optional>
#include <string>

#include "engine/core/world.h"

namespace tf {

struct WatchPath {
  enum class Kind { Field, Property, Global } kind = Kind::Global;
  std::string text;
  std::string object;
  std::string component;
  int nth = 0;
  const FieldInfo* field = nullptr;
  std::string name;  // property or global name
};

// The enabled flag of every component, as a watchable field of its own.
const FieldInfo& enabledField();

// Parses and checks a watch path against the registry; nullopt with `error` set when it is bad.
std::optional<WatchPath> parseWatchPath(const std::string& text, std::string& error);
Json readWatch(World& world, const WatchPath& path);

}  // namespace tf
