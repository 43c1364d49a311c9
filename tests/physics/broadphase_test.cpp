// The broadphase finds exactly the colliders whose boxes meet a query, however they were filed,
// moved, switched between its lists and taken out; a loose box moves only once its box leaves it,
// and then reaches ahead the way the box went.
#include "engine/physics/broadphase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace tf {
namespace {

Aabb cube(btVector3 centre, btScalar half) {
  const btVector3 h(half, half, half);
  return {centre - h, centre + h};
}

TEST(Broadphase, FindsWhatMeetsAQueryThroughMovesSwitchesAndRemovals) {
  constexpr int kSlots = 120;
  Broadphase boxes;
  boxes.reserve(kSlots);
  std::vector<std::optional<Aabb>> filed(kSlots);  // what each slot was last given
  std::mt19937 random(7);
  std::uniform_real_distribution<float> where(-100, 100), half(0.5f, 12), nudge(-3, 3);
  auto anywhere = [&] { return cube({where(random), where(random), where(random)}, half(random)); };

  for (int step = 0; step < 4000; ++step) {
    const auto slot = static_cast<int>(random() % kSlots);
    std::optional<Aabb>& mine = filed[static_cast<size_t>(slot)];
    switch (random() % 4) {
      case 0:
        if (mine) {
          boxes.erase(slot);
          mine.reset();
        } else {
          mine = anywhere();
          boxes.insert(slot, mine->lo, mine->hi);
        }
        break;
      case 1:  // a small step most of the time, now and then a jump
        if (!mine) break;
        if (random() % 8 == 0) {
          mine = anywhere();
        } else {
          const btVector3 by(nudge(random), nudge(random), nudge(random));
          mine = Aabb{mine->lo + by, mine->hi + by};
        }
        boxes.setBox(slot, mine->lo, mine->hi);
        break;
      case 2:
        if (mine) boxes.setMoving(slot, random() % 2 == 0);
        break;
      default: {
        const Aabb query = cube({where(random), where(random), where(random)}, half(random) * 3);
        std::vector<int> expected, found, loose;
        for (int s = 0; s < kSlots; ++s)
          if (filed[static_cast<size_t>(s)] && filed[static_cast<size_t>(s)]->meets(query.lo, query.hi))
            expected.push_back(s);
        boxes.eachBoxMeeting(query.lo, query.hi, [&](int s) { found.push_back(s); });
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << "step " << step;
        // Loose boxes hold their boxes: they find at least as much, in slot order, once each.
        boxes.eachLooseBoxMeeting(query.lo, query.hi, [&](int s) { loose.push_back(s); });
        ASSERT_TRUE(std::is_sorted(loose.begin(), loose.end()));
        ASSERT_EQ(std::adjacent_find(loose.begin(), loose.end()), loose.end());
        ASSERT_TRUE(std::includes(loose.begin(), loose.end(), expected.begin(), expected.end())) << "step " << step;
      }
    }
  }
}

TEST(Broadphase, ALooseBoxReachesSixHalfSizesAheadOnceItsBoxLeavesIt) {
  Broadphase boxes;
  boxes.reserve(1);
  boxes.insert(0, {0, 0, 0}, {2, 2, 2});
  btVector3 lo, hi;

  boxes.setBox(0, {0.5f, 0, -0.5f}, {2.5f, 2, 1.5f});  // out along +x and -z
  ASSERT_TRUE(boxes.looseBounds(lo, hi));
  EXPECT_EQ(lo, btVector3(0.5f, 0, -6.5f));  // -z: six half-sizes of 1 below
  EXPECT_EQ(hi, btVector3(8.5f, 8, 1.5f));   // +x, and y that did not move, six above

  boxes.setBox(0, {3, 3, -3}, {5, 5, -1});  // inside it: it stays
  ASSERT_TRUE(boxes.looseBounds(lo, hi));
  EXPECT_EQ(lo, btVector3(0.5f, 0, -6.5f));
  EXPECT_EQ(hi, btVector3(8.5f, 8, 1.5f));

  boxes.setBox(0, {100, 100, 100}, {101, 101, 101});  // a jump: filed under exactly its box
  ASSERT_TRUE(boxes.looseBounds(lo, hi));
  EXPECT_EQ(lo, btVector3(100, 100, 100));
  EXPECT_EQ(hi, btVector3(101, 101, 101));

  boxes.erase(0);
  EXPECT_FALSE(boxes.looseBounds(lo, hi));
}

}  // namespace
}  // namespace tf
