#pragma once
// Where a scene object is: local position, rotation and scale relative to its parent, and the
// ordered children. World values are computed from the parent chain on demand and kept: each
// level keeps the pose it computed with the local values and the parent's pose it came from, and
// reuses it while both are the same (a comparison per level instead of the arithmetic; a value
// written in place counts too).
//
// Every change of the local pose or of the parent is stamped (changeStamp()), so that what
// follows an object (its colliders) can tell whether it moved instead of recomputing it: assign
// whole values (`localPosition = p`, `+=`) or use the setters. A coordinate written in place
// (`localPosition.x = 1`) is not seen as a change; nor is a value assigned again unchanged.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/math.h"

namespace tf {

class GameObject;
class Transform;

// A local pose value (Vec3 or Quat) that stamps its transform whenever it is assigned.
template <class T>
class PoseValue : public T {
 public:
  PoseValue(Transform& owner, T value) : T(value), owner_(&owner) {}
  PoseValue(const PoseValue&) = delete;
  PoseValue& operator=(const PoseValue& other) { return *this = static_cast<const T&>(other); }
  PoseValue& operator=(const T& value);
  PoseValue& operator+=(const T& value) { return *this = static_cast<const T&>(*this) + value; }
  PoseValue& operator-=(const T& value) { return *this = static_cast<const T&>(*this) - value; }
  PoseValue& operator*=(const T& value) { return *this = static_cast<const T&>(*this) * value; }

 private:
  Transform* owner_;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  PoseValue<Vec3> localPosition{*this, Vec3{0, 0, 0}};
  PoseValue<Quat> localRotation{*this, Quat{1, 0, 0, 0}};
  PoseValue<Vec3> localScale{*this, Vec3{1, 1, 1}};

  GameObject& object() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }

  // Moves this object under `parent` (nullptr: a root), at the end of its children. With
  // `keepWorldPose` the world position and rotation stay as they were.
  void setParent(Transform* parent, bool keepWorldPose = true);

  // A root's world values are its local ones, read without a walk.
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  Vec3 position() const { return parent_ ? cachedWorldPose().position : static_cast<const Vec3&>(localPosition); }
  Quat rotation() const { return parent_ ? cachedWorldPose().rotation : static_cast<const Quat&>(localRotation); }
  Vec3 lossyScale() const { return parent_ ? cachedWorldPose().scale : static_cast<const Vec3&>(localScale); }
  // All three in one walk up the chain, each bit for bit what its own function gives.
  WorldPose worldPose() const {
    if (parent_) return cachedWorldPose();
    return {localPosition, localRotation, localScale};
  }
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
  // lookAt(position() + direction, up), bit for bit, finding the position once.
  void lookAlong(Vec3 direction, Vec3 up = kUp);

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  // The stamp of the latest change of this transform's local pose or parent. Stamps come from one
  // counter for the whole process and only grow, so the world pose of an object changed since a
  // moment `stamp` exactly when worldChangeStamp() > stamp. (A layer change stamps too: colliders
  // take the layer with the pose.)
  static uint64_t now();
  void markChanged();
  // Things that follow poses (colliders) count themselves on their transform while they do, so
  // that each transform knows how many lie on it and beneath it: a move of a subtree without
  // any is not listed (World::takeMoved), and a walk looking for them skips such branches.
  void addFollowers(int count);  // on this transform and up the chain
  int followersBeneath() const { return followersBeneath_; }
  // The latest stamp along the parent chain. Cost: one read per level.
  uint64_t worldChangeStamp() const {
    uint64_t latest = changed_;
    for (const Transform* p = parent_; p; p = p->parent_) latest = latest > p->changed_ ? latest : p->changed_;
    return latest;
  }

 private:
  friend class World;
  // Children lists start with room for kChildrenRoom: a parent that takes clones one by one (the
  // player, under which creatures are spawned) does not grow its list in the middle of a match.
  static constexpr size_t kChildrenRoom = 32;
  void addChild(Transform& child);
  struct LocalPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  // This object's world pose, kept as the header says: the chain is brought up to date from the
  // root down, one level at a time (refreshPose), without recursion.
  const WorldPose& cachedWorldPose() const;
  void refreshPose(const Transform* up) const;    // `up`: the parent, already up to date
  void turnTo(Vec3 from, Vec3 towards, Vec3 up);  // `from`: this object's world position, just read

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t changed_ = 0;
  bool moveNoted_ = false;  // on the world's list of moved objects (World::takeMoved)
  int followersBeneath_ = 0;
  // The kept world pose and what it was computed from; serial 0: none yet.
  mutable WorldPose pose_{};
  mutable LocalPose poseLocal_{};
  mutable const Transform* poseParent_ = nullptr;
  mutable uint64_t poseParentSerial_ = 0;
  mutable uint64_t poseSerial_ = 0;
};

template <class T>
PoseValue<T>& PoseValue<T>::operator=(const T& value) {
  if (std::memcmp(static_cast<const T*>(this), &value, sizeof(T)) == 0) return *this;  // the same bits: no change
  T::operator=(value);
  owner_->markChanged();
  return *this;
}

}  // namespace tf
