#pragma once
// The boxes the physics looks through before it asks Bullet about shapes: one entry per registered
// collider, by its slot. An entry keeps two boxes:
//   - `box`, the one its collider was last given: a sweep meets the colliders whose box meets its own;
//   - `loose`, a box around it that is only moved once the box leaves it, and that then reaches six
//     half-sizes of the box ahead in each axis it moved along (Bullet's dynamic tree files a moving
//     leaf so). Overlap tests and rays look through the loose boxes, and an unlimited ray reaches to
//     the far side of all of them, so that they find what they found when Bullet's tree was asked.
// Overlap tests and rays visit what they find in slot order.
//
// Entries said to be moving (bodies' own colliders, whose boxes change at every step) are kept in
// a plain list that every query reads whole. The others are kept in order of their loose boxes'
// low x, in runs of kRun whose bounds a query reads first, so that it skips most of them.
//
// Cost: a query reads the moving entries, every run's bounds and the entries of the runs it meets;
// a standing entry's loose box that moves takes it past its neighbours along x. Nothing allocates
// once `reserve` has made room for every slot.
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btVector3.h>

#include <algorithm>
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
  void reserve(size_t slots);  // room for slots [0, slots): later calls on them allocate nothing
  // `slot` must not be registered yet; it is filed as standing, its loose box exactly [lo, hi].
  void insert(int slot, const btVector3& lo, const btVector3& hi);
  // The calls below take a registered slot only.
  void erase(int slot);
  void setBox(int slot, const btVector3& lo, const btVector3& hi);  // its loose box follows as told above
  void setMoving(int slot, bool moving);  // which list it is kept in: what queries find stays the same

  // `visit(slot)` for every entry whose box meets [lo, hi] (touching counts), in no set order.
  template <class F>
  void eachBoxMeeting(const btVector3& lo, const btVector3& hi, F&& visit) const {
    for (const Entry& e : moving_)
      if (e.box.meets(lo, hi)) visit(e.slot);
    eachStanding([&](const Aabb& run) { return run.meets(lo, hi); },
                 [&](const Entry& e) {
                   if (e.box.meets(lo, hi)) visit(e.slot);
                 });
  }
  // `visit(slot)` for every entry whose loose box meets [lo, hi] (touching counts), in slot order.
  template <class F>
  void eachLooseBoxMeeting(const btVector3& lo, const btVector3& hi, F&& visit) {
    find([&](const Aabb& b) { return b.meets(lo, hi); });
    for (int slot : found_) visit(slot);
  }
  // `visit(slot)` for every entry whose loose box the segment from `from` to `to` passes through,
  // in slot order, until `visit` returns false.
  template <class F>
  void eachLooseBoxOnRay(const btVector3& from, const btVector3& to, F&& visit) {
    btVector3 direction = to - from;
    direction.normalize();
    btVector3 inverse;
    unsigned signs[3];
    for (int i = 0; i < 3; ++i) {
      inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
      signs[i] = inverse[i] < btScalar(0);
    }
    const btScalar length = direction.dot(to - from);
    find([&](const Aabb& b) {
      const btVector3 bounds[2] = {b.lo, b.hi};
      btScalar enter = 1;
      return btRayAabb2(from, inverse, signs, bounds, enter, 0, length);
    });
    for (int slot : found_)
      if (!visit(slot)) return;
  }
  // The union of the loose boxes; false when there are no entries.
  bool looseBounds(btVector3& lo, btVector3& hi) const;

 private:
  static constexpr size_t kRun = 8;  // standing entries under one bounds
  struct Entry {
    Aabb box, loose;
    int slot;
  };
  // Where an entry is: its list and its index there.
  struct Place {
    bool moving = false;
    int index = -1;  // none: not registered
  };
  std::vector<Entry>& listOf(Place p) { return p.moving ? moving_ : standing_; }
  template <class RunMeets, class F>
  void eachStanding(RunMeets&& runMeets, F&& visit) const {
    for (size_t r = 0; r < runs_.size(); ++r) {
      if (!runMeets(runs_[r])) continue;
      const size_t end = std::min(standing_.size(), (r + 1) * kRun);
      for (size_t i = r * kRun; i < end; ++i) visit(standing_[i]);
    }
  }
  // The slots whose loose boxes `meets` accepts, into found_ in slot order.
  template <class Meets>
  void find(Meets&& meets) {
    found_.clear();
    for (const Entry& e : moving_)
      if (meets(e.loose)) found_.push_back(e.slot);
    eachStanding(meets, [&](const Entry& e) {
      if (meets(e.loose)) found_.push_back(e.slot);
    });
    std::sort(found_.begin(), found_.end());
  }
  void add(Entry entry, bool moving);
  Entry take(Place p);
  void place(bool moving, size_t index);      // tells at_ where the entry at `index` is
  void shiftedFrom(size_t index);             // standing entries from `index` on moved by one: runs and at_ follow
  void keepStandingOrder(size_t index);       // back into low-x order after its loose box moved
  void boundRuns(size_t first, size_t last);  // the bounds of the runs holding entries [first, last]
  std::vector<Entry> moving_;
  std::vector<Entry> standing_;  // by their loose boxes' low x
  std::vector<Aabb> runs_;       // run r: the union of the loose boxes of standing_[r·kRun, (r+1)·kRun)
  std::vector<Place> at_;        // by slot
  std::vector<int> found_;       // a query's finds, to be put in slot order
};

}  // namespace tf
