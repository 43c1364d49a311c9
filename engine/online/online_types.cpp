/*
 * Registers two watch values that look up the world's OnlineService at each reading, so a world
 * without the service gives false and 0.
 */
#include "engine/online/online_types.h"

#include "engine/core/runner_hooks.h"
#include "engine/core/world.h"
#include "engine/online/online_service.h"

namespace tf {

void registerOnlineTypes() {
  registerWatchGlobal("online.ready", [](World& world) {
    const OnlineService* service = world.system<OnlineService>();
    return Json(service && service->ready());
  });
  registerWatchGlobal("online.pending", [](World& world) {
    const OnlineService* service = world.system<OnlineService>();
    return Json(service ? service->pending() : 0);
  });
}

}  // namespace tf
