/*
 * Registers two component types for scene data and two script actions that act on the live world.
 * Both actions refuse bad input by filling the error text and returning false. Registration has to
 * come before any scene naming these components is read, since the scene reader looks types up in
 * the registry.
 */
#include "engine/data/data_types.h"

#include "engine/core/runner_hooks.h"
#include "engine/core/world.h"
#include "engine/data/enable_hook.h"
#include "engine/data/scene_event_timeline.h"

namespace tf {

namespace {

// {"object": PATH, "component": TYPE, "op": NAME, "arg": VALUE, "index": N}, resolved against the live scene.
bool invokeAction(World& world, const Json& v, std::string& error) {
  // Lets the hook reader used for scene data resolve its paths against the objects that exist now.
  class LiveResolver : public Resolver {
   public:
    explicit LiveResolver(World& w) : w_(w) {}
    bool object(std::string_view path, GameObject*& out) const override { return (out = w_.findPath(path)) != nullptr; }
    bool component(std::string_view path, std::string_view type, int nth, Component*& out) const override {
      GameObject* o = w_.findPath(path);
      return o && (out = o->getByTypeName(type, nth)) != nullptr;
    }
    bool asset(std::type_index kind, std::string_view name, const void*& out) const override {
      return (out = w_.assets().find(kind, name)) != nullptr;
    }

   private:
    World& w_;
  } resolver(world);
  HookAction action;
  if (!FieldCodec<HookAction>::read(v, resolver, action, error)) return false;
  // The read above has just found this component, so the result is used without a null test.
  Component* target = action.object->getByTypeName(action.component, action.nth);
  world.guarded(*target, "invoke", [&] { action.invoke(); });
  return true;
}

bool setTimeScale(World& world, const Json& v, std::string& error) {
  float scale = 0;
  // Zero is accepted; the comma expression stores the message and returns false.
  if (!readJsonFloat(v, scale) || scale < 0) return error = "expected a time scale of 0 or more", false;
  world.time().scale = scale;
  return true;
}

}  // namespace

void registerDataTypes() {
  describeSceneEventTimeline(registry());
  describeEnableHook(registry());
  registerScriptAction("invoke", invokeAction);
  registerScriptAction("timeScale", setTimeScale);
}

}  // namespace tf
