#pragma once
// The boxes the physics looks through before it asks Bullet about shapes: one entry per registered
// collider, by its slot. An entry keeps two boxes:
//   - `box`, the one its collider was last given: a sweep meets the colliders whose box meets its own;
//   - `loose`, a box around it that is only moved once the box leaves it, and that then reaches six
//     half-sizes of the box ahead in each axis it moved along (Bullet's dynamic tree files a moving
//     leaf so). Overlap tests and rays look through the loose boxes, and an unlimited ray reaches to
//     the far side of all of them, so that they find what they found when Bullet's tree was asked.
// Queries visit the entries in slot order.
//
// Cost: a query looks at every entry; setting a box costs a few comparisons. Nothing allocates once
// `reserve` has made room for every slot.
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btVector3.h>

#include <cstddef>
#include <vector>

namespace tf {

struct Aabb {
  btVector3 lo, hi;
  // Whether it meets [l, h]; touching counts.
  bool meets(const btVector3& l, const btVector3& h) const {
    return lo.x() <= h.x() && hi.x() >= l.x() && lo.y() <= h.y() && hi.y() >= l.y() && lo.z() <= h.z() &&
           hi.z() >= l.z();
  }
};

class Broadphase {
 public:
  void reserve(size_t slots);
  bool contains(int slot) const {
    return static_cast<size_t>(slot) < at_.size() && at_[static_cast<size_t>(slot)] >= 0;
  }
  void insert(int slot, const btVector3& lo, const btVector3& hi);  // loose box: exactly that box
  void erase(int slot);
  void setBox(int slot, const btVector3& lo, const btVector3& hi);
  const Aabb& box(int slot) const { return entries_[static_cast<size_t>(at_[static_cast<size_t>(slot)])].box; }

  // `visit(slot)` for every entry whose box meets [lo, hi] (touching counts).
  template <class F>
  void eachBoxMeeting(const btVector3& lo, const btVector3& hi, F&& visit) const {
    for (const Entry& e : entries_)
      if (e.box.meets(lo, hi)) visit(e.slot);
  }
  // `visit(slot)` for every entry whose loose box meets [lo, hi] (touching counts).
  template <class F>
  void eachLooseBoxMeeting(const btVector3& lo, const btVector3& hi, F&& visit) const {
    for (const Entry& e : entries_)
      if (e.loose.meets(lo, hi)) visit(e.slot);
  }
  // `visit(slot)` for every entry whose loose box the segment from `from` to `to` passes through,
  // until `visit` returns false.
  template <class F>
  void eachLooseBoxOnRay(const btVector3& from, const btVector3& to, F&& visit) const {
    btVector3 direction = to - from;
    direction.normalize();
    btVector3 inverse;
    unsigned signs[3];
    for (int i = 0; i < 3; ++i) {
      inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
      signs[i] = inverse[i] < btScalar(0);
    }
    const btScalar length = direction.dot(to - from);
    for (const Entry& e : entries_) {
      const btVector3 bounds[2] = {e.loose.lo, e.loose.hi};
      btScalar enter = 1;
      if (btRayAabb2(from, inverse, signs, bounds, enter, 0, length) && !visit(e.slot)) return;
    }
  }
  // The union of the loose boxes; false when there are no entries.
  bool looseBounds(btVector3& lo, btVector3& hi) const;

 private:
  struct Entry {
    Aabb box, loose;
    int slot;
  };
  std::vector<Entry> entries_;  // in slot order
  std::vector<int> at_;         // by slot: its index in entries_, or -1
};

}  // namespace tf
