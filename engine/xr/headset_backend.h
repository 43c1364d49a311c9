#pragma once
// Where the headset's state comes from: a backend reports, once per frame, the poses of the
// head and the hands and the headset events since the last frame, and takes the foveation
// setting. The real one is the VR integration; the scripted one serves tests and the runner.
#include <optional>
#include <vector>

#include "engine/core/enum_field.h"
#include "engine/core/math.h"

namespace tf {

enum class HeadsetEvent { Mounted, Unmounted, FocusAcquired, FocusLost };
template <>
struct EnumNames<HeadsetEvent> {
  static constexpr const char* names[] = {"mounted", "unmounted", "focusAcquired", "focusLost"};
};

// Fixed foveated rendering: how much the edges of the picture are thinned out.
enum class FoveationLevel { Off, Low, Medium, High, HighTop };
template <>
struct EnumNames<FoveationLevel> {
  static constexpr const char* names[] = {"off", "low", "medium", "high", "highTop"};
};

// A pose in the rig's tracking space (scene units, relative to the rig).
struct TrackedPose {
  bool tracked = false;  // false while the device does not know where the thing is
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

// Where the device's new tracking space stands in its old one (scene units and axes).
struct SpaceMove {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

struct HeadsetFrame {
  TrackedPose head, leftHand, rightHand;  // in the tracking space as it is this frame
  // The device moved its tracking space before this frame's poses (its recentre): every rig
  // moves by it, so that the head, the hands and what they hold keep their place in the scene.
  std::optional<SpaceMove> spaceMoved;
  std::vector<HeadsetEvent> events;  // since the last frame, oldest first
};

class HeadsetBackend {
 public:
  virtual ~HeadsetBackend() = default;
  // Step 1 of every frame: the poses now, the space move where the device made one, and the
  // events since the last call appended to the (empty) list.
  virtual void poll(HeadsetFrame& frame) = 0;
  virtual void setFoveation(FoveationLevel level, bool dynamic) = 0;
  // The backend that makes the poses: a wrapper (a recording) answers with the one it wraps.
  virtual HeadsetBackend& source() { return *this; }
};

// The headset as a script drives it: poses hold until changed, events are reported once, in
// the next frame; the foveation last set is kept for a look.
class ScriptedHeadset : public HeadsetBackend {
 public:
  TrackedPose head, leftHand, rightHand;
  std::vector<HeadsetEvent> pending;
  FoveationLevel foveationLevel = FoveationLevel::Off;
  bool dynamicFoveation = false;

  void poll(HeadsetFrame& frame) override;
  void setFoveation(FoveationLevel level, bool dynamic) override;
};

}  // namespace tf
