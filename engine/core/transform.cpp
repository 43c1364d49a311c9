#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tf {

namespace {
std::atomic<uint64_t> changeClock{0};  // one for the process: stamps only ever grow

// The world pose in one walk up the chain, with the same arithmetic as the member functions
// below used to repeat at every level.
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};
WorldPose worldPoseOf(const Transform& t) {
  if (!t.parent()) return {t.localPosition, t.localRotation, t.localScale};
  const WorldPose up = worldPoseOf(*t.parent());
  return {up.position + up.rotation * (up.scale * static_cast<const Vec3&>(t.localPosition)),
          up.rotation * static_cast<const Quat&>(t.localRotation), up.scale * static_cast<const Vec3&>(t.localScale)};
}

}  // namespace

uint64_t Transform::now() { return changeClock.load(std::memory_order_relaxed); }

void Transform::markChanged() {
  changed_ = changeClock.fetch_add(1, std::memory_order_relaxed) + 1;
  if (!moveNoted_ && followersBeneath_ > 0) owner_->world().noteMoved(*this);
}

void Transform::addFollowers(int count) {
  for (Transform* t = this; t; t = t->parent_) t->followersBeneath_ += count;
}

void Transform::addChild(Transform& child) {
  if (children_.size() == children_.capacity()) children_.reserve(std::max(kChildrenRoom, 2 * children_.size()));
  children_.push_back(&child);
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // refusing a cycle keeps the hierarchy a tree
  const Vec3 pos = position();
  const Quat rot = rotation();
  const Vec3 scale = lossyScale();
  World& world = owner_->world();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_->addFollowers(-followersBeneath_);
  } else {
    world.detachRoot(*owner_);
  }
  parent_ = parent;
  if (parent_) {
    parent_->addChild(*this);
    parent_->addFollowers(followersBeneath_);
  } else {
    world.attachRoot(*owner_);
  }
  if (keepWorldPose) {
    const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    localScale = scale / parentScale;
    setPositionAndRotation(pos, rot);
  }
  markChanged();
  owner_->hierarchyChanged();
}

Vec3 Transform::position() const { return worldPoseOf(*this).position; }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : Quat(localRotation); }

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale : Vec3(localScale); }

void Transform::setPosition(Vec3 world) { localPosition = parent_ ? parent_->inverseTransformPoint(world) : world; }

void Transform::setRotation(Quat world) {
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

void Transform::setPositionAndRotation(Vec3 world, Quat rotation) {
  setPosition(world);
  setRotation(rotation);
}

Vec3 Transform::forward() const { return rotation() * kForward; }
Vec3 Transform::up() const { return rotation() * kUp; }
Vec3 Transform::right() const { return rotation() * kRight; }

void Transform::rotate(Vec3 axis, float degrees) {
  localRotation = glm::normalize(localRotation * angleAxis(degrees, axis));
}

void Transform::lookAt(Vec3 target, Vec3 up) { setRotation(lookRotation(target - position(), up)); }

Vec3 Transform::transformPoint(Vec3 local) const {
  const WorldPose pose = worldPoseOf(*this);
  return pose.position + pose.rotation * (pose.scale * local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const WorldPose pose = worldPoseOf(*this);
  return (glm::inverse(pose.rotation) * (world - pose.position)) / pose.scale;
}

}  // namespace tf
