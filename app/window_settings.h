#pragma once
// The player's settings in force in the window: the controls' sensitivity, inverted look and
// bindings, the fullscreen window, its smooth edges and the sound's volumes follow the world's Settings whenever they
// change (on the settings panel, say). F11 and Alt+Enter are a change of the settings, so the
// window comes back as it was left at the next start.
#include <cstdint>

#include "engine/core/system.h"

namespace tf {

class AudioBackend;
class DesktopControls;
class GameWindow;
struct PlayerSettings;
struct SoundVolumes;

// Step 1, after the input: added after installHeadlessSystems.
class WindowSettings : public System {
 public:
  // `window` and `audio` must outlive the world's frames.
  WindowSettings(GameWindow& window, AudioBackend& audio) : window_(window), audio_(audio) {}

  void platformEvents(World& world) override;

 private:
  GameWindow& window_;
  AudioBackend& audio_;
  uint64_t applied_ = ~uint64_t{0};  // the settings' revision in force; none at first
};

SoundVolumes soundVolumes(const PlayerSettings& settings);

}  // namespace tf
