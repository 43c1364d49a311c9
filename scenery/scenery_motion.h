#pragma once
// Small components that move, turn or animate scenery objects from their own handlers. Each works
// alone from its configured fields; only RotateObject is switched on from elsewhere (a flower
// enables the one on its holder once it opens fully), and a disabled one does nothing.
//
//   RotateObject           spins about its own y, then x, then z axis at `speed` degrees per second
//   LookAt                 keeps its forward axis on the object named "Main Camera"
//   CameraFacingBillboard  takes the orientation of the object named "TargetView"
//   UVW_Animated           scrolls a texture of its renderer's own material
//   AnimSpeed              plays every animation of its object at kSpeed times
//   CameraRotation         turns with the mouse: heading and elevation, no roll, no limits
//   PlayerSound            holds sound references for the scene data; does nothing
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace tf {

class GameObject;
class Registry;

class RotateObject : public Component {
 public:
  bool rot_x = false;
  bool rot_y = false;
  bool rot_z = false;
  float speed = 0;  // degrees per second of game time, about each axis that is on

  void everyFrame() override;
};

class LookAt : public Component {
 public:
  Ref<GameObject> Cam;  // found by name before the first frame

  void beforeFirstFrame() override;
  void everyFrame() override;
};

class CameraFacingBillboard : public Component {
 public:
  Ref<GameObject> m_Camera;  // found by name before the first frame, whatever the scene set

  void beforeFirstFrame() override;
  void everyFrame() override;

 private:
  // The facing depends on the view's rotation and this object's pose alone: while neither has
  // changed since the last turn (Transform::worldChangeStamp), it is still right.
  const GameObject* facedCamera_ = nullptr;  // none: not turned yet
  uint64_t facedAt_ = 0;
};

class UVW_Animated : public Component {
 public:
  int materialIndex = 0;
  Vec2 uvAnimationRate{1, 0};  // texture repeats per second of game time
  std::string textureName = "_MainTex";
  Vec2 uvOffset{0, 0};  // texture repeats, accumulated

  // After animation, so the offset drawn is the one of this frame. The offset keeps growing
  // while the renderer is hidden; only the write waits for it to show.
  void afterEveryFrame() override;
};

class AnimSpeed : public Component {
 public:
  static constexpr float kSpeed = 3;  // playback-speed factor

  Ref<Animation> anim;  // its object's animation player, taken before the first frame

  void beforeFirstFrame() override;
};

class CameraRotation : public Component {
 public:
  float speedH = 2;  // degrees of heading per unit of "Mouse X"
  float speedV = 2;  // degrees of elevation per unit of "Mouse Y"
  float yaw = 0;     // degrees, accumulated
  float pitch = 0;   // degrees, accumulated; moving the mouse up lowers it (looks up)

  void everyFrame() override;
};

class PlayerSound : public Component {
 public:
  Ref<AudioSource> audioSource;
  std::vector<AudioClipRef> audioClipArray;
};

// Registers RotateObject, LookAt, CameraFacingBillboard, UVW_Animated, AnimSpeed, CameraRotation
// and PlayerSound for scene data: names, configured fields, operations.
void describeSceneryMotion(Registry& types);

}  // namespace tf
