// tidefire-online.so: the score server's backend, over HTTP and TLS.
#include "app/backend_modules.h"
#include "engine/online/board_online_backend.h"

namespace tf {

namespace {

std::unique_ptr<OnlineBackend> makeBoardBackend(BoardOnlineSettings settings) {
  return std::make_unique<BoardOnlineBackend>(std::move(settings));
}

constexpr OnlineModule kOnline{.makeBoardBackend = makeBoardBackend};

}  // namespace

}  // namespace tf

const tf::OnlineModule* tidefire_online_module() { return &tf::kOnline; }
