/*
 * Ties headset events to the time scale and one audio source. Two events lead to each handler, so
 * one may run twice in a row, as when unmounting is followed by loss of focus; the handlers set
 * fixed time scales instead of toggling, so a repeat leaves the same scale.
 */
#include "menus/headset_presence.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/xr/headset.h"

namespace tf {

void HMDCheckMount::HandleHMDMounted() {
  world().time().scale = 1;
  audio->unpause();
  world().log().info("Mount");
}

void HMDCheckMount::HandleHMDUnmounted() {
  audio->pause();
  world().log().info("Unmount");
  world().time().scale = 0;
}

void HMDCheckMount::beforeFirstFrame() {
  Headset& headset = Headset::of(world());
  headset.subscribe(HeadsetEvent::Mounted, *this, &HMDCheckMount::HandleHMDMounted);
  headset.subscribe(HeadsetEvent::FocusAcquired, *this, &HMDCheckMount::HandleHMDMounted);
  headset.subscribe(HeadsetEvent::Unmounted, *this, &HMDCheckMount::HandleHMDUnmounted);
  headset.subscribe(HeadsetEvent::FocusLost, *this, &HMDCheckMount::HandleHMDUnmounted);
}

void HMDCheckMount::onDisabled() {
  // The handlers, like the device's callbacks, keep running while the component is disabled.
  if (!removed()) return;
  // The headset system may be absent at removal, and then there is nothing to unsubscribe from.
  if (Headset* headset = world().system<Headset>()) headset->unsubscribe(*this);
}

void describeHeadsetPresence(Registry& types) {
  types.type<HMDCheckMount>("HMDCheckMount").TF_FIELD(audio).TF_OP(HandleHMDMounted).TF_OP(HandleHMDUnmounted);
}

}  // namespace tf
