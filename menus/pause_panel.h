#pragma once
// The pause and game-over panel. A new press of the start or the back button (after a frame in
// which neither was held) toggles the pause: pausing pauses `audio`, shows the panel and both
// laser pointers and sets the time scale to 0; resuming undoes it in reverse and sets 1. Holding
// a button, or pressing the other one while it is held, toggles nothing more.
//
// The game-over hand-off shows the panel itself and sets GmOver, from which moment the pause
// buttons are ignored until the scene is left.
//
// Log lines: a pause writes "1" then "tru", a resume "tru" then "0".
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace tf {

class Registry;

class PauseBack : public Component {
 public:
  std::vector<Ref<GameObject>> las;  // entries 0 and 1, the laser pointers, go with the panel (scene data)
  Ref<GameObject> Pause;             // the panel (scene data)
  bool enab = false;                 // the pause is in force: whether the panel is up after a toggle
  bool push = false;                 // a pause button was held at the end of the last frame
  bool GmOver = false;               // the match is over; set by the game-over hand-off, never cleared
  Ref<AudioSource> audio;            // paused while the pause is in force (scene data)

  void everyFrame() override;

 private:
  void toggle();
};

// Registers PauseBack for scene data: names, configured fields, operations.
void describePausePanel(Registry& types);

}  // namespace tf
