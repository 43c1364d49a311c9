#pragma once
// Runs an event hook each time its object becomes active (and the component enabled): what a
// panel does as it opens, such as reading the leaderboard into its rows.
//
//   {"type": "EnableHook", "fields": {"actions": [{"object": "/Online", "component": "Gameinfo", "op":
//   "Getscoreint"}]}}
#include "engine/core/component.h"
#include "engine/data/event_hook.h"

namespace tf {

class Registry;

class EnableHook : public Component {
 public:
  EventHook actions;

  void onEnabled() override { actions.invoke(); }
};

// Registers EnableHook for scene data: names, configured fields, operations.
void describeEnableHook(Registry& types);

}  // namespace tf
