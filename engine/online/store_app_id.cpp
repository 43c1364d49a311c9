/*
 * Returns the build-time macro as it stands, so a new identifier takes a rebuild.
 */
#include "engine/online/store_app_id.h"

namespace tf {

const char* storeAppId() { return TIDEFIRE_STORE_APP_ID; }

}  // namespace tf
