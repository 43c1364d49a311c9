#include "engine/audio_openal/openal_device.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <stdexcept>
#include <string>

#include "engine/audio/headless_audio.h"
#include "engine/audio_openal/openal_audio.h"
#include "engine/core/log.h"

namespace tf {

std::unique_ptr<AudioBackend> makeOpenAlDeviceBackend(Log& log, const char* deviceName) {
  const std::string name = deviceName ? std::string("\"") + deviceName + "\"" : "the default sound device";
  std::string reason = "it does not open";
  // OpenAL Soft does not fall back to a silent device by itself: without this the game would stop.
  if (ALCdevice* device = alcOpenDevice(deviceName)) {
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
    try {
      return std::make_unique<OpenAlAudio>(device, attributes, log);
    } catch (const std::runtime_error& e) {
      reason = e.what();
    }
  }
  log.warning("sound: no sound from " + name + " (" + reason + "); the game plays on in silence");
  return std::make_unique<HeadlessAudio>(/*keepRecords=*/false);
}

}  // namespace tf
