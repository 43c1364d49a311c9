/*
 * Runs the describe function of each UI component on the registry, after which scene data can use
 * these component types.
 */
#include "engine/ui/ui_types.h"

#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/place_in_view.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"

namespace tf {

void registerUiTypes() {
  describeText(registry());
  describeImage(registry());
  describeButton(registry());
  describePlaceInView(registry());
  describeText3D(registry());
}

}  // namespace tf
