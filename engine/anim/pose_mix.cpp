/*
 * Sums each clip's sampled values times its weight, channel by channel, beside a total of the
 * weights, and turns the sums into a pose only when it is applied. Every add() for an object must
 * therefore come before apply(), which leaves the sums as they are. A channel whose total stays at
 * zero is not written.
 */
#include "engine/anim/pose_mix.h"

#include "engine/core/game_object.h"

namespace tf {

void PoseMix::add(const AnimationClip& clip, float time, float weight) {
  if (weight <= 0) return;
  if (!clip.position.empty()) {
    position_ += clip.positionAt(time) * weight;
    positionWeight_ += weight;
  }
  if (!clip.rotation.empty()) {
    const Quat q = clip.rotationAt(time);
    glm::vec4 v{q.w, q.x, q.y, q.z};
    // q and -q are the same rotation, but summed they would cancel out, so a quaternion facing
    // away from the sum is negated first.
    if (rotationWeight_ > 0 && glm::dot(v, rotation_) < 0) v = -v;
    rotation_ += v * weight;
    rotationWeight_ += weight;
  }
  if (!clip.scale.empty()) {
    scale_ += clip.scaleAt(time) * weight;
    scaleWeight_ += weight;
  }
  if (!clip.color.empty()) {
    ColorSum* sum = nullptr;
    for (int i = 0; i < colorCount_; ++i)
      if (*colors_[i].property == clip.colorProperty) sum = &colors_[i];
    if (!sum && colorCount_ < kColors) {
      sum = &colors_[colorCount_++];
      *sum = ColorSum{&clip.colorProperty, 0, 0, 0, 0, 0};
    }
    if (sum) {
      const Color c = clip.colorAt(time);
      sum->r += c.r * weight;
      sum->g += c.g * weight;
      sum->b += c.b * weight;
      sum->a += c.a * weight;
      sum->weight += weight;
    }
  }
}

void PoseMix::apply(GameObject& object, const ColorWriter& writeColor) const {
  Transform& t = object.transform();
  // Weights 1 and 3 on x values 0 and 4 sum to 12, and 12 / 4 gives 3.
  if (positionWeight_ > 0) t.localPosition = position_ / positionWeight_;
  if (rotationWeight_ > 0) {
    // Only the direction of the sum matters, so normalizing replaces the division by the weight. w
    // sits in v.x.
    const glm::vec4 v = glm::normalize(rotation_);
    t.localRotation = Quat{v.x, v.y, v.z, v.w};
  }
  if (scaleWeight_ > 0) t.localScale = scale_ / scaleWeight_;
  if (!writeColor) return;
  for (int i = 0; i < colorCount_; ++i) {
    const ColorSum& s = colors_[i];
    writeColor(object, *s.property, Color{s.r / s.weight, s.g / s.weight, s.b / s.weight, s.a / s.weight});
  }
}

}  // namespace tf
