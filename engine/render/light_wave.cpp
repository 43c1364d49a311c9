/*
 * Restarts the water's wave at the object's position whenever the particle system beside it goes
 * from not emitting to emitting.
 */
#include "engine/render/light_wave.h"

#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"

namespace tf {

void LightWave::afterEveryFrame() {
  const bool emitting = object().require<ParticleSystem>().isEmitting();
  // Only the start of an emission counts, so a long one leaves waveStart alone. The world holds a
  // single wave: a new start replaces one still running.
  if (emitting && !wasEmitting_) {
    WaterSettings& water = RenderSettings::of(world()).water;
    water.waveOrigin = object().transform().position();
    water.waveStart = world().time().clock;
  }
  wasEmitting_ = emitting;
}

void describeLightWave(Registry& types) { types.type<LightWave>("LightWave"); }

}  // namespace tf
