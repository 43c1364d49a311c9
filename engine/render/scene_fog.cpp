#include "engine/render/scene_fog.h"

#include "engine/core/world.h"
#include "engine/render/render_settings.h"

namespace tf {

void SceneFog::onCreate() { RenderSettings::of(world()).fog = {fog, color, density}; }

}  // namespace tf
