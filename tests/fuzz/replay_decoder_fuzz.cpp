// The replay decoder takes any bytes a player or a server sends it: it reads a sound replay or
// refuses with ReplayError, never crashes, never reads past the end, never allocates without bound.
#include <cstdint>
#include <string_view>

#include "engine/replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const tf::Replay replay = tf::decodeReplay(std::string_view(reinterpret_cast<const char*>(data), size));
    // What reads must write back and read again the same.
    const tf::Replay again = tf::decodeReplay(tf::encodeReplay(replay));
    if (again.frames.size() != replay.frames.size() || again.score != replay.score || again.seed != replay.seed)
      __builtin_trap();
  } catch (const tf::ReplayError&) {}
  return 0;
}
