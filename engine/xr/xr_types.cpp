/*
 * Connects the headset to scripts and watchers. Script actions check their JSON and then write to
 * the scripted headset, whose next poll carries the change into the frame, so a pose or event
 * takes effect there and not at once. Pause and the target frame rate go straight to the world and
 * need no headset.
 */
#include "engine/xr/xr_types.h"

#include "engine/core/runner_hooks.h"
#include "engine/core/world.h"
#include "engine/xr/headset.h"
#include "engine/xr/tracked_rig.h"

namespace tf {

namespace {

ScriptedHeadset* scripted(World& world, std::string& error) {
  auto* headset = world.system<Headset>();
  // source() looks through a wrapping backend, so a script can still drive a scripted headset that
  // is being recorded. With no headset or another kind of backend the result is null and the error
  // is set.
  auto* script = headset ? dynamic_cast<ScriptedHeadset*>(&headset->backend().source()) : nullptr;
  if (!script) error = "the world's headset is not scripted";
  return script;
}

// The pointer to member picks the pose, so head and hands share one action. Nothing is written
// until both values are read and the headset is found, so a refused action leaves the pose as it
// was.
ScriptAction setPose(TrackedPose ScriptedHeadset::*which) {
  return [which](World& world, const Json& v, std::string& error) {
    if (!v.is_object()) return error = R"(expected {"position": [x, y, z], "rotation": [x, y, z]})", false;
    Vec3 position, degrees;
    const bool hasPosition = v.contains("position"), hasRotation = v.contains("rotation");
    if (hasPosition && !codec_detail::readNumbers(v["position"], &position.x, 3, error))
      return error = "position: " + error, false;
    if (hasRotation && !codec_detail::readNumbers(v["rotation"], &degrees.x, 3, error))
      return error = "rotation: " + error, false;
    ScriptedHeadset* script = scripted(world, error);
    if (!script) return false;
    TrackedPose& pose = script->*which;
    // Any accepted action marks the pose as tracked, even an empty object that gives neither
    // value.
    pose.tracked = true;
    if (hasPosition) pose.position = position;
    if (hasRotation) pose.rotation = quatFromEulerDegrees(degrees);
    return true;
  };
}

bool reportEvents(World& world, const Json& v, std::string& error) {
  // A lone name becomes a list of one, so "mounted" and ["mounted"] take the same path.
  const Json list = v.is_array() ? v : Json::array({v});
  std::vector<HeadsetEvent> events;
  for (const Json& name : list) {
    HeadsetEvent event;
    if (!name.is_string() || !enumFromName(name.get_ref<const std::string&>(), event))
      return error = "expected " + FieldCodec<HeadsetEvent>::kind(), false;
    // Names are collected here first: one bad name refuses the whole list and queues none of it.
    events.push_back(event);
  }
  ScriptedHeadset* script = scripted(world, error);
  if (script) script->pending.insert(script->pending.end(), events.begin(), events.end());
  return script != nullptr;
}

bool pauseApplication(World& world, const Json& v, std::string& error) {
  if (!v.is_boolean()) return error = "expected true (paused) or false (resumed)", false;
  world.notifyPause(v.get<bool>());
  return true;
}

}  // namespace

void registerXrTypes() {
  describeTrackedRig(registry());

  registerScriptAction("headPose", setPose(&ScriptedHeadset::head));
  registerScriptAction("leftHandPose", setPose(&ScriptedHeadset::leftHand));
  registerScriptAction("rightHandPose", setPose(&ScriptedHeadset::rightHand));
  registerScriptAction("headset", reportEvents);
  registerScriptAction("appPause", pauseApplication);

  registerWatchGlobal("app.targetFrameRate", [](World& world) -> Json { return world.time().targetFrameRate; });
  registerSetGlobal("app.targetFrameRate", [](World& world, const Json& v, std::string& error) {
    // The range is checked in 64 bits before narrowing to int, so 4294967297 is refused and does
    // not wrap to 1. A value written as 60.0 is refused too, not being an integer.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 1000)
      return error = "expected frames per second from 0 (unset) to 1000", false;
    world.time().targetFrameRate = v.get<int>();
    return true;
  });
  registerWatchGlobal("xr.foveationLevel", [](World& world) -> Json {
    auto* headset = world.system<Headset>();
    // Watchers get a JSON null when the world has no headset.
    return headset ? Json(static_cast<int>(headset->foveationLevel())) : Json();
  });
  registerWatchGlobal("xr.foveationDynamic", [](World& world) -> Json {
    auto* headset = world.system<Headset>();
    return headset ? Json(headset->dynamicFoveation()) : Json();
  });
}

}  // namespace tf
