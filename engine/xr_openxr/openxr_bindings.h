#pragma once
// The game's one action set and the controllers it is suggested for: every motion-controller
// interaction profile of core OpenXR 1.0. Each hand has an index trigger, an aim pose and a
// haptic output; the start and back buttons and the A key sit where each controller has a
// spare button (a controller without one leaves that action unbound).
#include <vector>

namespace tf {

enum class GameAction { IndexTrigger, Aim, Haptic, Start, Back, KeyA };
inline constexpr int kGameActionCount = static_cast<int>(GameAction::KeyA) + 1;

struct SuggestedBinding {
  GameAction action;
  const char* path;  // "/user/hand/right/input/trigger/value"
};

struct ProfileBindings {
  const char* profile;  // "/interaction_profiles/oculus/touch_controller"
  std::vector<SuggestedBinding> bindings;
};

const std::vector<ProfileBindings>& suggestedBindings();

}  // namespace tf
