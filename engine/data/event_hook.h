#pragma once
// Event hooks: an ordered list of actions configured in scene data, each calling a registered
// operation of a component, with an optional argument:
//   [{"object": "/Flow", "component": "Sceneman", "op": "Restart"},
//    {"object": "/Loader", "component": "SceneLoad", "op": "LoadScene", "arg": "Menu"}]
// The target component is looked up when the hook runs, so a removed target is a scene error
// then, not at load.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace tf {

struct HookAction {
  Ref<GameObject> object;
  std::string component;
  int nth = 0;  // which component of that type on the object
  const OpInfo* op = nullptr;
  OpArg arg;

  void setField(const char* field) { object.setField(field); }
  void invoke() const;  // SceneError when the object or its component is gone
};

struct EventHook {
  std::vector<HookAction> actions;
  void invoke() const;  // in order; a failing action ends the hook there (a scene error)
};

template <>
struct FieldCodec<HookAction> {
  static std::string kind() { return "hook action {object, component, op, arg}"; }
  static bool read(const Json& v, const Resolver& r, HookAction& out, std::string& err);
  static Json write(const HookAction& v);
};

template <>
struct FieldCodec<EventHook> {
  static std::string kind() { return "event hook (list of actions)"; }
  static bool read(const Json& v, const Resolver& r, EventHook& out, std::string& err) {
    return FieldCodec<std::vector<HookAction>>::read(v, r, out.actions, err);
  }
  static Json write(const EventHook& v) { return FieldCodec<std::vector<HookAction>>::write(v.actions); }
};

}  // namespace tf
