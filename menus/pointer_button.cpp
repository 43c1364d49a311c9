/*
 * Drives a button's look from pointer calls and fires its action on release. Each event method
 * gives show two alternatives: an animator trigger named by the Button, and a pointer event sent
 * to the Button itself. AnimatorButton, filled in before the first frame, decides which one is
 * used.
 */
#include "menus/pointer_button.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace tf {

void UiButton::beforeFirstFrame() {
  if (!m_Button) {
    m_Button = object().get<Button>();
    m_Button.setField("m_Button");
  }
  // Unlike the button above, an animator found on this object replaces a configured one; if none
  // is found, the configured one stays.
  if (Animator* animator = object().get<Animator>()) AnimatorButton = animator;
}

template <class PointerEvent>
void UiButton::show(std::string Button::*trigger, PointerEvent pointerEvent) {
  // Required even with an animator, since the trigger names are read from the Button.
  Button& button = m_Button.require();
  if (Animator* animator = AnimatorButton.get())
    animator->setTrigger(button.*trigger);
  else
    pointerEvent(button);
}

void UiButton::EventButtonSelect() {
  show(&Button::highlightedTrigger, [](Button& b) { b.pointerEnter(); });
}

void UiButton::EventButtonNormal() {
  show(&Button::normalTrigger, [](Button& b) { b.pointerExit(); });
}

void UiButton::EventButtonPress() {
  show(&Button::pressedTrigger, [](Button& b) { b.pointerDown(PointerButton::Left); });
}

void UiButton::EventButtonUnPress() {
  // The look is reset first, then the action runs. A pointer leaving the button makes only this
  // first call, so leaving does not click.
  EventButtonUnPressNotActive();
  Activate.invoke();
}

void UiButton::EventButtonUnPressNotActive() {
  show(&Button::normalTrigger, [](Button& b) { b.pointerUp(PointerButton::Left); });
}

void describePointerButton(Registry& types) {
  types.type<UiButton>("UiButton")
      .TF_FIELD(Activate)
      .TF_FIELD(m_Button)
      .TF_FIELD(AnimatorButton)
      .TF_OP(EventButtonSelect)
      .TF_OP(EventButtonNormal)
      .TF_OP(EventButtonPress)
      .TF_OP(EventButtonUnPress)
      .TF_OP(EventButtonUnPressNotActive);
}

}  // namespace tf
