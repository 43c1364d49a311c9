#pragma once
// The streak burst of a slow-motion scenery animation: the match controller sets `Action` at each
// streak reward; the animation then jumps to five times normal speed and slows down again at
// 2 per second of game time, back to its resting 0.2 after about 2.4 s. A request during the
// decay restarts the burst from 5.
//
// Drives the state named `AnimString` of the object's animation player, and cross-fades the player
// to its animation "Action" when a burst starts and again when it ends.
#include <string>

#include "engine/core/component.h"

namespace tf {

class Registry;

class AnimationSpeed : public Component {
 public:
  static constexpr float kRestingSpeed = 0.2f;  // playback-speed factor
  static constexpr float kBurstSpeed = 5;       // playback-speed factor
  static constexpr float kDecay = 2;            // speed lost per second of game time
  static constexpr float kCrossFade = 0.3f;     // s

  std::string AnimString;  // the animation state whose speed is driven (scene data)
  bool Action = false;     // a burst is asked for; cleared when it starts
  bool Move = false;       // a burst is decaying
  float Speed = 0;         // current burst speed

  void beforeFirstFrame() override;
  void everyFrame() override;
};

// Registers AnimationSpeed for scene data: names, configured fields, operations.
void describeAnimationSpeed(Registry& types);

}  // namespace tf
