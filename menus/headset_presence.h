#pragma once
// Freezes the game and its sound while the headset is off the player's head or the application
// has lost the headset's focus, and lets both run again when it is back, whoever set the time
// scale before (the pause panel, the frozen game-over, a pending scene change).
//
//   mounted, focus acquired  -> HandleHMDMounted:   time scale 1, unpause `audio`, log "Mount"
//   unmounted, focus lost    -> HandleHMDUnmounted: pause `audio`, log "Unmount", time scale 0
//
// The handlers are subscribed once, before the first frame, and unsubscribed on removal.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace tf {

class Registry;

class HMDCheckMount : public Component {
 public:
  Ref<AudioSource> audio;  // scene data

  void HandleHMDMounted();
  void HandleHMDUnmounted();

  void beforeFirstFrame() override;
  void onDisabled() override;
};

// Registers HMDCheckMount for scene data: names, configured fields, operations.
void describeHeadsetPresence(Registry& types);

}  // namespace tf
