// The frame contract that every game component relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"

namespace tf {
namespace {

// Steps small worlds by fixed frames and checks which handlers ran, in what order and on which
// objects. Test components write their calls into a vector or count them, and a test often clears
// that journal between steps to look at one frame alone. The later tests leave the handlers and
// check what the world offers them: routines, references, poses up a chain of parents and random
// draws. Order of creation matters throughout, since components are walked in the order they were
// added.
constexpr float kDt = 1.0f / 72.0f;

// Writes each handler call into a shared journal.
struct Journal : Component {
  std::vector<std::string>* out = nullptr;
  std::string id;
  // Makes entries such as "b:create". The vector must be set before the first handler runs, as it
  // is used without a test for null.
  void note(const char* what) { out->push_back(id + ":" + what); }
  void onCreate() override { note("create"); }
  void onEnabled() override { note("enabled"); }
  void beforeFirstFrame() override { note("start"); }
  void everyFrame() override { note("frame"); }
  void afterEveryFrame() override { note("after"); }
  void onDisabled() override { note("disabled"); }
};

Journal& addJournal(GameObject& o, std::vector<std::string>& out, std::string id) {
  // The fields are filled in by the function passed to add, which runs before onCreate; setting
  // them on the returned component would be too late for the create and enabled entries.
  return o.add<Journal>([&](Journal& j) {
    j.out = &out;
    j.id = std::move(id);
  });
}

World makeWorld() { return World(WorldOptions{.seed = 7, .dataDir = "/tmp", .logToStderr = false}); }

// The order is that of the components and not of their objects: A is made first, yet b's calls
// lead. All starts come before any frame call and all frame calls before any after call; the
// second step has no starts.
TEST(World, HandlersRunInCreationOrderAndFrameSteps) {
  World w = makeWorld();
  std::vector<std::string> log;
  GameObject& a = w.createObject("A");
  GameObject& b = w.createObject("B");
  addJournal(b, log, "b");  // b's component was created first
  addJournal(a, log, "a");
  w.step(kDt);
  w.step(kDt);
  EXPECT_EQ(log,
            (std::vector<std::string>{"b:create", "b:enabled", "a:create", "a:enabled", "b:start", "a:start", "b:frame",
                                      "a:frame", "b:after", "a:after", "b:frame", "a:frame", "b:after", "a:after"}));
}

// A component hidden before its first frame starts once shown, before its first frame as any
// other; a watcher of live components hears every change until it stops watching.
TEST(World, HiddenComponentsStartWhenShownAndWatchersHearEveryLiveChange) {
  World w = makeWorld();
  std::vector<std::string> log, heard;
  // The address of the vector is the key that unwatchLive takes later. The cast holds because this
  // world has only Journal components; one of another type would need its own check here.
  w.watchLive(&heard,
              [&](Component& c, bool live) { heard.push_back(static_cast<Journal&>(c).id + (live ? "+" : "-")); });
  GameObject& hidden = w.createObject("Hidden");
  hidden.setActive(false);
  addJournal(hidden, log, "h");
  GameObject& shown = w.createObject("Shown");
  addJournal(shown, log, "s");
  w.step(kDt);
  w.step(kDt);
  // The hidden component has no entry at all, not even create: that call waits for its object to
  // be shown too.
  EXPECT_EQ(log,
            (std::vector<std::string>{"s:create", "s:enabled", "s:start", "s:frame", "s:after", "s:frame", "s:after"}));
  log.clear();
  hidden.setActive(true);
  w.step(kDt);
  // The newly shown component goes first although it went live last, because its place in the walk
  // was fixed when it was added.
  EXPECT_EQ(log,
            (std::vector<std::string>{"h:create", "h:enabled", "h:start", "h:frame", "s:frame", "h:after", "s:after"}));
  shown.setActive(false);
  w.removeNow(hidden);
  w.unwatchLive(&heard);
  shown.setActive(true);
  // The entries come from adding s, showing h, hiding s and removing h. Showing s once more leaves
  // none, as the watcher had been taken off by then.
  EXPECT_EQ(heard, (std::vector<std::string>{"s+", "h+", "s-", "h-"}));
}

struct Spawner : Component {
  std::vector<std::string>* out = nullptr;
  bool spawned = false;
  void everyFrame() override {
    if (spawned) return;
    // Set before the child is made, so the second step adds no other child and its journal holds
    // only the first one's calls.
    spawned = true;
    GameObject& o = world().createObject("Child");
    addJournal(o, *out, "new");
  }
};

TEST(World, ObjectMadeDuringFrameStartsBeforeItsFirstFrame) {
  World w = makeWorld();
  std::vector<std::string> log;
  w.createObject("S").add<Spawner>().out = &log;
  w.step(kDt);
  // Made in step 4: created at once, then its frames wait for the next frame, where it starts first.
  EXPECT_EQ(log, (std::vector<std::string>{"new:create", "new:enabled"}));
  log.clear();
  w.step(kDt);
  EXPECT_EQ(log, (std::vector<std::string>{"new:start", "new:frame", "new:after"}));
}

struct Remover : Component {
  Ref<GameObject> victim;
  bool now = true;
  bool seenAfter = false;
  void everyFrame() override {
    // Once the victim is gone the reference reads as none, and dereferencing it would throw.
    if (!victim) return;
    if (now)
      world().removeNow(*victim);
    else
      world().removeAtEndOfFrame(*victim);
    // Read straight after the request, within the same handler: none after a removal at once,
    // still live when the removal waits for the end of the frame.
    seenAfter = static_cast<bool>(victim);
  }
};

TEST(World, RemovalAtOnceAgainstEndOfFrame) {
  for (bool now : {true, false}) {
    World w = makeWorld();
    std::vector<std::string> log;
    GameObject& r = w.createObject("R");
    GameObject& v = w.createObject("V");
    GameObject& child = w.createObject("Child", &v);
    addJournal(child, log, "child");
    // Added after the child's journal, so the child's frame call has already run in both cases;
    // only its after call tells them apart.
    auto& remover = r.add<Remover>();
    remover.victim = &v;
    remover.now = now;
    Ref<GameObject> childRef(&child);
    w.step(kDt);
    EXPECT_EQ(remover.seenAfter, !now) << "now=" << now;
    // Deferred removal lets the rest of the frame run for the victim's subtree.
    const bool ranAfter = std::find(log.begin(), log.end(), "child:after") != log.end();
    EXPECT_EQ(ranAfter, !now) << "now=" << now;
    EXPECT_FALSE(childRef) << "everything beneath goes too";
    EXPECT_EQ(w.findPath("/V"), nullptr);
  }
}

// Acts once from its every-frame handler.
struct Switcher : Component {
  std::function<void()> act;
  void everyFrame() override {
    // The function is moved out before it is called. That makes it act once, and it keeps the
    // running function outside the component, which matters in the case where the switcher removes
    // its own object.
    if (act) std::exchange(act, nullptr)();
  }
};

// What a handler shows, hides or removes in the middle of the frame's walk: a component after it
// in creation order runs this frame exactly when it is live by then, one before it waits.
TEST(World, HandlersShownHiddenOrRemovedMidFrameRunOnlyIfLiveWhenReached) {
  // Named by their place in the walk relative to the switcher, which holds only while objects and
  // components are added in this order.
  struct Scene {
    GameObject& before;
    GameObject& switcher;
    GameObject& after;
  };
  struct Case {
    const char* what;
    bool beforeHidden, afterHidden;
    std::function<void(World&, Scene&)> act;
    std::vector<std::string> frames;  // the every-frame calls of the frame it acts in
  };
  // The walk passes a place once. Showing the one before comes too late for this frame, leaving
  // only after:frame, while hiding and showing it again does not run it twice. Removing the
  // switcher itself does not cut the walk short.
  const Case cases[] = {
      {"shows one after it",
       false,
       true,
       [](World&, Scene& s) { s.after.setActive(true); },
       {"before:frame", "after:frame"}},
      {"shows one before it", true, false, [](World&, Scene& s) { s.before.setActive(true); }, {"after:frame"}},
      {"hides one after it", false, false, [](World&, Scene& s) { s.after.setActive(false); }, {"before:frame"}},
      {"removes one after it", false, false, [](World& w, Scene& s) { w.removeNow(s.after); }, {"before:frame"}},
      {"hides and shows one before it",
       false,
       false,
       [](World&, Scene& s) {
         s.before.setActive(false);
         s.before.setActive(true);
       },
       {"before:frame", "after:frame"}},
      {"removes itself",
       false,
       false,
       [](World& w, Scene& s) { w.removeNow(s.switcher); },
       {"before:frame", "after:frame"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w = makeWorld();
    std::vector<std::string> log;
    // Braces evaluate their entries from left to right, so the objects are made in this order; as
    // arguments in parentheses their order would be open.
    Scene scene{w.createObject("Before"), w.createObject("Switcher"), w.createObject("After")};
    addJournal(scene.before, log, "before");
    auto& switcher = scene.switcher.add<Switcher>();
    addJournal(scene.after, log, "after");
    w.step(kDt);  // all have started
    scene.before.setActive(!c.beforeHidden);
    scene.after.setActive(!c.afterHidden);
    log.clear();
    // Set only after the first step, in which the switcher had nothing to do, so the change falls
    // in the middle of the next walk.
    switcher.act = [&] { c.act(w, scene); };
    w.step(kDt);
    std::vector<std::string> frames;
    // Showing and hiding also write enabled and disabled entries, and the after calls follow; only
    // the every-frame calls are compared.
    for (const std::string& e : log)
      if (e.ends_with(":frame")) frames.push_back(e);
    EXPECT_EQ(frames, c.frames);
  }
}

struct Waiter : Component {
  int fired = 0;
  void beforeFirstFrame() override {
    startRoutine("wait", 0.5f, [this] { ++fired; });
  }
};

TEST(World, RoutinesWaitGameTimeStandStillAtScaleZeroAndDieWithTheirObject) {
  World w = makeWorld();
  GameObject& o = w.createObject("W");
  auto& waiter = o.add<Waiter>();
  // This frame does not count towards the wait. At scale 0 the next hundred add nothing, so the
  // wait is made up of 36 frames at scale 1: 36/72 = 0.5 s.
  w.step(kDt);  // started here
  w.time().scale = 0;
  for (int i = 0; i < 100; ++i) w.step(kDt);
  EXPECT_EQ(waiter.fired, 0);
  w.time().scale = 1;
  for (int i = 0; i < 35; ++i) w.step(kDt);
  EXPECT_EQ(waiter.fired, 0) << "35 frames are 0.486 s";
  w.step(kDt);
  EXPECT_EQ(waiter.fired, 1) << "the 36th frame completes 0.5 s";
  for (int i = 0; i < 100; ++i) w.step(kDt);
  EXPECT_EQ(waiter.fired, 1) << "acts once";

  GameObject& doomed = w.createObject("D");
  doomed.add<Waiter>();
  w.step(kDt);
  // The first waiter's routine has acted and is no longer counted, so the one left belongs to the
  // doomed object.
  EXPECT_EQ(w.pendingRoutines(), 1u);
  w.removeNow(doomed);
  w.step(kDt);
  EXPECT_EQ(w.pendingRoutines(), 0u) << "dropped without acting";
}

struct Reader : Component {
  Ref<GameObject> target;
  int reached = 0;
  void everyFrame() override {
    target->setActive(true);  // throws when none
    // Reached only when the line above did not throw, so the count tells completed calls from
    // abandoned ones.
    ++reached;
  }
};

TEST(World, NoneReferenceIsASceneErrorThatAbandonsOnlyThatHandler) {
  World w = makeWorld();
  w.log().setCapture(true);
  std::vector<std::string> log;
  GameObject& t = w.createObject("T");
  auto& reader = w.createObject("Reader").add<Reader>();
  reader.target = &t;
  // Comes after the reader in the walk, so its frame entries show whether the error stopped the
  // components behind it.
  addJournal(w.createObject("Later"), log, "later");
  w.step(kDt);
  EXPECT_EQ(reader.reached, 1);
  w.removeNow(t);
  EXPECT_FALSE(reader.target);
  w.step(kDt);
  EXPECT_EQ(reader.reached, 1);
  EXPECT_EQ(w.sceneErrors(), 1);
  ASSERT_FALSE(w.log().captured().empty());
  // The text gives the object's path, the handler and the cause; a reference that was given no
  // field name is called just "reference".
  EXPECT_EQ(w.log().captured().back().text, "scene error: Component on /Reader (every frame): reference is none");

  EXPECT_EQ(std::count(log.begin(), log.end(), "later:frame"), 2) << "the frame goes on";
  // A reference named after its field keeps the name when code points it elsewhere.
  reader.target.setField("target");
  GameObject& other = w.createObject("Other");
  reader.target = &other;
  w.removeNow(other);
  w.step(kDt);
  EXPECT_EQ(w.log().captured().back().text,
            "scene error: Component on /Reader (every frame): reference target is none");
}

TEST(World, ReparentKeepsWorldPose) {
  World w = makeWorld();
  GameObject& parent = w.createObject("P");
  parent.transform().localPosition = {10, 0, 0};
  parent.transform().localRotation = angleAxis(90, kUp);
  parent.transform().localScale = {2, 2, 2};
  GameObject& o = w.createObject("O");
  o.transform().localPosition = {1, 2, 3};
  o.transform().localRotation = angleAxis(30, kRight);
  // The local values are worked out anew so that the object stays put. Its offset from the parent
  // is (-9, 2, 3); turned back by 90 degrees and halved, the local position becomes (-1.5, 1,
  // -4.5).
  o.transform().setParent(&parent.transform());
  const Vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_NEAR(glm::dot(o.transform().rotation(), angleAxis(30, kRight)), 1, 1e-5);
  EXPECT_EQ(o.parent(), &parent);
  EXPECT_EQ(w.findPath("/P/O"), &o);
  // Forward turns right under a positive turn about up.
  const Vec3 f = parent.transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
}

// The argument is a point in the world and not a direction: from (1, 1, 1) the first target lies
// ten units along z and the second ten along minus x. The turn must leave up where it was.
TEST(World, LookAtPointsForwardAtTarget) {
  World w = makeWorld();
  GameObject& o = w.createObject("O");
  o.transform().localPosition = {1, 1, 1};
  o.transform().lookAt({1, 1, 11});
  EXPECT_NEAR(glm::length(o.transform().forward() - kForward), 0, 1e-5);
  o.transform().lookAt({-9, 1, 1});
  EXPECT_NEAR(glm::length(o.transform().forward() - Vec3{-1, 0, 0}), 0, 1e-5);
  EXPECT_NEAR(glm::length(o.transform().up() - kUp), 0, 1e-5);
}

// The world pose composed afresh from the local values up the chain.
Transform::WorldPose composed(const Transform& t) {
  if (!t.parent()) return {t.localPosition, t.localRotation, t.localScale};
  const Transform::WorldPose up = composed(*t.parent());
  // The parent's scale applies first, then its turn, then its position. The grouping matters as
  // well: results are compared bit for bit, and the same formula rounded in another order could
  // differ in the last bit.
  return {up.position + up.rotation * (up.scale * static_cast<const Vec3&>(t.localPosition)),
          up.rotation * static_cast<const Quat&>(t.localRotation), up.scale * static_cast<const Vec3&>(t.localScale)};
}

// World poses are kept between reads; whatever changes up the chain, by assignment or written in
// place, and however deep the chain, the next read is what composing afresh gives, bit for bit.
TEST(World, KeptWorldPosesFollowEveryChangeUpTheChain) {
  World w = makeWorld();
  // Levels L0 to L39, each the child of the one before. L0 keeps its starting pose, while the
  // others get an offset, turn and scale of their own, so a level left out would change the leaf's
  // pose.
  std::vector<GameObject*> chain{&w.createObject("L0")};
  for (int i = 1; i < 40; ++i) {  // deeper than one walk's room
    chain.push_back(&w.createObject("L" + std::to_string(i), chain.back()));
    Transform& t = chain.back()->transform();
    t.localPosition = Vec3{0.5f, 0.25f * static_cast<float>(i % 3), 1};
    t.localRotation = angleAxis(7.0f * static_cast<float>(i), Vec3{1, 2, 3});
    t.localScale = Vec3{1.01f, 0.99f, 1};
  }
  Transform& top = chain.front()->transform();
  Transform& middle = chain[20]->transform();
  Transform& leaf = chain.back()->transform();
  GameObject& other = w.createObject("Other");
  other.transform().localPosition = Vec3{4, 5, 6};
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The changes add up, as the chain is not rebuilt between cases. Their order counts: turning the
  // other root reaches the leaf only because the case before hung the middle level under it,
  // keeping its local values.
  const Case cases[] = {
      {"nothing", [] {}},
      {"the root moved",
       [&] {
         top.localPosition = Vec3{10, 0, -3};
       }},
      {"the root moved in place", [&] { top.localPosition.x = -2; }},
      {"a middle level turned in place", [&] { middle.localRotation.w = 0.5f; }},
      {"a middle level scaled in place", [&] { middle.localScale.y = 3; }},
      {"the leaf moved in place", [&] { leaf.localPosition.z = 9; }},
      {"a middle level moved under another root", [&] { middle.setParent(&other.transform(), false); }},
      {"the new root turned", [&] { other.transform().localRotation = angleAxis(30, kUp); }},
      {"zero became minus zero", [&] { other.transform().localPosition.y = -0.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)leaf.position();  // keep what was there before the change
    c.change();
    const Transform::WorldPose want = composed(leaf), got = leaf.worldPose();
    // Compared as bytes because == takes 0.0 and -0.0 as equal.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof(got)), 0);
    // The single getters must agree with the whole pose, so each is checked against the same fresh
    // result.
    const Vec3 position = leaf.position(), scale = leaf.lossyScale();
    const Quat rotation = leaf.rotation();
    EXPECT_EQ(std::memcmp(&position, &want.position, sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(&rotation, &want.rotation, sizeof(Quat)), 0);
    EXPECT_EQ(std::memcmp(&scale, &want.scale, sizeof(Vec3)), 0);
  }
  // Turning along a direction is turning at the point that far ahead, bit for bit.
  GameObject& twin = w.createObject("Twin", chain[30]);
  // Both have the same parent and starting pose, so a difference could come only from the two ways
  // of turning.
  GameObject& single = w.createObject("Single", chain[30]);
  const Vec3 along{0.3f, -0.2f, 0.9f};
  twin.transform().lookAt(twin.transform().position() + along, kRight);
  single.transform().lookAlong(along, kRight);
  const Quat a = twin.transform().localRotation, b = single.transform().localRotation;
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(Quat)), 0);
}

// For integers the first bound can be drawn and the second cannot, whichever is larger: 0 and 3
// give 0 to 2, -1000 and -1200 give -1199 to -1000. Equal bounds give that value.
TEST(Random, DrawBounds) {
  Random r(3);
  struct Case {
    int a, b, lo, hi;
  } cases[] = {{0, 3, 0, 2}, {5, 5, 5, 5}, {-1000, -1200, -1199, -1000}, {2, 3, 2, 2}};
  for (const Case& c : cases) {
    // Starting from the opposite extremes, the first draw sets both.
    int lo = INT32_MAX, hi = INT32_MIN;
    for (int i = 0; i < 5000; ++i) {
      const int v = r.range(c.a, c.b);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // Both ends must really have been drawn. The widest case has 200 values, so 5000 draws all but
    // surely meet each end, and the fixed seed makes the outcome repeat.
    EXPECT_EQ(lo, c.lo) << c.a << ".." << c.b;
    EXPECT_EQ(hi, c.hi) << c.a << ".." << c.b;
  }
  // For floats the upper bound itself is allowed, unlike for integers, so only the limits are
  // checked and not that they are reached.
  for (int i = 0; i < 1000; ++i) {
    const float v = r.range(1.5f, 2.5f);
    EXPECT_GE(v, 1.5f);
    EXPECT_LE(v, 2.5f);
  }
  EXPECT_EQ(r.range(4.0f, 4.0f), 4.0f);
}

}  // namespace
}  // namespace tf
