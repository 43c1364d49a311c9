/*
 * Asks the world's online service who is logged in and logs the answer. The service is initialized
 * before the request goes out, and the result comes back through OnGetUser.
 */
#include "scores/user_id.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/online/online_service.h"
#include "engine/online/store_app_id.h"

namespace tf {

void ID::beforeFirstFrame() {
  // A world may lack the service; then one warning is logged and no request is sent.
  OnlineService* online = world().system<OnlineService>();
  if (!online) {
    world().log().warning("ID: no online service in this world; the user id is not known");
    return;
  }
  online->initialize(storeAppId());
  online->requestLoggedInUser(*this, &ID::OnGetUser);
}

void ID::OnGetUser(const UserResult& result) {
  if (result.isError()) {
    if (result.reported) return;  // the service has said why already
    world().log().warning("ID: the logged-in user is not known (" + *result.error + ")");
    return;
  }
  world().log().info("My id is " + std::to_string(result.user.id));
}

void describeUserId(Registry& types) { types.type<ID>("ID"); }

}  // namespace tf
