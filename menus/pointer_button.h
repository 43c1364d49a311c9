#pragma once
// A panel button that the laser pointer highlights, presses and clicks. Its look goes through the
// animation controller of its object when it has one (the button's trigger names), else through
// pointer events to the standard button. A click runs `Activate` and nothing else: the standard
// button never receives a click.
//
//   operation                    with an animation controller   without one
//   EventButtonSelect            highlighted trigger            pointer enter
//   EventButtonNormal            normal trigger                 pointer exit
//   EventButtonPress             pressed trigger                pointer down
//   EventButtonUnPress           normal trigger                 pointer up, then Activate runs
//   EventButtonUnPressNotActive  normal trigger                 pointer up
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/data/event_hook.h"
#include "engine/ui/button.h"

namespace tf {

class Registry;

class UiButton : public Component {
 public:
  EventHook Activate;            // the actions of a click, in order (scene data)
  Ref<Button> m_Button;          // its trigger names are read at every call; this object's when unset
  Ref<Animator> AnimatorButton;  // this object's animation controller, if it has one

  void beforeFirstFrame() override;

  void EventButtonSelect();
  void EventButtonNormal();
  void EventButtonPress();
  void EventButtonUnPress();  // the click
  void EventButtonUnPressNotActive();

 private:
  // Sets the trigger named by `trigger` on the animation controller, or without one sends
  // `pointerEvent` to the standard button.
  template <class PointerEvent>
  void show(std::string Button::*trigger, PointerEvent pointerEvent);
};

// Registers UiButton for scene data: names, configured fields, operations.
void describePointerButton(Registry& types);

}  // namespace tf
