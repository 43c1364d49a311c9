/*
 * Turns named script actions into changes of the ScriptedInput behind a world's input. Each action
 * checks its JSON value, finds the script through scripted() and writes one or more levels into
 * its state; false with a text in `error` means it was refused. The levels reach the queries when
 * the input system next reads its backend, and stay until an action changes them.
 */
#include "engine/input/input_types.h"

#include "engine/core/runner_hooks.h"
#include "engine/core/world.h"
#include "engine/input/input_state.h"

namespace tf {

namespace {

ScriptedInput* scripted(World& world, std::string& error) {
  auto* input = world.system<InputState>();
  // source() looks through a wrapper such as a recording, so a recorded script can still be
  // driven; for a backend of another kind the cast gives null.
  auto* script = input ? dynamic_cast<ScriptedInput*>(&input->backend().source()) : nullptr;
  if (!script) error = "the world's input is not scripted";
  return script;
}

ScriptAction setTrigger(Hand hand) {
  return [hand](World& world, const Json& v, std::string& error) {
    float value = 0;
    // The value is checked before the world is looked at, so a bad value is reported as such even
    // where the input is not scripted.
    if (!readJsonFloat(v, value) || value < 0 || value > 1)
      return error = "expected a trigger value from 0 to 1", false;
    ScriptedInput* script = scripted(world, error);
    if (script) script->state.indexTrigger[static_cast<int>(hand)] = value;
    return script != nullptr;
  };
}

// The member pointer picks the field of RawInput, so one function serves both buttons.
ScriptAction setButton(bool RawInput::*button) {
  return [button](World& world, const Json& v, std::string& error) {
    if (!v.is_boolean()) return error = "expected true (held) or false", false;
    ScriptedInput* script = scripted(world, error);
    if (script) script->state.*button = v.get<bool>();
    return script != nullptr;
  };
}

ScriptAction setMouse(float Vec2::*axis) {
  return [axis](World& world, const Json& v, std::string& error) {
    float value = 0;
    if (!readJsonFloat(v, value))
      return error = v.is_number() ? "expected a number within a float's range" : "expected a number", false;
    ScriptedInput* script = scripted(world, error);
    if (script) script->state.mouse.*axis = value;
    return script != nullptr;
  };
}

bool setKeys(World& world, const Json& v, std::string& error) {
  if (!v.is_object()) return error = R"(expected keys and whether they are held, {"A": true})", false;
  ScriptedInput* script = scripted(world, error);
  if (!script) return false;
  // Keys that the object does not name keep their level, and {} changes nothing. Each key is set
  // as it is met, so the ones before a refused entry stay set.
  for (auto it = v.begin(); it != v.end(); ++it) {
    Key key;
    if (!enumFromName(it.key(), key)) return error = "no key named " + it.key(), false;
    if (!it->is_boolean()) return error = it.key() + ": expected true (held) or false", false;
    script->state.keys[static_cast<size_t>(key)] = it->get<bool>();
  }
  return true;
}

}  // namespace

void registerInputTypes() {
  registerScriptAction("leftIndexTrigger", setTrigger(Hand::Left));
  registerScriptAction("rightIndexTrigger", setTrigger(Hand::Right));
  registerScriptAction("startButton", setButton(&RawInput::start));
  registerScriptAction("backButton", setButton(&RawInput::back));
  registerScriptAction("keys", setKeys);
  registerScriptAction("mouseX", setMouse(&Vec2::x));
  registerScriptAction("mouseY", setMouse(&Vec2::y));
}

}  // namespace tf
