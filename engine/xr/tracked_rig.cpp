/*
 * Moves the rig's object and its three anchors by the headset's frame. A rig joins the headset's
 * list when enabled and leaves it when disabled, and is followed only in between; in a world
 * without a headset it is simply not driven.
 */
#include "engine/xr/tracked_rig.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/xr/headset.h"

namespace tf {

namespace {
void place(const Ref<GameObject>& anchor, const TrackedPose& pose) {
  GameObject* o = anchor.get();
  if (!o || !pose.tracked) return;
  o->transform().localPosition = pose.position;
  o->transform().localRotation = pose.rotation;
}
}  // namespace

void TrackedRig::follow(const HeadsetFrame& frame) {
  if (frame.spaceMoved) {
    // The new space in the scene is the old one carried by the move: rig · move.
    Transform& rig = object().transform();
    // Position goes first because the move is measured in the old space's axes, so it needs the
    // rotation from before the move. With no turn and scale 2, a move of (1, 0, 0) shifts the rig
    // by (2, 0, 0).
    rig.localPosition += rig.localRotation * (frame.spaceMoved->position * rig.localScale);
    rig.localRotation = rig.localRotation * frame.spaceMoved->rotation;
  }
  place(centerEyeAnchor, frame.head);
  place(leftHandAnchor, frame.leftHand);
  place(rightHandAnchor, frame.rightHand);
}

void TrackedRig::onEnabled() {
  if (auto* headset = world().system<Headset>()) headset->addRig(*this);
}

void TrackedRig::onDisabled() {
  if (auto* headset = world().system<Headset>()) headset->removeRig(*this);
}

void describeTrackedRig(Registry& types) {
  types.type<TrackedRig>("TrackedRig").TF_FIELD(centerEyeAnchor).TF_FIELD(leftHandAnchor).TF_FIELD(rightHandAnchor);
}

}  // namespace tf
