// The steady frames of a match allocate nothing from the heap (operator new or Bullet's own
// allocator), the frames that clone or remove objects included: templates come from pools made
// when the scene loads.
//
// A steady frame is every frame of the game scene from one second of game time after the frame
// that loaded it to the last one before the frame in which the match ends (game over). The load
// builds the scene and its pools, and its leaderboard read goes out and is answered in the next
// two frames; the end hands the result to the profile and the leaderboard. Those allocate by
// nature.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "match/in_zone_spawn.h"
#include "tests/app/quick_match.h"

namespace tf {
namespace {

struct AllocatingFrame {
  int64_t frame;
  double gameTime;  // s
  long allocations;
};

TEST(SteadyFrames, AQuickMatchsSteadyFramesAllocateNothing) {
  bench::countBulletAllocations();
  TempFolder folder;
  GameOptions options = quickMatch(folder, 1);
  std::vector<AllocatingFrame> allocating;
  allocating.reserve(1 << 16);  // room for every frame: the record itself never allocates
  int steadyFrames = 0, framesMakingOrRemoving = 0;
  float pointsAtTheEnd = 0;
  constexpr double kStartUp = 1;  // s of game time after the load
  double loadedAt = -1;           // s of game time; -1: not yet
  bool over = false;
  size_t componentsBefore = 0;
  long before = bench::allocations();
  options.onFrame = [&](World& world, double) {
    const long made = bench::allocations() - before;
    if (world.activeScene() == 1 && !over) {
      const InZoneSpawn& match = controllerOfCenterEye(world);
      if (match.game_over) {
        over = true;
        pointsAtTheEnd = match.WantedPoints;
        world.quit();
      } else if (loadedAt < 0) {
        loadedAt = world.time().clock;
      } else if (world.time().clock >= loadedAt + kStartUp) {
        ++steadyFrames;
        if (world.components().size() != componentsBefore) ++framesMakingOrRemoving;
        if (made != 0) allocating.push_back({world.time().frame - 1, world.time().clock, made});
      }
    }
    componentsBefore = world.components().size();
    before = bench::allocations();
  };
  std::ostringstream progress;
  playHeadless(options, progress);

  ASSERT_TRUE(over) << "the match never ended";
  // The match did what a match does: shots, kills and spawns clone and remove every few frames.
  EXPECT_GT(steadyFrames, 2000);
  EXPECT_GT(framesMakingOrRemoving, 300);
  EXPECT_GT(pointsAtTheEnd, 0);
  std::ostringstream listed;
  for (size_t i = 0; i < allocating.size() && i < 10; ++i)
    listed << "\n  frame " << allocating[i].frame << " (" << allocating[i].gameTime
           << " s of game time): " << allocating[i].allocations << " allocations";
  EXPECT_TRUE(allocating.empty()) << allocating.size() << " of " << steadyFrames
                                  << " steady frames allocated; the first:" << listed.str();
}

}  // namespace
}  // namespace tf
