// Template pools: a clone from a pool is the template's fresh clone in every way a component,
// a script or the runner can see, whatever was done to the copy in its previous life.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

using testing::kFrame;

// Configured fields of every kind a pool copies, and state its handlers change.
struct PoolProbe : Component {
  float speed = 1;
  std::string label;
  Ref<GameObject> target;
  std::vector<Ref<GameObject>> others;
  int creations = 0;
  int frames = 0;
  void onCreate() override { ++creations; }
  void everyFrame() override { ++frames; }
};

const Template& thing(World& world) {
  registry().type<PoolProbe>("PoolProbe").TF_FIELD(speed).TF_FIELD(label).TF_FIELD(target).TF_FIELD(others);
  const Template& t = testing::addTemplate(world, R"({"template": "Thing", "object": {
      "name": "Thing", "tag": "Bullet",
      "components": [{"type": "PoolProbe", "fields": {"speed": 3, "label": "longer than a short string",
                                                      "target": "/Thing/Arm", "others": ["/Thing/Arm", "/Thing"]}}],
      "children": [{"name": "Arm", "position": [0, 1, 0],
                    "components": [{"type": "PoolProbe", "enabled": false}]},
                   {"name": "Leg", "active": false}]}})");
  testing::openScene(world, R"({"scene": "Pooled", "objects": [{"name": "Ground"}], "pools": {"Thing": 1}})");
  return t;
}

// Everything observable of a tree: names, tags, flags, local poses, children in order, every
// component's type, flags, configured fields (references as paths) and the probes' state.
std::string seen(const GameObject& o) {
  Json j{{"name", o.name},
         {"tag", o.tag},
         {"active", o.activeSelf()},
         {"position", FieldCodec<Vec3>::write(o.transform().localPosition)}};
  for (const auto& c : o.components()) {
    if (c->removed()) continue;
    Json cj{{"type", std::string(c->typeName())}, {"enabled", c->enabled()}, {"live", c->isActiveAndEnabled()}};
    for (const FieldInfo& f : c->type()->fields) cj[f.name] = f.write(*c);
    if (auto* p = dynamic_cast<const PoolProbe*>(c.get())) cj["state"] = {p->creations, p->frames};
    j["components"].push_back(cj);
  }
  for (const Transform* child : o.transform().children()) j["children"].push_back(Json::parse(seen(child->object())));
  return j.dump();
}

TEST(TemplatePool, AReusedCopyIsTheFreshCloneWhateverItsLastLifeDid) {
  struct Case {
    const char* what;
    std::function<void(World&, GameObject&)> change;
  };
  const Case cases[] = {{"fields and state changed",
                         [](World& w, GameObject& o) {
                           auto& p = *o.get<PoolProbe>();
                           p.speed = 9, p.label = "x", p.target = nullptr, p.others.clear();
                           testing::run(w, 3);
                         }},
                        {"renamed, moved, hidden, shown",
                         [](World&, GameObject& o) {
                           o.name = "Renamed";
                           o.tag = "";
                           GameObject& arm = o.transform().children()[0]->object();
                           arm.transform().localPosition = Vec3{5, 5, 5};
                           arm.setActive(false);
                           o.transform().children()[1]->object().setActive(true);
                         }},
                        {"components disabled, enabled and removed",
                         [](World& w, GameObject& o) {
                           o.transform().children()[0]->object().get<PoolProbe>()->setEnabled(true);
                           w.removeComponent(*o.get<PoolProbe>());
                         }},
                        {"a part removed before the whole",
                         [](World& w, GameObject& o) { w.removeNow(o.transform().children()[0]->object()); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = testing::makeWorld();
    const Template& t = thing(*world);
    ASSERT_EQ(world->readyCopies(t), 1);
    GameObject& first = world->clone(t, {1, 2, 3});
    const std::string fresh = seen(first);
    const Ref<GameObject> old = &first;
    EXPECT_EQ(world->readyCopies(t), 0);
    c.change(*world, first);
    world->removeAtEndOfFrame(first);
    testing::run(*world, 1);
    EXPECT_FALSE(old) << "a removed clone reads as none";
    ASSERT_EQ(world->readyCopies(t), 1) << "the copy went back to its pool";

    GameObject& again = world->clone(t, {1, 2, 3});
    EXPECT_EQ(&again, &first) << "the same copy, reused";
    EXPECT_EQ(seen(again), fresh);
    EXPECT_FALSE(old) << "nor does the next clone bring the old reference back";
    EXPECT_EQ(again.get<PoolProbe>()->target.get(), &again.transform().children()[0]->object());
    EXPECT_EQ(again.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(world->freshClones(), 0);
  }
}

TEST(TemplatePool, ACopyThatCodeReshapedLeavesItsPoolAndItsPartsLiveOn) {
  auto world = testing::makeWorld();
  const Template& t = thing(*world);
  GameObject& first = world->clone(t, {0, 0, 0});
  GameObject& arm = first.transform().children()[0]->object();
  GameObject& ground = *world->findPath("/Ground");
  arm.transform().setParent(&ground.transform());  // the arm stays when the thing goes
  world->removeNow(first);
  EXPECT_EQ(world->readyCopies(t), 0) << "not put back: its arm is elsewhere";
  EXPECT_EQ(world->findPath("/Ground/Arm"), &arm);

  GameObject& next = world->clone(t, {0, 0, 0});
  EXPECT_NE(&next, &first);
  EXPECT_EQ(world->freshClones(), 1) << "built afresh: its pool had none ready";
  testing::run(*world, 2);
  world->removeNow(ground);  // the arm goes as an ordinary object
  world->removeNow(next);
  EXPECT_EQ(world->readyCopies(t), 1);
  testing::run(*world, 1);
}

// Removed at once and cloned again in the same frame, a copy comes back from its pool before the
// world has let go of its old life: it is listed once and its handler runs once a frame.
TEST(TemplatePool, ACopyClonedAgainInTheFrameThatRemovedItRunsOncePerFrame) {
  auto world = testing::makeWorld();
  const Template& t = thing(*world);
  GameObject& first = world->clone(t, {0, 0, 0});
  testing::run(*world, 2);
  world->removeNow(first);
  GameObject& again = world->clone(t, {0, 0, 0});
  ASSERT_EQ(&again, &first);
  testing::run(*world, 3);
  EXPECT_EQ(again.get<PoolProbe>()->frames, 3) << "one call a frame";
  const auto& all = world->components();
  EXPECT_EQ(std::count(all.begin(), all.end(), again.get<PoolProbe>()), 1);
}

}  // namespace
}  // namespace tf
