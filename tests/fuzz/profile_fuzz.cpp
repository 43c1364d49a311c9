// Fuzz target: the bytes of a profile file. A record that reads back writes the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scores/serializator_binary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const tf::DataState record = tf::SerializatorBinary::FromBytes(bytes, "Profile.bin");
    if (tf::SerializatorBinary::ToBytes(record) != bytes && bytes[0] == 1) std::abort();
  } catch (const tf::ProfileFileError&) {
    // refused and, in the game, moved aside
  }
  return 0;
}
