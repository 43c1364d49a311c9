#pragma once
// Where a scene object is: local position, rotation and scale relative to its parent, and the
// ordered children. World values are computed from the parent chain on demand (the chains are
// short, a few levels, so nothing is cached).
#include <vector>

#include "engine/core/math.h"

namespace tf {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};

  GameObject& object() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }

  // Moves this object under `parent` (nullptr: a root), at the end of its children. With
  // `keepWorldPose` the world position and rotation stay as they were.
  void setParent(Transform* parent, bool keepWorldPose = true);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 world);
  void setRotation(Quat world);
  void setPositionAndRotation(Vec3 world, Quat rotation);

  Vec3 forward() const;
  Vec3 up() const;
  Vec3 right() const;

  // Turns by `degrees` about `axis`, given in this object's own axes.
  void rotate(Vec3 axis, float degrees);
  // Turns so that the forward axis points at `target`, the up axis leaning towards `up`.
  void lookAt(Vec3 target, Vec3 up = kUp);

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

 private:
  friend class World;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace tf
