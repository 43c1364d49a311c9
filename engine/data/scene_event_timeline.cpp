/*
 * Runs hook actions as game time reaches them. The events are sorted once, so each frame only
 * looks at the next one not yet run and stops at the first that is still ahead.
 */
#include "engine/data/scene_event_timeline.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

bool FieldCodec<TimedAction>::read(const Json& v, const Resolver& r, TimedAction& out, std::string& err) {
  TimedAction t;
  if (!v.is_object() || !v.contains("time") || !readJsonFloat(v["time"], t.time))
    return err = "expected {\"time\": SECONDS, \"object\": PATH, \"component\": TYPE, \"op\": NAME}", false;
  // The hook reader refuses members it does not know, so "time" is removed from a copy first.
  Json action = v;
  action.erase("time");
  if (!FieldCodec<HookAction>::read(action, r, t.action, err)) return false;
  out = std::move(t);
  return true;
}

Json FieldCodec<TimedAction>::write(const TimedAction& v) {
  Json j = FieldCodec<HookAction>::write(v.action);
  j["time"] = v.time;
  return j;
}

void SceneEventTimeline::prepare() {
  // Stable, so events with equal times keep their listed order.
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedAction& a, const TimedAction& b) { return a.time < b.time; });
  sorted_ = true;
}

void SceneEventTimeline::everyFrame() {
  if (!sorted_) prepare();
  elapsed_ += world().time().delta;
  while (done_ < events.size() && events[done_].time <= elapsed_) {
    // Counted as done before it runs, so a failing action is not tried again next frame.
    const HookAction& action = events[done_++].action;
    world().guarded(*this, "scene event", [&] { action.invoke(); });
  }
}

void describeSceneEventTimeline(Registry& types) {
  types.type<SceneEventTimeline>("SceneEventTimeline").TF_FIELD(events);
}

}  // namespace tf
