#pragma once
// The sound of a desktop run: a sound card through OpenAL Soft.
#include <memory>

#include "engine/audio/audio_backend.h"

namespace tf {

class Log;

// Opens OpenAL Soft's default device (or the one named). Where no device opens, as on a machine
// without a sound card, it writes one log line and returns a silent backend: the game plays on.
std::unique_ptr<AudioBackend> makeOpenAlDeviceBackend(Log& log, const char* deviceName = nullptr);

}  // namespace tf
