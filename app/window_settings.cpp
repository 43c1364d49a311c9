/*
 * Applies the player's settings to the window and the sound whenever their revision changes, and
 * turns the window's fullscreen switch into a settings change.
 */
#include "app/window_settings.h"

#include "engine/audio/audio_backend.h"
#include "engine/render_gl/game_window.h"
#include "engine/settings/settings.h"

namespace tf {

SoundVolumes soundVolumes(const PlayerSettings& s) { return {s.masterVolume, s.effectsVolume, s.musicVolume}; }

void WindowSettings::platformEvents(World& world) {
  Settings& settings = Settings::of(world);
  // Goes through the settings rather than straight to the window, so the stored choice and the
  // window agree.
  if (window_.controls().takeFullscreenSwitch()) {
    PlayerSettings next = settings.current();
    next.fullscreen = !window_.fullscreen();
    settings.change(next);
  }
  if (settings.revision() == applied_) return;
  applied_ = settings.revision();
  const PlayerSettings& now = settings.current();
  window_.controls().setSettings(now);
  window_.setFullscreen(now.fullscreen);
  window_.setAntialiasing(now.antialiasing);
  audio_.setVolumes(soundVolumes(now));
}

}  // namespace tf
