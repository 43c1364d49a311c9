#pragma once
// The sound of a world: hands the sources' requests to the backend, lets real time pass for the
// sources' own clips and, in step 9, gives the backend the listener (the main camera) and the
// sources. Without an AudioSystem in the world, sources keep their state but time stands still
// for them and nothing is heard.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/system.h"

namespace tf {

class World;
class HeadlessAudio;

class AudioSystem : public System {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);

  AudioBackend& backend() { return *backend_; }
  void present(World& world) override;

  // Sources are on the list while they are active and enabled.
  void attach(AudioSource& source);
  void detach(AudioSource& source);
  // A source that starts its own clip: time passes for it until the clip ends or stops. Sources
  // that play nothing cost nothing per frame.
  void wake(AudioSource& source);

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioSource*> playing_;  // attached sources whose own clip plays (or is paused)
};

// Adds an AudioSystem with a headless backend to `world` (before its scene is built: sources sign
// on as they become active); returns the backend for reading.
HeadlessAudio& useHeadlessAudio(World& world, bool keepRecords = true);

}  // namespace tf
