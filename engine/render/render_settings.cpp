/*
 * Looks up the world's settings system and throws SceneError when there is none, so callers get a
 * reference.
 */
#include "engine/render/render_settings.h"

#include "engine/core/world.h"

namespace tf {

RenderSettings& RenderSettings::of(World& world) {
  if (auto* settings = world.system<RenderSettings>()) return *settings;
  throw SceneError("the world has no render settings");
}

}  // namespace tf
