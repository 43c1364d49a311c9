#pragma once
// The player's rig: the rig's object stands for the tracking space, the room the device tracks
// the headset and the controllers in. Every frame the head pose becomes the local pose of
// `centerEyeAnchor` (the "CenterEyeAnchor" object, the player's camera) and the hand poses those
// of the hand anchors, so the anchors belong directly under the rig's object (or under a child
// that does not move). A pose the device does not track leaves its anchor as it is, and an
// anchor left empty is simply not driven.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/xr/headset_backend.h"

namespace tf {

class Registry;

class TrackedRig : public Component {
 public:
  Ref<GameObject> centerEyeAnchor;
  Ref<GameObject> leftHandAnchor;
  Ref<GameObject> rightHandAnchor;

  // The headset calls it in step 1: the rig's object moves by the frame's space move (where
  // there is one), then the anchors take the frame's poses.
  void follow(const HeadsetFrame& frame);

  void onEnabled() override;
  void onDisabled() override;
};

// Registers TrackedRig for scene data: names, configured fields, operations.
void describeTrackedRig(Registry& types);

}  // namespace tf
