/*
 * Holds the fixed table that ties the game's actions to buttons, triggers, poses and motors on
 * seven kinds of controller, as OpenXR path strings. OpenXrSession::makeActions walks it each time
 * a session opens, turns the strings into paths and suggests them profile by profile. Every
 * profile gives both hands a trigger and an aim pose; the other actions appear only where the
 * table names an input for them.
 */
#include "engine/xr_openxr/openxr_bindings.h"

namespace tf {

// Hands out the same table on every call: it is built on the first one and lives until the program
// ends, so a caller may keep the reference.
const std::vector<ProfileBindings>& suggestedBindings() {
  using enum GameAction;
  // An action may be listed twice, once per hand, and then either path can drive it. IndexTrigger
  // is read as a float, so where a profile has only a click the runtime converts it: released
  // reads 0, pressed reads 1, with nothing between. The paths must be ones OpenXR defines for that
  // profile, because one the runtime refuses costs the profile its whole list.
  static const std::vector<ProfileBindings> table{
      {"/interaction_profiles/khr/simple_controller",
       {{IndexTrigger, "/user/hand/left/input/select/click"}, {IndexTrigger, "/user/hand/right/input/select/click"},
        {Aim, "/user/hand/left/input/aim/pose"}, {Aim, "/user/hand/right/input/aim/pose"},
        {Haptic, "/user/hand/left/output/haptic"}, {Haptic, "/user/hand/right/output/haptic"},
        {Start, "/user/hand/left/input/menu/click"}, {Back, "/user/hand/right/input/menu/click"}}},
      {"/interaction_profiles/google/daydream_controller",  // one select button and no haptics
       {{IndexTrigger, "/user/hand/left/input/select/click"}, {IndexTrigger, "/user/hand/right/input/select/click"},
        {Aim, "/user/hand/left/input/aim/pose"}, {Aim, "/user/hand/right/input/aim/pose"}}},
      {"/interaction_profiles/htc/vive_controller",
       {{IndexTrigger, "/user/hand/left/input/trigger/value"}, {IndexTrigger, "/user/hand/right/input/trigger/value"},
        {Aim, "/user/hand/left/input/aim/pose"}, {Aim, "/user/hand/right/input/aim/pose"},
        {Haptic, "/user/hand/left/output/haptic"}, {Haptic, "/user/hand/right/output/haptic"},
        {Start, "/user/hand/left/input/menu/click"}, {Back, "/user/hand/right/input/menu/click"},
        {KeyA, "/user/hand/right/input/trackpad/click"}}},
      {"/interaction_profiles/microsoft/motion_controller",
       {{IndexTrigger, "/user/hand/left/input/trigger/value"}, {IndexTrigger, "/user/hand/right/input/trigger/value"},
        {Aim, "/user/hand/left/input/aim/pose"}, {Aim, "/user/hand/right/input/aim/pose"},
        {Haptic, "/user/hand/left/output/haptic"}, {Haptic, "/user/hand/right/output/haptic"},
        {Start, "/user/hand/left/input/menu/click"}, {Back, "/user/hand/right/input/menu/click"},
        {KeyA, "/user/hand/right/input/trackpad/click"}}},
      {"/interaction_profiles/oculus/go_controller",
       {{IndexTrigger, "/user/hand/left/input/trigger/click"}, {IndexTrigger, "/user/hand/right/input/trigger/click"},
        {Aim, "/user/hand/left/input/aim/pose"}, {Aim, "/user/hand/right/input/aim/pose"},
        {Back, "/user/hand/left/input/back/click"}, {Back, "/user/hand/right/input/back/click"}}},
      {"/interaction_profiles/oculus/touch_controller",
       {{IndexTrigger, "/user/hand/left/input/trigger/value"}, {IndexTrigger, "/user/hand/right/input/trigger/value"},
        {Aim, "/user/hand/left/input/aim/pose"}, {Aim, "/user/hand/right/input/aim/pose"},
        {Haptic, "/user/hand/left/output/haptic"}, {Haptic, "/user/hand/right/output/haptic"},
        {Start, "/user/hand/left/input/menu/click"}, {Back, "/user/hand/right/input/b/click"},
        {KeyA, "/user/hand/right/input/a/click"}}},
      {"/interaction_profiles/valve/index_controller",
       {{IndexTrigger, "/user/hand/left/input/trigger/value"}, {IndexTrigger, "/user/hand/right/input/trigger/value"},
        {Aim, "/user/hand/left/input/aim/pose"}, {Aim, "/user/hand/right/input/aim/pose"},
        {Haptic, "/user/hand/left/output/haptic"}, {Haptic, "/user/hand/right/output/haptic"},
        {Start, "/user/hand/left/input/b/click"}, {Back, "/user/hand/right/input/b/click"},
        {KeyA, "/user/hand/right/input/a/click"}}},
  };
  // Profiles without an entry for an action leave it inactive: on the Go controller KeyA, Start
  // and Haptic have no path, so held() reads false for the first two.
  return table;
}

}  // namespace tf
