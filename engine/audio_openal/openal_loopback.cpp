/*
 * Renders the mix into memory at the pace of real time. The constructor opens a loopback device
 * and hands it to the base class; then each present() lets the base place its voices, turns the
 * frame's real time into a count of sample frames and renders them in blocks to the options'
 * callback.
 */
#include "engine/audio_openal/openal_loopback.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "engine/core/world.h"

namespace tf {

namespace {

ALCdevice* openLoopbackDevice(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
    throw std::runtime_error("OpenAL cannot render into memory (no ALC_SOFT_loopback)");
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) throw std::runtime_error("OpenAL could not open its loopback device");
  if (!alcIsRenderFormatSupportedSOFT(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    // The backend does not own the device yet, so this path closes it itself.
    alcCloseDevice(device);
    throw std::runtime_error("OpenAL cannot render stereo floats at " + std::to_string(sampleRate) + " Hz");
  }
  return device;
}

std::array<ALCint, 13> loopbackAttributes(int sampleRate) {
  return {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate,
          ALC_HRTF_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 1,
          // as on a sound card: loud moments are held below full scale rather than clipped
          ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
}

}  // namespace

// The base is built before the members, so sampleRate is read before options is moved from. The
// temporary attribute array lives until the base constructor returns.
OpenAlLoopback::OpenAlLoopback(const Time& time, Log& log, LoopbackOptions options)
    : OpenAlAudio(openLoopbackDevice(options.sampleRate), loopbackAttributes(options.sampleRate).data(), log),
      time_(time),
      options_(std::move(options)),
      block_(static_cast<size_t>(kBlockFrames * kChannels)) {}

void OpenAlLoopback::present(const AudioListener& listener, const std::vector<AudioSource*>& sources) {
  OpenAlAudio::present(listener, sources);
  due_ += static_cast<double>(time_.realDelta) * options_.sampleRate;
  // Only whole frames can be rendered; the fraction waits in due_, so rounding does not add up to
  // drift. At 48000 Hz, 1/90 s is about 533.33 frames: 533 now, 0.33 carried over.
  auto frames = static_cast<int64_t>(due_);
  due_ -= static_cast<double>(frames);
  while (frames > 0) {
    const int count = static_cast<int>(std::min<int64_t>(frames, kBlockFrames));
    // Rendered even without a callback, as rendering is what moves the voices forward. 2400 frames
    // go out as 1024, 1024 and 352.
    alcRenderSamplesSOFT(device(), block_.data(), count);
    if (options_.mix) options_.mix(std::span<const float>(block_.data(), static_cast<size_t>(count * kChannels)));
    frames -= count;
  }
}

std::unique_ptr<OpenAlLoopback> makeOpenAlLoopbackBackend(World& world, LoopbackOptions options) {
  try {
    return std::make_unique<OpenAlLoopback>(world.time(), world.log(), std::move(options));
  } catch (const std::runtime_error& e) {
    world.log().warning(std::string("sound: ") + e.what() + "; the run has no mix");
    return nullptr;
  }
}

}  // namespace tf
