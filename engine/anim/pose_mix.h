#pragma once
// Blends the clips playing on one object into one pose, channel by channel: each channel is the
// weighted mean over the clips that have keys for it, so a cross-fade moves smoothly from one
// clip's values to the other's, and a channel no playing clip animates is left as it is.
#include <array>
#include <functional>
#include <string>

#include "engine/anim/animation_clip.h"

namespace tf {

class GameObject;

// Writes an animated colour property to the object's material (the render side provides it).
using ColorWriter = std::function<void(GameObject& object, const std::string& property, Color value)>;

class PoseMix {
 public:
  void add(const AnimationClip& clip, float time, float weight);
  // Writes the animated channels into the object's local transform and the colours through
  // `writeColor` (when set).
  void apply(GameObject& object, const ColorWriter& writeColor) const;

 private:
  struct ColorSum {  // left unset until taken: a mix is made for every player in every frame
    const std::string* property;
    float r, g, b, a, weight;
  };
  static constexpr int kColors = 4;  // colour properties blended per object; more are left out

  Vec3 position_{0, 0, 0};
  float positionWeight_ = 0;
  glm::vec4 rotation_{0, 0, 0, 0};  // weighted quaternion sum, each turned to the first one's side
  float rotationWeight_ = 0;
  Vec3 scale_{0, 0, 0};
  float scaleWeight_ = 0;
  std::array<ColorSum, kColors> colors_;  // the first colorCount_ are in use
  int colorCount_ = 0;
};

}  // namespace tf
