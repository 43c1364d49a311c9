/*
 * Two flags, pointer inside and left button held, are the whole state; look() works the look out
 * of them on each call, so no stored look can fall out of step. Every handler ignores an inactive
 * or disabled button, sets its flag, then calls changed() to report the result.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

void Button::pointerEnter() {
  if (!isActiveAndEnabled()) return;
  pointerInside_ = true;
  changed("enter");
}

void Button::pointerExit() {
  if (!isActiveAndEnabled()) return;
  pointerInside_ = false;
  changed("exit");
}

void Button::pointerDown(PointerButton button) {
  if (!isActiveAndEnabled() || button != PointerButton::Left) return;
  pointerDown_ = true;
  changed("down");
}

void Button::pointerUp(PointerButton button) {
  if (!isActiveAndEnabled() || button != PointerButton::Left) return;
  pointerDown_ = false;
  changed("up");
}

ButtonLook Button::look() const {
  // Leaving does not clear the held flag: press and slide off gives Normal, slide back before
  // release gives Pressed again.
  if (pointerInside_ && pointerDown_) return ButtonLook::Pressed;
  if (pointerInside_) return ButtonLook::Highlighted;
  return ButtonLook::Normal;
}

const std::string& Button::lookTrigger() const {
  switch (look()) {
    case ButtonLook::Pressed: return pressedTrigger;
    case ButtonLook::Highlighted: return highlightedTrigger;
    case ButtonLook::Normal: break;
  }
  return normalTrigger;
}

void Button::onDisabled() {
  pointerInside_ = false;
  pointerDown_ = false;
}

void Button::changed(const char* event) {
  const Events& events = world().events();
  // Leaves before the object path and fields are built when events are off.
  if (!events.on()) return;
  events.emit(
      world().time().frame, "pointer-event",
      {{"object", object().path()}, {"pointer", event}, {"look", enumName(look())}, {"trigger", lookTrigger()}});
}

void describeButton(Registry& types) {
  types.type<Button>("Button").TF_FIELD(normalTrigger).TF_FIELD(highlightedTrigger).TF_FIELD(pressedTrigger);
}

}  // namespace tf
