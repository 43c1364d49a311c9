#pragma once
// Watch paths of the scenario runner:
//   /Player/CenterEyeAnchor:InZoneSpawn.EnergyTime   a registered field (Component[2] for the third)
//   /Player/Hand:Collider.enabled                     any component's enabled flag (watch only)
//   /Fish:Renderer.material[0]._Color                 a property of a renderer's material, as drawn
//   /Fish:Animation.state[FishWiggle].time            an animation player's state, by clip: .speed, .time
//   /Button:Animator.state[Pressed].time              a controller's state, by name (time while current)
//   /Player.active  .position  .rotation  .scale      an object property (rotation in Euler degrees)
//   time.scale  time.clock  time.frame                 a global, or one a module registered
// An object that does not exist (yet, or any more) reads null, and so do a material index, a
// material property and an animation state that the object's component does not have (now).
#include <optional>
#include <span>
#include <string>

#include "engine/core/world.h"

namespace tf {

struct WatchPath {
  // AnimationState is an animation player's state by clip, ControllerState an Animator's by name.
  enum class Kind { Field, Property, Global, MaterialProperty, AnimationState, ControllerState } kind = Kind::Global;
  std::string text;
  std::string object;
  std::string component;
  int nth = 0;
  const FieldInfo* field = nullptr;
  std::string name;   // property, global, material property name, or "speed"/"time" of a state
  int material = 0;   // material index
  std::string state;  // animation state (clip) name
};

// The enabled flag of every component, as a watchable field of its own.
const FieldInfo& enabledField();

// The watch-only values picked by a key in brackets, as `tidefire types` lists them.
struct KeyedWatch {
  const char* type;  // "Renderer"
  const char* path;  // "material[n].PROPERTY"
  const char* kind;
};
std::span<const KeyedWatch> keyedWatches();

// Parses and checks a watch path against the registry; nullopt with `error` set when it is bad.
std::optional<WatchPath> parseWatchPath(const std::string& text, std::string& error);
Json readWatch(World& world, const WatchPath& path);

}  // namespace tf
