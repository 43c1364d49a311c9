#pragma once
// Reverb on what the listener hears, when it sits on the listener's object (the main camera).
// Only the room level is the game's to set; the other reverb settings are the sound backend's.
#include "engine/core/component.h"

namespace tf {

class Registry;

class AudioReverbFilter : public Component {
 public:
  // mB, -10000 (no reverb) .. 0 (full). A new filter starts dry: the game raises the level for a
  // moment at each kill and puts it back to -10000.
  float roomLevel = -10000;
};

// Registers AudioReverbFilter for scene data: names, configured fields, operations.
void describeAudioReverbFilter(Registry& types);

}  // namespace tf
