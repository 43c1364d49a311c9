#pragma once
// Components that give a scene object a limited life, counted in game time from the object's
// first frame. They stand still while the time scale is 0 and while their object is inactive.
//
//   KillTimer        counts killDelay down (read once, before the first frame); removes its object
//                    at the end of the frame in which it reaches 0 or less.
//   Destroying       counts TimeDestroy up; removes its object at the end of the frame in which it
//                    reaches 2 s. A configured start value shortens (or, negative, lengthens) the life.
//   DestroyingTimer  counts up to Seconds; removes its object at once, inside its own handler.
//   Setdis           counts up to Seconds; hides its object. The count is never reset, so an object
//                    shown again is hidden again in its first active frame.
#include "engine/core/component.h"

namespace tf {

class Registry;

class KillTimer : public Component {
 public:
  float killDelay = 10;  // s, the life (scene data)
  float killTimer = 0;   // s left

  void beforeFirstFrame() override;
  void everyFrame() override;
};

class Destroying : public Component {
 public:
  static constexpr float kLife = 2;  // s
  float TimeDestroy = 0;             // s counted so far (scene data may preset it)

  void everyFrame() override;
};

class DestroyingTimer : public Component {
 public:
  float Time_to_destroy = 0;  // s counted
  float Seconds = 0;          // s, the life (scene data)

  void everyFrame() override;
};

class Setdis : public Component {
 public:
  float Time_to_destroy = 0;  // s counted
  float Seconds = 0;          // s until the object is hidden (scene data)

  void everyFrame() override;
};

// Registers KillTimer, Destroying, DestroyingTimer and Setdis for scene data: names, configured
// fields, operations.
void describeTimedRemoval(Registry& types);

}  // namespace tf
