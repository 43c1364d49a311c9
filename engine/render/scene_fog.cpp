/*
 * Overwrites the world's fog once, at creation; later changes to the fields stay in the component.
 */
#include "engine/render/scene_fog.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"

namespace tf {

// Filled by position: keep this order.
void SceneFog::onCreate() { RenderSettings::of(world()).fog = {fog, color, density}; }

void describeSceneFog(Registry& types) {
  types.type<SceneFog>("SceneFog").TF_FIELD(fog).TF_FIELD(color).TF_FIELD(density);
}

}  // namespace tf
