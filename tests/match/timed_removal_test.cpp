// The timed removal family: when each member acts, and how (removed at once, at the end of the
// frame, or hidden).
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/world.h"
#include "match/timed_removal.h"

namespace tf {
namespace {

constexpr float kDt = 0.25f;  // s: exact in binary, so limits fall on known frames
constexpr int kHoldFrom = 3;  // frames 3..12 of a held case do not count
constexpr int kHoldFrames = 10;

// Counts the every-frame steps of its object that run after the timed component's own, into a
// count that outlives the object.
struct Probe : Component {
  // Set through the configure callback before the first step, since everyFrame writes through it
  // unconditionally.
  int* frames = nullptr;
  void everyFrame() override { ++*frames; }
};

enum class End { RemovedAtOnce, RemovedAtEndOfFrame, Hidden };
enum class Hold { None, Paused, Inactive };

struct Case {
  const char* name;
  std::function<void(GameObject&)> attach;
  // The limit divided by kDt, but at least 1: 10 s gives frame 40, while a delay of 0 or -3 still
  // acts in frame 1. Destroying counts from its preset up to 2 s, so a preset of 1 leaves 1 s
  // (frame 4) and -1 leaves 3 s (frame 12).
  int actsInFrame;  // counted in frames that count
  End end;
  Hold hold = Hold::None;
  // Runs once after the first step, to change a setting the component has already read; a null
  // function means no change.
  std::function<void(GameObject&)> afterFirstFrame = nullptr;
};

// Hides the component type behind a plain function on the object, so cases for different
// components fit in one table.
template <class T>
std::function<void(GameObject&)> with(std::function<void(T&)> configure) {
  return [configure](GameObject& o) { o.add<T>(configure); };
}

TEST(TimedRemoval, EachMemberActsOnItsFrameInItsWay) {
  const Case cases[] = {
      {"KillTimer default lasts 10 s", with<KillTimer>([](KillTimer&) {}), 40, End::RemovedAtEndOfFrame},
      {"KillTimer delay 0", with<KillTimer>([](KillTimer& k) { k.killDelay = 0; }), 1, End::RemovedAtEndOfFrame},
      {"KillTimer negative delay", with<KillTimer>([](KillTimer& k) { k.killDelay = -3; }), 1,
       End::RemovedAtEndOfFrame},
      {"KillTimer reads its delay once", with<KillTimer>([](KillTimer& k) { k.killDelay = 1; }), 4,
       End::RemovedAtEndOfFrame, Hold::None, [](GameObject& o) { o.get<KillTimer>()->killDelay = 100; }},
      {"KillTimer waits through a pause", with<KillTimer>([](KillTimer& k) { k.killDelay = 1; }), 4,
       End::RemovedAtEndOfFrame, Hold::Paused},
      {"Destroying lasts 2 s", with<Destroying>([](Destroying&) {}), 8, End::RemovedAtEndOfFrame},
      {"Destroying preset shortens", with<Destroying>([](Destroying& d) { d.TimeDestroy = 1; }), 4,
       End::RemovedAtEndOfFrame},
      {"Destroying negative preset lengthens", with<Destroying>([](Destroying& d) { d.TimeDestroy = -1; }), 12,
       End::RemovedAtEndOfFrame},
      {"Destroying does not count while inactive", with<Destroying>([](Destroying&) {}), 8, End::RemovedAtEndOfFrame,
       Hold::Inactive},
      {"DestroyingTimer 0 s", with<DestroyingTimer>([](DestroyingTimer&) {}), 1, End::RemovedAtOnce},
      {"DestroyingTimer 1 s", with<DestroyingTimer>([](DestroyingTimer& d) { d.Seconds = 1; }), 4, End::RemovedAtOnce},
      {"DestroyingTimer waits through a pause", with<DestroyingTimer>([](DestroyingTimer& d) { d.Seconds = 1; }), 4,
       End::RemovedAtOnce, Hold::Paused},
      {"Setdis 0 s", with<Setdis>([](Setdis&) {}), 1, End::Hidden},
      {"Setdis 1 s", with<Setdis>([](Setdis& s) { s.Seconds = 1; }), 4, End::Hidden},
      {"Setdis does not count while inactive", with<Setdis>([](Setdis& s) { s.Seconds = 1; }), 4, End::Hidden,
       Hold::Inactive},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w(WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false});
    GameObject& o = w.createObject("Doomed");
    c.attach(o);
    int probeFrames = 0;
    // Added after the timed component, so that its step comes later in a frame and shows whether
    // that frame was cut short.
    o.add<Probe>([&](Probe& p) { p.frames = &probeFrames; });
    // Turns false once the object is gone, which o itself, a plain reference, cannot tell.
    const Ref<GameObject> ref(&o);

    const bool held = c.hold != Hold::None;
    // Held frames are added on top: a case acting in counted frame 4 acts in frame 14, because
    // frames 1, 2, 13 and 14 count and 3 to 12 do not.
    const int lastFrame = c.actsInFrame + (held ? kHoldFrames : 0);
    for (int frame = 1; frame < lastFrame; ++frame) {
      const bool holding = held && frame >= kHoldFrom && frame < kHoldFrom + kHoldFrames;
      w.time().scale = holding && c.hold == Hold::Paused ? 0.0f : 1.0f;
      o.setActive(!(holding && c.hold == Hold::Inactive));
      w.step(kDt);
      if (frame == 1 && c.afterFirstFrame) c.afterFirstFrame(o);
      // Fatal rather than EXPECT, because the following lines use o, which would dangle after an
      // early removal.
      ASSERT_TRUE(ref) << "removed early, in frame " << frame;
      ASSERT_EQ(o.activeSelf(), !(holding && c.hold == Hold::Inactive)) << "hidden early, in frame " << frame;
    }
    // Makes the acting frame count whatever the loop left behind; a held case acting in its third
    // counted frame would leave the loop at frame 12, still held.
    w.time().scale = 1;
    o.setActive(true);
    // Compared as a difference, since the probe's total depends on how many held frames it ran in.
    const int probeBefore = probeFrames;
    w.step(kDt);

    switch (c.end) {
      case End::RemovedAtOnce:
        EXPECT_FALSE(ref);
        EXPECT_EQ(probeFrames, probeBefore) << "removal at once cuts the object's own frame short";
        break;
      case End::RemovedAtEndOfFrame:
        EXPECT_FALSE(ref);
        EXPECT_EQ(probeFrames, probeBefore + 1) << "the rest of the frame runs before a deferred removal";
        break;
      case End::Hidden: {
        ASSERT_TRUE(ref);
        EXPECT_FALSE(o.activeSelf());
        EXPECT_EQ(probeFrames, probeBefore);
        // The count is not reset: shown again, the object is hidden again in its first active frame.
        o.setActive(true);
        w.step(kDt);
        EXPECT_FALSE(o.activeSelf());
        EXPECT_EQ(probeFrames, probeBefore);
        // The frame that hid it again was counted too: with 1 s that is 5 frames, 1.25 s, and the
        // ten inactive frames add nothing.
        EXPECT_FLOAT_EQ(o.get<Setdis>()->Time_to_destroy, (c.actsInFrame + 1) * kDt);
        break;
      }
    }
  }
}

}  // namespace
}  // namespace tf
