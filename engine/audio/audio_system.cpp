/*
 * Keeps two lists of plain pointers: the attached sources, which the backend is given each frame,
 * and those whose own clip is running or paused, which alone are advanced. A source joins the
 * second list through wake() and leaves it when present() finds it ended or when it is detached.
 * Removal moves the last entry into the gap, so neither list keeps its order.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_reverb_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/headless_audio.h"
#include "engine/core/world.h"

namespace tf {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  sources_.reserve(256);
  playing_.reserve(256);
}

void AudioSystem::attach(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::detach(AudioSource& source) {
  if (auto it = std::find(playing_.begin(), playing_.end(), &source); it != playing_.end()) {
    *it = playing_.back();
    playing_.pop_back();
  }
  source.ticking_ = false;
  auto it = std::find(sources_.begin(), sources_.end(), &source);
  if (it == sources_.end()) return;
  *it = sources_.back();
  sources_.pop_back();
}

void AudioSystem::wake(AudioSource& source) {
  // The flag mirrors membership of playing_; a second entry would advance the clip twice in a
  // frame.
  if (source.ticking_) return;
  source.ticking_ = true;
  playing_.push_back(&source);
}

void AudioSystem::present(World& world) {
  const float realDelta = world.time().realDelta;
  for (size_t i = 0; i < playing_.size();) {
    AudioSource* source = playing_[i];
    source->advance(realDelta);
    if (source->playing_) {
      ++i;
      continue;
    }
    source->ticking_ = false;  // ended or stopped: off the list until it plays again
    // The index stays put, because the entry moved in here has not been advanced yet.
    playing_[i] = playing_.back();
    playing_.pop_back();
  }

  // Without a main camera the listener stays at the origin, unrotated and without reverb.
  AudioListener listener;
  if (GameObject* camera = world.mainCamera()) {
    listener.position = camera->transform().position();
    listener.rotation = camera->transform().rotation();
    if (auto* reverb = camera->get<AudioReverbFilter>(); reverb && reverb->isActiveAndEnabled())
      listener.reverbRoomLevel = reverb->roomLevel;
  }
  backend_->present(listener, sources_);
}

HeadlessAudio& useHeadlessAudio(World& world, bool keepRecords) {
  auto backend = std::make_unique<HeadlessAudio>(keepRecords);
  // Taken before the pointer is moved away; the system then owns the recorder, so the reference
  // lasts only as long as the system.
  HeadlessAudio& recorder = *backend;
  world.addSystem(std::make_unique<AudioSystem>(std::move(backend)));
  return recorder;
}

}  // namespace tf
