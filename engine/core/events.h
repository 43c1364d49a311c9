#pragma once
// Engine events for whoever watches a run from outside (the scenario runner, tests): sounds,
// clones, removals, scene loads. Emitting costs nothing while nobody listens; check on() before
// building an event's fields. "frame" and "event" name the runner's own keys: no field takes them.
#include <cstdint>
#include <functional>

#include "engine/core/type_registry.h"

namespace tf {

class Events {
 public:
  using Listener = std::function<void(int64_t frame, const char* kind, const Json& fields)>;

  bool on() const { return static_cast<bool>(listener_); }
  void setListener(Listener listener) { listener_ = std::move(listener); }
  void emit(int64_t frame, const char* kind, const Json& fields) const {
    if (listener_) listener_(frame, kind, fields);
  }

 private:
  Listener listener_;
};

}  // namespace tf
