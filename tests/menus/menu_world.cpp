/*
 * Builds a headless world for the menu tests and turns its events into short journal lines. The
 * constructor registers the types, installs the systems with scripted backends and then sets an
 * event listener. What happens in a step, such as a pointer event, an activation or a click,
 * reaches the journal through it, and take() hands the lines out and empties the journal.
 */
#include "tests/menus/menu_world.h"

#include <stdexcept>

#include "app/setup.h"
#include "engine/input/input_state.h"
#include "engine/online/scripted_online_backend.h"
#include "engine/xr/headset.h"

namespace tf {

// Reported as an event, so clicks and pointer events share one journal and keep their order.
void ClickLog::Click(std::string note) {
  world().events().emit(world().time().frame, "click", {{"object", object().name}, {"note", note}});
}

MenuWorld::MenuWorld(std::string dataDir) : world(testing::makeWorld(1, std::move(dataDir))) {
  registerAllTypes();
  registry().type<ClickLog>("ClickLog").TF_OP(Click);

  Backends backends;
  backends.online = std::make_unique<ScriptedOnlineBackend>(OnlineScript{});
  installHeadlessSystems(*world, std::move(backends));
  // Valid as long as installHeadlessSystems puts scripted backends in place; the cast itself
  // checks nothing.
  input = &static_cast<ScriptedInput&>(InputState::of(*world).backend());
  headset = &static_cast<ScriptedHeadset&>(Headset::of(*world).backend());

  // Captures this, so the MenuWorld must stay where it was built.
  world->events().setListener([this](int64_t, const char* kind, const Json& fields) {
    const std::string kindName = kind;
    if (kindName == "pointer-event") {
      const std::string path = fields["object"];
      // Keeps the last part of the path: /Pointer/Beam becomes Beam.
      journal.push_back(path.substr(path.rfind('/') + 1) + " " + fields["pointer"].get<std::string>());
    } else if (kindName == "animator-trigger") {
      const std::string path = fields["object"];
      journal.push_back(path.substr(path.rfind('/') + 1) + " trigger " + fields["trigger"].get<std::string>());
    } else if (kindName == "activated" || kindName == "deactivated") {
      const std::string path = fields["object"];
      journal.push_back(path.substr(path.rfind('/') + 1) + (kindName == "activated" ? " shown" : " hidden"));
    } else if (kindName == "click") {
      const std::string note = fields["note"];
      journal.push_back(fields["object"].get<std::string>() + " click" + (note.empty() ? "" : " " + note));
    }
  });
}

GameObject& MenuWorld::object(std::string_view path) const {
  GameObject* found = world->findPath(path);
  if (!found) throw std::runtime_error("no object " + std::string(path));
  return *found;
}

std::vector<std::string> MenuWorld::take() {
  std::vector<std::string> taken;
  taken.swap(journal);
  return taken;
}

}  // namespace tf
