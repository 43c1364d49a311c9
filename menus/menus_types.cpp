#include "menus/menus_types.h"

#include "engine/core/type_registry.h"
#include "menus/frame_rate_limiter.h"
#include "menus/scene_flow.h"

namespace tf {

void registerMenusTypes() {
  registry()
      .type<Sceneman>("Sceneman")
      .op("start", &Sceneman::start)
      .op("Restart", &Sceneman::Restart)
      .op("ClickExitMenuButton", &Sceneman::ClickExitMenuButton)
      .op("ClickExitButton", &Sceneman::ClickExitButton);
  registry().type<SceneLoad>("SceneLoad").op("LoadScene", &SceneLoad::LoadScene);
  registry().type<Dont_destroy>("Dont_destroy");
  registry().type<FrameRateLimiter>("FrameRateLimiter");
}

}  // namespace tf
