#pragma once
// The application's identifier on the headset's store, fixed when the game is built
// (CMake cache value TIDEFIRE_STORE_APP_ID).
namespace tf {

const char* storeAppId();

}  // namespace tf
