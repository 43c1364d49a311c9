#pragma once
// A world with physics, and the objects the physics tests shoot at.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "tests/testing/scene_fixture.h"

namespace tf {

// Writes down every contact its object is told of.
struct Probe : Component {
  struct Struck {
    std::string other;
    ContactPoint contact;
  };
  std::vector<std::string> triggers;  // names of the other sides, in order
  std::vector<Struck> collisions;
  std::vector<Vec3> otherPositions;  // where the other side's object stood at each trigger contact
  void triggerContact(Collider& other) override {
    triggers.push_back(other.object().name);
    otherPositions.push_back(other.transform().position());
  }
  void collisionContact(const Collision& c) override { collisions.push_back({c.object->name, c.contacts[0]}); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { registerPhysicsTypes(); }

  std::unique_ptr<World> world = testing::makeWorld();
  PhysicsWorld& physics = world->addSystem(std::make_unique<PhysicsWorld>());

  GameObject& boxAt(const std::string& name, Vec3 position, Vec3 size, bool trigger) {
    GameObject& o = world->createObject(name);
    o.transform().localPosition = position;
    o.add<Collider>([&](Collider& c) {
      c.shape = ColliderShape::Box;
      c.size = size;
      c.isTrigger = trigger;
    });
    o.add<Probe>();
    return o;
  }
  // A bullet as the blasters fire them: tagged, a solid sphere, no gravity.
  GameObject& bulletAt(Vec3 position, Vec3 velocity, float radius = 0.5f) {
    GameObject& o = world->createObject("Bullet");
    o.tag = "Bullet";
    o.transform().localPosition = position;
    o.add<Collider>([&](Collider& c) {
      c.shape = ColliderShape::Sphere;
      c.radius = radius;
    });
    o.add<Body>([&](Body& b) {
      b.velocity = velocity;
      b.useGravity = false;
    });
    o.add<Probe>();
    return o;
  }
  static Probe& probe(GameObject& o) { return *o.get<Probe>(); }
  void run(int frames, float dt = testing::kFrame) { testing::run(*world, frames, dt); }
};

inline void expectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace tf
