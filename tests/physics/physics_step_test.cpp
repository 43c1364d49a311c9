// The physics step as the frame runs it: frame time, time scale, scene data and runner events.
#include "tests/physics/physics_fixture.h"

namespace tf {
namespace {

// Steps a physics world through whole frames and checks what the frame time, the time scale and
// the scene's JSON do to bodies and contacts. Results are read from the bodies, from the probes on
// the objects, or from the world's events and log.
TEST_F(PhysicsTest, NothingMovesOrMeetsAtTimeScaleZeroAndLongFramesTakeTheirWholeTime) {
  GameObject& volume = boxAt("Volume", {10, 0, 0}, {0.01f, 4, 4}, true);
  GameObject& bullet = bulletAt({0, 0, 0}, {100, 0, 0});
  bullet.get<Body>()->useGravity = true;
  // Gravity is on, so an unchanged velocity shows that forces stop along with movement.
  world->time().scale = 0;
  run(72);
  expectNear(bullet.transform().position(), {0, 0, 0}, 0);
  expectNear(bullet.get<Body>()->velocity, {100, 0, 0}, 0);
  EXPECT_TRUE(probe(volume).triggers.empty());

  world->time().scale = 1;
  bullet.get<Body>()->useGravity = false;
  // At 100 units/s the bullet covers 50 units in this one frame, yet still reports the thin volume
  // at 10, once.
  run(1, 0.5f);  // far longer than a sub-step
  expectNear(bullet.transform().position(), {50, 0, 0}, 1e-3f);
  EXPECT_EQ(probe(volume).triggers.size(), 1u);
}

TEST_F(PhysicsTest, ColliderWithoutPhysicsWorldIsASceneError) {
  // The fixture's own world has a PhysicsWorld, so a second one without it is needed.
  auto bare = testing::makeWorld();
  bare->createObject("Lost").add<Collider>();
  EXPECT_EQ(bare->sceneErrors(), 1);
  EXPECT_TRUE(bare->log().contains("scene error: Collider on /Lost (on enabled): the world has no PhysicsWorld"));
}

TEST_F(PhysicsTest, SceneDataConfiguresCollidersAndBodiesAndTheRunnerSeesContacts) {
  registerPhysicsTypes();  // again, as the fixture did: changes nothing
  std::vector<std::pair<std::string, Json>> events;
  world->events().setListener([&](int64_t, const char* kind, const Json& fields) {
    if (std::string(kind) == "trigger" || std::string(kind) == "collision") events.emplace_back(kind, fields);
  });
  testing::openScene(*world, R"({"scene": "Range", "objects": [
    {"name": "Target", "position": [10, 0, 0], "components": [
      {"type": "Collider", "fields": {"shape": "sphere", "radius": 2, "isTrigger": true}}]},
    {"name": "Wall", "position": [20, 0, 0], "components": [
      {"type": "Collider", "fields": {"shape": "box", "size": [1, 10, 10], "center": [0.5, 0, 0]}}]},
    {"name": "Shot", "tag": "Bullet", "components": [
      {"type": "Collider", "fields": {"shape": "capsule", "radius": 0.25, "height": 1}},
      {"type": "Body", "fields": {"velocity": [1000, 0, 0], "useGravity": false, "drag": 0, "isKinematic": false}}]}
  ]})");
  // Three frames at 1000 units/s would carry the shot about 41.7 units, past both objects. The
  // trigger lets it through and is met first, at x = 8; the wall stops it.
  run(3);

  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "trigger");
  EXPECT_EQ(events[0].second, (Json{{"trigger", "/Target"}, {"body", "/Shot"}}));
  EXPECT_EQ(events[1].first, "collision");
  EXPECT_EQ(events[1].second["body"], "/Shot");
  EXPECT_EQ(events[1].second["collider"], "/Wall");
  EXPECT_NEAR(events[1].second["point"][0].get<float>(), 20, 0.01f);  // the box is offset to start at 20
  EXPECT_NEAR(events[1].second["normal"][0].get<float>(), -1, 1e-3f);
  // The wall's face is at 20 and the upright capsule reaches 0.25 ahead of its centre, hence
  // 19.75.
  EXPECT_NEAR(world->findPath("/Shot")->transform().position().x, 19.75f, 0.01f);
}

}  // namespace
}  // namespace tf
