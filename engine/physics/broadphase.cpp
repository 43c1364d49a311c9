#include "engine/physics/broadphase.h"

#include <algorithm>

namespace tf {

namespace {

constexpr btScalar kLookAhead = 6;  // half-sizes of a moving box that its loose box reaches ahead

bool encloses(const Aabb& outer, const btVector3& lo, const btVector3& hi) {
  return outer.lo.x() <= lo.x() && outer.lo.y() <= lo.y() && outer.lo.z() <= lo.z() && outer.hi.x() >= hi.x() &&
         outer.hi.y() >= hi.y() && outer.hi.z() >= hi.z();
}

}  // namespace

void Broadphase::reserve(size_t slots) {
  entries_.reserve(slots);
  if (at_.size() < slots) at_.resize(slots, -1);
}

void Broadphase::insert(int slot, const btVector3& lo, const btVector3& hi) {
  reserve(static_cast<size_t>(slot) + 1);
  const auto at =
      std::lower_bound(entries_.begin(), entries_.end(), slot, [](const Entry& e, int s) { return e.slot < s; });
  const auto index = at - entries_.begin();
  entries_.insert(at, Entry{{lo, hi}, {lo, hi}, slot});
  for (auto i = static_cast<size_t>(index); i < entries_.size(); ++i)
    at_[static_cast<size_t>(entries_[i].slot)] = static_cast<int>(i);
}

void Broadphase::erase(int slot) {
  const auto index = static_cast<size_t>(at_[static_cast<size_t>(slot)]);
  at_[static_cast<size_t>(slot)] = -1;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  for (size_t i = index; i < entries_.size(); ++i) at_[static_cast<size_t>(entries_[i].slot)] = static_cast<int>(i);
}

void Broadphase::setBox(int slot, const btVector3& lo, const btVector3& hi) {
  Entry& e = entries_[static_cast<size_t>(at_[static_cast<size_t>(slot)])];
  if (!e.loose.meets(lo, hi)) {
    e.loose = {lo, hi};  // jumped away: filed under exactly its new box
  } else if (!encloses(e.loose, lo, hi)) {
    // Moved out of its loose box: the new one reaches ahead in the way the box went.
    const btVector3 delta = lo - e.box.lo;
    btVector3 ahead = ((e.box.hi - e.box.lo) / 2) * kLookAhead;
    e.loose = {lo, hi};
    for (int i = 0; i < 3; ++i) {
      const btScalar a = delta[i] < 0 ? -ahead[i] : ahead[i];
      if (a > 0)
        e.loose.hi[i] += a;
      else
        e.loose.lo[i] += a;
    }
  }
  e.box = {lo, hi};
}

bool Broadphase::looseBounds(btVector3& lo, btVector3& hi) const {
  if (entries_.empty()) return false;
  lo = entries_.front().loose.lo;
  hi = entries_.front().loose.hi;
  for (const Entry& e : entries_) {
    lo.setMin(e.loose.lo);
    hi.setMax(e.loose.hi);
  }
  return true;
}

}  // namespace tf
