/*
 * Turns button presses into a pause that stops time, silences one audio source and shows the panel
 * with its pointers. everyFrame finds the frame in which holding begins and calls toggle, which
 * picks its branch by enab.
 */
#include "menus/pause_panel.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_state.h"

namespace tf {

void PauseBack::everyFrame() {
  if (GmOver) return;
  const InputState& input = InputState::of(world());
  const bool held = input.held(ControllerButton::Start) || input.held(ControllerButton::Back);
  if (!push && held) toggle();
  push = held;
}

void PauseBack::toggle() {
  // enab is only written at the end, so exactly one of the two branches runs.
  if (!enab) {
    audio->pause();
    world().log().info("1");
    Pause->setActive(true);
    at(las, 0, "las")->setActive(true);
    at(las, 1, "las")->setActive(true);
    // Frames go on at time scale 0, so everyFrame still sees the press that resumes.
    world().time().scale = 0;
  }
  world().log().info("tru");
  if (enab) {
    audio->unpause();
    world().log().info("0");
    Pause->setActive(false);
    at(las, 0, "las")->setActive(false);
    at(las, 1, "las")->setActive(false);
    world().time().scale = 1;
  }
  // Read back from the panel rather than flipped, so enab is true only if the panel and its
  // ancestors are active.
  enab = Pause->activeInHierarchy();
}

void describePausePanel(Registry& types) {
  types.type<PauseBack>("PauseBack")
      .TF_FIELD(las)
      .TF_FIELD(Pause)
      .TF_FIELD(enab)
      .TF_FIELD(push)
      .TF_FIELD(GmOver)
      .TF_FIELD(audio);
}

}  // namespace tf
