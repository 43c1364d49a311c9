/*
 * Files each collider's boxes by slot in one of two vectors, with at_ mapping the slot to its list
 * and index. New entries start in standing_, and setMoving carries them across through take and
 * add, boxes unchanged. setBox edits an entry where it lies and re-sorts only when a standing
 * entry's loose box changed. Indices shift as entries come and go, so code that moves an entry has
 * to update at_ as well.
 */
#include "engine/physics/broadphase.h"

namespace tf {

namespace {

constexpr btScalar kLookAhead = 6;  // half-sizes of a moving box that its loose box reaches ahead

bool encloses(const Aabb& outer, const btVector3& lo, const btVector3& hi) {
  return outer.lo.x() <= lo.x() && outer.lo.y() <= lo.y() && outer.lo.z() <= lo.z() && outer.hi.x() >= hi.x() &&
         outer.hi.y() >= hi.y() && outer.hi.z() >= hi.z();
}

}  // namespace

void Broadphase::reserve(size_t slots) {
  moving_.reserve(slots);
  standing_.reserve(slots);
  runs_.reserve(slots / kRun + 1);
  found_.reserve(slots);
  if (at_.size() < slots) at_.resize(slots);
}

void Broadphase::place(bool moving, size_t index) {
  const std::vector<Entry>& list = moving ? moving_ : standing_;
  at_[static_cast<size_t>(list[index].slot)] = {moving, static_cast<int>(index)};
}

void Broadphase::add(Entry entry, bool moving) {
  if (moving) {
    moving_.push_back(entry);
    place(true, moving_.size() - 1);
    return;
  }
  const auto at = std::upper_bound(standing_.begin(), standing_.end(), entry.loose.lo.x(),
                                   [](btScalar x, const Entry& e) { return x < e.loose.lo.x(); });
  const auto index = static_cast<size_t>(at - standing_.begin());
  standing_.insert(at, entry);
  shiftedFrom(index);
}

Broadphase::Entry Broadphase::take(Place p) {
  const auto index = static_cast<size_t>(p.index);
  std::vector<Entry>& list = listOf(p);
  const Entry entry = list[index];
  at_[static_cast<size_t>(entry.slot)] = {};
  if (p.moving) {
    // The moving list has no order to keep, so its last entry fills the gap. If the taken entry
    // was itself the last, nothing is left to place.
    list[index] = list.back();
    list.pop_back();
    if (index < list.size()) place(true, index);
    return entry;
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  shiftedFrom(index);
  return entry;
}

void Broadphase::shiftedFrom(size_t index) {
  // Rounds up: 17 entries need (17 + 7) / 8 = 3 runs. This comes before boundRuns, which writes
  // runs_ by index.
  runs_.resize((standing_.size() + kRun - 1) / kRun);
  for (size_t i = index; i < standing_.size(); ++i) place(false, i);
  if (index < standing_.size()) boundRuns(index, standing_.size() - 1);
}

void Broadphase::insert(int slot, const btVector3& lo, const btVector3& hi) {
  // at_ has to reach this slot before place writes to it.
  reserve(static_cast<size_t>(slot) + 1);
  add({{lo, hi}, {lo, hi}, slot}, false);
}

void Broadphase::erase(int slot) { take(at_[static_cast<size_t>(slot)]); }

void Broadphase::setMoving(int slot, bool moving) {
  const Place p = at_[static_cast<size_t>(slot)];
  if (p.moving != moving) add(take(p), moving);
}

void Broadphase::setBox(int slot, const btVector3& lo, const btVector3& hi) {
  const Place p = at_[static_cast<size_t>(slot)];
  Entry& e = listOf(p)[static_cast<size_t>(p.index)];
  bool looseMoved = true;
  if (!e.loose.meets(lo, hi)) {
    e.loose = {lo, hi};  // jumped away: filed under exactly its new box
  } else if (!encloses(e.loose, lo, hi)) {
    // Moved out of its loose box: the new one reaches ahead in the way the box went.
    const btVector3 delta = lo - e.box.lo;
    // A box spanning 0 to 2 on x that moves to 1 to 3 reaches 1 * 6 ahead, so its loose box spans
    // 1 to 9. A negative delta stretches the low side instead; a zero delta counts as positive.
    const btVector3 ahead = ((e.box.hi - e.box.lo) / 2) * kLookAhead;
    e.loose = {lo, hi};
    for (int i = 0; i < 3; ++i) {
      const btScalar a = delta[i] < 0 ? -ahead[i] : ahead[i];
      if (a > 0)
        e.loose.hi[i] += a;
      else
        e.loose.lo[i] += a;
    }
  } else {
    looseMoved = false;
  }
  e.box = {lo, hi};
  if (looseMoved && !p.moving) keepStandingOrder(static_cast<size_t>(p.index));
}

void Broadphase::keepStandingOrder(size_t index) {
  // The rest of the list is already sorted, so at most one of the two loops moves the entry.
  // Neighbours are placed as they are passed, the entry itself once at the end.
  size_t i = index;
  while (i > 0 && standing_[i].loose.lo.x() < standing_[i - 1].loose.lo.x()) {
    std::swap(standing_[i], standing_[i - 1]);
    place(false, i);
    --i;
  }
  while (i + 1 < standing_.size() && standing_[i + 1].loose.lo.x() < standing_[i].loose.lo.x()) {
    std::swap(standing_[i], standing_[i + 1]);
    place(false, i);
    ++i;
  }
  place(false, i);
  // Going from index 5 to 18 changes runs 0 to 2. An entry that keeps its index still needs its
  // run bounded again, since its loose box changed.
  boundRuns(std::min(i, index), std::max(i, index));
}

void Broadphase::boundRuns(size_t first, size_t last) {
  for (size_t r = first / kRun; r <= last / kRun; ++r) {
    const size_t begin = r * kRun;
    const size_t end = std::min(standing_.size(), begin + kRun);
    Aabb bounds = standing_[begin].loose;
    for (size_t i = begin + 1; i < end; ++i) {
      bounds.lo.setMin(standing_[i].loose.lo);
      bounds.hi.setMax(standing_[i].loose.hi);
    }
    runs_[r] = bounds;
  }
}

// Leaves lo and hi untouched when it returns false.
bool Broadphase::looseBounds(btVector3& lo, btVector3& hi) const {
  bool any = false;
  auto add = [&](const Aabb& b) {
    if (!any) {
      lo = b.lo, hi = b.hi, any = true;
    } else {
      lo.setMin(b.lo);
      hi.setMax(b.hi);
    }
  };
  for (const Entry& e : moving_) add(e.loose);
  for (const Aabb& r : runs_) add(r);
  return any;
}

}  // namespace tf
