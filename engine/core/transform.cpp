/*
 * Keeps the transform tree and works out world poses from it on demand. Two process-wide counters
 * drive this: a change stamp tells followers that a transform changed, while a pose serial tells a
 * child that its parent's pose was recomputed. Assigning a local value stamps the transform but
 * computes no pose; the next world read below a parent walks the chain from the root down and
 * recomputes the levels whose inputs differ. World setters convert through the parent and assign
 * local values, so they stamp the same way.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tf {

namespace {
std::atomic<uint64_t> changeClock{0};  // one for the process: stamps only ever grow
std::atomic<uint64_t> poseClock{0};    // numbers every world pose computed: no two share a serial

}  // namespace

uint64_t Transform::now() { return changeClock.load(std::memory_order_relaxed); }

void Transform::markChanged() {
  // fetch_add returns the old value, so the first stamp is 1 and 0 is left for a transform never
  // changed.
  changed_ = changeClock.fetch_add(1, std::memory_order_relaxed) + 1;
  if (!moveNoted_ && followersBeneath_ > 0) owner_->world().noteMoved(*this);
}

void Transform::addFollowers(int count) {
  for (Transform* t = this; t; t = t->parent_) t->followersBeneath_ += count;
}

void Transform::addChild(Transform& child) {
  // An empty list reserves 32 places; a full 32 doubles to 64.
  if (children_.size() == children_.capacity()) children_.reserve(std::max(kChildrenRoom, 2 * children_.size()));
  children_.push_back(&child);
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // refusing a cycle keeps the hierarchy a tree
  // Read before unlinking, as these go through the old parent.
  const Vec3 pos = position();
  const Quat rot = rotation();
  const Vec3 scale = lossyScale();
  World& world = owner_->world();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // The whole subtree's count leaves the old ancestors here and joins the new ones below;
    // skipping either side would skew the counts markChanged tests.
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
    // lossyScale is a product per axis, so division undoes it: 6 under a parent of 2 gives a local
    // 3.
    localScale = scale / parentScale;
    setPositionAndRotation(pos, rot);
  }
  // Needed even if no local value changed its bits, since the parent did.
  markChanged();
  owner_->hierarchyChanged();
}

const Transform::WorldPose& Transform::cachedWorldPose() const {
  constexpr int kChainRoom = 32;  // levels brought up to date in one loop; a deeper chain recurses above them
  const Transform* chain[kChainRoom];
  int levels = 0;
  const Transform* top = this;
  for (; top && levels < kChainRoom; top = top->parent_) chain[levels++] = top;
  // With 40 levels the loop takes the lowest 32, and this call first settles the 8 above.
  if (top) top->cachedWorldPose();
  for (int i = levels - 1; i >= 0; --i) chain[i]->refreshPose(chain[i]->parent_);
  return pose_;
}

void Transform::refreshPose(const Transform* up) const {
  // A recomputed parent has a new serial, so its change reaches each level below in turn; a root
  // uses 0.
  const uint64_t upSerial = up ? up->poseSerial_ : 0;
  const Vec3& position = localPosition;
  const Quat& rotation = localRotation;
  const Vec3& scale = localScale;
  // Bit for bit, as assignments count changes: 0 and -0 differ, a NaN is the same NaN.
  if (poseSerial_ != 0 && poseParent_ == up && poseParentSerial_ == upSerial &&
      std::memcmp(&poseLocal_.position, &position, sizeof(Vec3)) == 0 &&
      std::memcmp(&poseLocal_.rotation, &rotation, sizeof(Quat)) == 0 &&
      std::memcmp(&poseLocal_.scale, &scale, sizeof(Vec3)) == 0)
    return;
  if (up) {
    const WorldPose& above = up->pose_;
    pose_ = {above.position + above.rotation * (above.scale * position), above.rotation * rotation,
             above.scale * scale};
  } else {
    pose_ = {position, rotation, scale};
  }
  poseLocal_ = {position, rotation, scale};
  poseParent_ = up;
  poseParentSerial_ = upSerial;
  poseSerial_ = poseClock.fetch_add(1, std::memory_order_relaxed) + 1;
}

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
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  localRotation = glm::normalize(localRotation * angleAxis(degrees, axis));
}

void Transform::lookAt(Vec3 target, Vec3 up) { turnTo(position(), target, up); }

void Transform::lookAlong(Vec3 direction, Vec3 up) {
  const Vec3 from = position();
  turnTo(from, from + direction, up);
}

// Relies on the caller having read position() just before, as it takes the parent's kept pose
// unchecked. Equal points give the identity as world rotation.
void Transform::turnTo(Vec3 from, Vec3 towards, Vec3 up) {
  const Quat world = lookRotation(towards - from, up);
  // Reading the position brought the parent's pose up to date: no second walk for its rotation.
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->pose_.rotation) * world) : world;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  const WorldPose& pose = cachedWorldPose();
  return pose.position + pose.rotation * (pose.scale * local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const WorldPose& pose = cachedWorldPose();
  // Undoes transformPoint in reverse order: offset, rotation, then scale.
  return (glm::inverse(pose.rotation) * (world - pose.position)) / pose.scale;
}

}  // namespace tf
