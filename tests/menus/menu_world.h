#pragma once
// A headless world for the menus: every type registered, scripted controllers and headset,
// physics for the pointers' rays, animation and sound, as the game runs headless. What the panel buttons see is kept
// in a journal of short lines, cleared by take():
//   "P enter", "P exit", "P down", "P up"   pointer events that reached the standard button of P
//   "P trigger Highlighted"                 an animation trigger set on P's controller
//   "P click", "P click 2"                  P's ClickLog.Click ran (with its argument)
//   "Panel shown", "Panel hidden"           an object was activated or deactivated
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/xr/headset_backend.h"
#include "tests/testing/scene_fixture.h"

namespace tf {

// The target of test buttons' Activate hooks: {"object": "/P", "component": "ClickLog", "op": "Click"}.
struct ClickLog : Component {
  void Click(std::string note);
};

struct MenuWorld {
  explicit MenuWorld(std::string dataDir = "/tmp/tidefire-test");

  void open(std::string_view sceneJson) { testing::openScene(*world, sceneJson); }
  void openBuildList(std::initializer_list<std::string_view> scenes) { testing::openBuildList(*world, scenes); }
  GameObject& object(std::string_view path) const;  // throws when absent
  void step() { world->step(testing::kFrame); }
  void run(int frames) { testing::run(*world, frames); }

  void pull(Hand hand, float value) { input->state.indexTrigger[static_cast<int>(hand)] = value; }
  std::vector<std::string> take();  // the journal since the last take

  std::unique_ptr<World> world;
  ScriptedInput* input = nullptr;
  ScriptedHeadset* headset = nullptr;
  std::vector<std::string> journal;
};

}  // namespace tf
