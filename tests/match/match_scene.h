#pragma once
// A small game scene around the match controller: the camera object "CenterEyeAnchor" under
// "Player" (main camera, audio source, controller), the heads-up labels and images, the alert and
// fade panel, a particle system with a child system, and five supports of which 2, 3 and 4 carry
// the streak burst. The controller's fields can be overridden per test.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/headless_audio.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "match/in_zone_spawn.h"

namespace tf::testing {

struct MatchScene {
  std::unique_ptr<World> world;
  HeadlessAudio* audio = nullptr;
  RenderSettings* render = nullptr;
  InZoneSpawn* controller = nullptr;
  std::vector<std::string> restarts;  // "frame:state" of every animator restart

  explicit MatchScene(const Json& controllerFields = Json::object(), uint64_t seed = 1);

  GameObject& at(const std::string& path) const;
  const std::string& label(const std::string& path) const;  // the Text on that object
  float energyBar() const;
  bool emitting(const std::string& path) const;  // its particle system
  // One kill report as a destroyed target sends it: through "CenterEyeAnchor" and the main camera.
  void kill(float points) const;
  // One-shots played on the controller's audio source, by clip name, in order.
  std::vector<std::string> oneShots() const;
};

}  // namespace tf::testing
