#pragma once
// The streak reward, seen: beside a ParticleSystem, it sends the water's wave of light
// (render_settings.h) out from its object whenever that system starts emitting, as the game's
// rules start the reward's bursts.
#include "engine/core/component.h"

namespace tf {

class Registry;

class LightWave : public Component {
 public:
  void afterEveryFrame() override;

 private:
  bool wasEmitting_ = false;
};

// Registers LightWave for scene data: names, configured fields, operations.
void describeLightWave(Registry& types);

}  // namespace tf
