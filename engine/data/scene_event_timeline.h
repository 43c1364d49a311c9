#pragma once
// Invokes named operations at authored times: the scene's script of events, counted in game
// seconds from this component's first frame. Each event runs once, in the first frame whose time
// has reached it; events due in the same frame run in list order.
#include <vector>

#include "engine/core/component.h"
#include "engine/data/event_hook.h"

namespace tf {

class Registry;

struct TimedAction {
  float time = 0;  // s of game time after the first frame
  HookAction action;
  void setField(const char* field) { action.setField(field); }
};

template <>
struct FieldCodec<TimedAction> {
  static std::string kind() { return "timed action {time, object, component, op, arg}"; }
  static bool read(const Json& v, const Resolver& r, TimedAction& out, std::string& err);
  static Json write(const TimedAction& v);
};

class SceneEventTimeline : public Component {
 public:
  std::vector<TimedAction> events;  // in the order they run when due together

  void prepare() override;  // the events sorted when the scene loads, not in its first frame
  void everyFrame() override;

 private:
  float elapsed_ = 0;  // s of game time
  size_t done_ = 0;    // events already run (sorted by time when built)
  bool sorted_ = false;
};

// Registers SceneEventTimeline for scene data: names, configured fields, operations.
void describeSceneEventTimeline(Registry& types);

}  // namespace tf
