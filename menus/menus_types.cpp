/*
 * Passes the shared registry to nine describe functions, one for each component header included
 * here. A new menu component needs both its include and its call, since scene data cannot name a
 * type that was not described; it goes after any type its fields refer to.
 */
#include "menus/menus_types.h"

#include "engine/core/type_registry.h"
#include "menus/foveation.h"
#include "menus/frame_rate_limiter.h"
#include "menus/headset_presence.h"
#include "menus/keys_text.h"
#include "menus/laser_pointer.h"
#include "menus/pause_panel.h"
#include "menus/pointer_button.h"
#include "menus/scene_flow.h"
#include "menus/settings_panel.h"

namespace tf {

void registerMenusTypes() {
  // Buttons first: the pointer's reference field is named after their type.
  describePointerButton(registry());
  describeLaserPointer(registry());
  describePausePanel(registry());
  describeSceneFlow(registry());
  describeHeadsetPresence(registry());
  describeSettingsPanel(registry());
  describeKeysText(registry());
  describeFoveation(registry());
  describeFrameRateLimiter(registry());
}

}  // namespace tf
