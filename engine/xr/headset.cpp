/*
 * Runs the headset's share of a frame: platformEvents() polls the backend into one reused frame,
 * moves the rigs, then delivers the events, so handlers find the anchors already in place. Rigs
 * and subscription owners are held as Refs that can go empty, so each is checked before use.
 */
#include "engine/xr/headset.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/xr/tracked_rig.h"

namespace tf {

Headset::Headset(std::unique_ptr<HeadsetBackend> backend) : backend_(std::move(backend)) {
  frame_.events.reserve(16);
  backend_->setFoveation(foveationLevel_, dynamicFoveation_);
}

Headset& Headset::of(World& world) {
  if (auto* headset = world.system<Headset>()) return *headset;
  throw SceneError("the world has no headset");
}

void Headset::unsubscribe(Component& owner) {
  for (Subscription& s : subscriptions_)
    if (s.owner.get() == &owner) s.owner = nullptr;  // dropped after delivery, which may be under way
}

void Headset::setFoveationLevel(FoveationLevel level) {
  foveationLevel_ = level;
  backend_->setFoveation(foveationLevel_, dynamicFoveation_);
}

void Headset::setDynamicFoveation(bool on) {
  dynamicFoveation_ = on;
  backend_->setFoveation(foveationLevel_, dynamicFoveation_);
}

void Headset::addRig(TrackedRig& rig) { rigs_.push_back(&rig); }

void Headset::removeRig(TrackedRig& rig) {
  // Takes the chance to drop rigs whose Ref has gone empty as well.
  std::erase_if(rigs_, [&](const Ref<TrackedRig>& r) { return r.get() == &rig || !r; });
}

void Headset::platformEvents(World& world) {
  // The frame is reused and poll() appends events, so last frame's events and space move must go
  // first or they would be applied again.
  frame_.events.clear();
  frame_.spaceMoved.reset();
  backend_->poll(frame_);

  for (const Ref<TrackedRig>& r : rigs_)
    if (TrackedRig* rig = r.get()) rig->follow(frame_);

  for (HeadsetEvent event : frame_.events) {
    // Handlers may subscribe more: those wait for the next event.
    const size_t count = subscriptions_.size();
    for (size_t i = 0; i < count; ++i) {
      if (subscriptions_[i].event != event) continue;
      Component* owner = subscriptions_[i].owner.get();
      if (!owner) continue;
      auto call = subscriptions_[i].call;  // the list may grow under the handler
      world.guarded(*owner, enumName(event), [&] { call(*owner); });
    }
  }
  // Entries are erased only once the loops are done, so the indexes used during delivery stay
  // valid.
  std::erase_if(subscriptions_, [](const Subscription& s) { return !s.owner; });
}

}  // namespace tf
