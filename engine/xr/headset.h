#pragma once
// The headset: in step 1 of every frame it moves the tracked rigs' anchors to the poses the
// device reports, then calls the handlers subscribed to each headset event that arrived, in
// the order the events came and, for one event, in the order of subscribing.
//
// A subscription lasts until its component unsubscribes or is removed. Like the device's own
// callbacks, a handler is called whether or not its component is enabled at the time. A scene
// error in a handler is logged and ends that handler only.
//
// It also holds the fixed foveated rendering setting and hands every change to the backend.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/system.h"
#include "engine/xr/headset_backend.h"

namespace tf {

class TrackedRig;

class Headset : public System {
 public:
  explicit Headset(std::unique_ptr<HeadsetBackend> backend);

  // The world's headset; a world without one is a scene error.
  static Headset& of(World& world);
  HeadsetBackend& backend() const { return *backend_; }

  template <class T>
  void subscribe(HeadsetEvent event, T& owner, void (T::*handler)()) {
    subscriptions_.push_back({event, &owner, [handler](Component& c) { (static_cast<T&>(c).*handler)(); }});
  }
  void unsubscribe(Component& owner);  // every handler of `owner`

  // The poses of this frame.
  const HeadsetFrame& frame() const { return frame_; }

  FoveationLevel foveationLevel() const { return foveationLevel_; }
  bool dynamicFoveation() const { return dynamicFoveation_; }
  void setFoveationLevel(FoveationLevel level);
  void setDynamicFoveation(bool on);

  // Tracked rigs tell the headset while they are active and enabled.
  void addRig(TrackedRig& rig);
  void removeRig(TrackedRig& rig);

  void platformEvents(World& world) override;

 private:
  struct Subscription {
    HeadsetEvent event;
    Ref<Component> owner;
    std::function<void(Component&)> call;
  };

  std::unique_ptr<HeadsetBackend> backend_;
  HeadsetFrame frame_;
  std::vector<Subscription> subscriptions_;
  std::vector<Ref<TrackedRig>> rigs_;
  FoveationLevel foveationLevel_ = FoveationLevel::Off;
  bool dynamicFoveation_ = false;
};

}  // namespace tf
