#include "engine/ui/ui_types.h"

#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/place_in_view.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"

namespace tf {

void registerUiTypes() {
  registry().type<Text>("Text").field("text", &Text::text);
  registry().type<Image>("Image").field("type", &Image::type).field("fillAmount", &Image::fillAmount);
  registry()
      .type<Button>("Button")
      .field("normalTrigger", &Button::normalTrigger)
      .field("highlightedTrigger", &Button::highlightedTrigger)
      .field("pressedTrigger", &Button::pressedTrigger);
  registry().type<PlaceInView>("PlaceInView").field("distance", &PlaceInView::distance);
  registry().type<Text3D>("Text3D").field("text", &Text3D::text).field("color", &Text3D::color);
}

}  // namespace tf
