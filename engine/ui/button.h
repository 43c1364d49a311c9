#pragma once
// A standard UI button. Pointer events change how it looks: normal, highlighted while a pointer
// rests on it, pressed while the left pointer button is held down on it. Each look has the name
// of the animation trigger that an animation controller on the button would be given for it.
//
// The button has no click action of its own: a pointer event never runs anything beyond the
// change of look. Whatever drives the button (the laser pointer's button component) decides
// what a click does.
//
// Like every UI event, a pointer event reaches only an active and enabled button; disabling the
// button forgets the pointer (it looks normal again).
#include <string>

#include "engine/core/component.h"
#include "engine/core/enum_field.h"

namespace tf {

class Registry;

enum class PointerButton { Left, Right, Middle };
template <>
struct EnumNames<PointerButton> {
  static constexpr const char* names[] = {"left", "right", "middle"};
};

enum class ButtonLook { Normal, Highlighted, Pressed };
template <>
struct EnumNames<ButtonLook> {
  static constexpr const char* names[] = {"normal", "highlighted", "pressed"};
};

class Button : public Component {
 public:
  // Animation-trigger names of the three looks.
  std::string normalTrigger = "Normal";
  std::string highlightedTrigger = "Highlighted";
  std::string pressedTrigger = "Pressed";

  void pointerEnter();
  void pointerExit();
  // Only the left pointer button presses and releases; the others are ignored.
  void pointerDown(PointerButton button);
  void pointerUp(PointerButton button);

  ButtonLook look() const;
  const std::string& lookTrigger() const;  // the animation-trigger name of the current look

  void onDisabled() override;

 private:
  void changed(const char* event);  // tells watchers which event arrived and the look it left

  bool pointerInside_ = false;
  bool pointerDown_ = false;
};

// Registers Button for scene data: names, configured fields, operations.
void describeButton(Registry& types);

}  // namespace tf
