// tidefire-sound.so: the player's sound card and the written mix, through OpenAL Soft.
#include <ostream>

#include "app/backend_modules.h"
#include "app/setup.h"
#include "engine/audio/headless_audio.h"
#include "engine/audio_openal/openal_device.h"
#include "engine/audio_openal/openal_loopback.h"
#include "engine/audio_openal/quiet_sound_libraries.h"
#include "engine/audio_openal/sound_file_writer.h"

namespace tf {

namespace {

constexpr int kMixRate = 48000;  // frames per second of a written mix

std::unique_ptr<AudioBackend> openPlayersSound(World& world, bool verbose, std::ostream& messages) {
  if (!verbose) quietSoundLibraries();
  std::unique_ptr<AudioBackend> sound = makeOpenAlDeviceBackend(world.log());
  if (dynamic_cast<HeadlessAudio*>(sound.get())) messages << "tidefire: no sound device; playing in silence\n";
  return sound;
}

// The mix goes from the loopback device into the file until the end of the run, so the file
// outlives the world's audio.
class WrittenMix : public MixFile {
 public:
  WrittenMix(World& world, const std::string& path, bool verbose, Backends& backends) {
    if (!verbose) quietSoundLibraries();
    error_ = file_.open(path, kMixRate, OpenAlLoopback::kChannels);
    if (error_.empty())
      backends.audio = makeOpenAlLoopbackBackend(
          world, {.sampleRate = kMixRate, .mix = [this](std::span<const float> block) { file_.write(block); }});
    if (!backends.audio && error_.empty()) error_ = "the loopback device is not available";
  }

  std::string finish() override { return error_.empty() ? file_.finish() : error_; }

 private:
  SoundFileWriter file_;
  std::string error_;  // why the mix is not being written
};

std::unique_ptr<MixFile> openMixFile(World& world, const std::string& path, bool verbose, Backends& backends) {
  return std::make_unique<WrittenMix>(world, path, verbose, backends);
}

constexpr SoundModule kSound{.openPlayersSound = openPlayersSound, .openMixFile = openMixFile};

}  // namespace

}  // namespace tf

const tf::SoundModule* tidefire_sound_module() { return &tf::kSound; }
