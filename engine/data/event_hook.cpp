/*
 * Reads, writes and runs hook actions. Reading resolves the operation once and keeps a pointer to
 * it, while the component is looked up again at each run, so one that has gone since is noticed
 * then.
 */
#include "engine/data/event_hook.h"

namespace tf {

void HookAction::invoke() const {
  GameObject& target = object.require();
  Component* c = target.getByTypeName(component, nth);
  if (!c) throw SceneError("object " + target.path() + " has no " + component + " for " + op->name);
  // Needs an action filled by a successful read; a default one has a null op.
  op->invoke(*c, arg);
}

void EventHook::invoke() const {
  for (const HookAction& a : actions) a.invoke();
}

bool FieldCodec<HookAction>::read(const Json& v, const Resolver& r, HookAction& out, std::string& err) {
  if (!v.is_object() || !v.contains("object") || !v.contains("component") || !v.contains("op"))
    return err = "expected {\"object\": PATH, \"component\": TYPE, \"op\": NAME, \"arg\": VALUE}", false;
  // Refusing unknown members makes a misspelt "args" an error instead of an argument silently
  // dropped.
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it.key() != "object" && it.key() != "component" && it.key() != "op" && it.key() != "arg" && it.key() != "index")
      return err = "unknown member \"" + it.key() + "\" of a hook action", false;
  if (!v["component"].is_string() || !v["op"].is_string()) return err = "expected component and op names", false;
  HookAction a;
  if (!FieldCodec<Ref<GameObject>>::read(v["object"], r, a.object, err)) return false;
  a.component = v["component"].get<std::string>();
  if (auto i = v.find("index"); i != v.end()) {
    // Counts from 0 among components of the same type: 1 means the second one.
    if (!readJsonInt(*i, a.nth) || a.nth < 0) return err = "expected a component index", false;
  }
  const TypeInfo* type = registry().find(a.component);
  if (!type) return err = "unknown component type \"" + a.component + "\"", false;
  a.op = type->op(v["op"].get<std::string>());
  if (!a.op) return err = a.component + " has no operation \"" + v["op"].get<std::string>() + "\"", false;
  Component* found = nullptr;
  if (!r.component(v["object"].get<std::string>(), a.component, a.nth, found))
    return err = "no " + a.component + " on " + v["object"].get<std::string>(), false;
  // A missing "arg" becomes null, and the operation's argument kind decides whether that will do.
  const Json arg = v.contains("arg") ? v["arg"] : Json();
  if (!opArgFromJson(arg, a.op->arg, a.arg))
    return err = a.component + "." + a.op->name + " takes " + argKindName(a.op->arg), false;
  // Assigned only after every check, so a refused action leaves out unchanged.
  out = std::move(a);
  return true;
}

Json FieldCodec<HookAction>::write(const HookAction& v) {
  Json j{{"object", FieldCodec<Ref<GameObject>>::write(v.object)},
         {"component", v.component},
         {"op", v.op ? v.op->name : ""}};
  std::visit(
      [&](const auto& a) {
        // An action without an argument is written with no "arg" member.
        if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) j["arg"] = a;
      },
      v.arg);
  return j;
}

}  // namespace tf
