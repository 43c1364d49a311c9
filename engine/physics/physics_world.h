#pragma once
// The physics of the scene, on Bullet, as a world system (frame step 2). Game code never touches
// Bullet: it configures Collider and Body components, reads contacts in its handlers and casts
// rays here.
//
//   world.addSystem(std::make_unique<PhysicsWorld>());  // before objects with colliders are made
//
// One step takes the frame time in equal sub-steps of at most 1/60 s (at most 8 of them: a longer
// frame takes longer sub-steps); at time scale 0 nothing moves and nothing is reported. In each
// sub-step:
//   1. every collider takes its object's pose, scale and layer;
//   2. each body in turn moves: gravity and drag change its velocity, then its collider is swept
//      from where the body is to where it goes. A solid collider in the way stops it at the
//      contact; the body loses the part of its velocity into that surface and slides on with the
//      rest. Every trigger volume the path crosses counts, however thin and however fast;
//   3. the body's new contacts are delivered in the order its path met them, while the body stands
//      where it met each one: triggerContact on every component of the struck object, then of the
//      body's object, each with the other side's collider; collisionContact likewise, with the
//      contact point and the surface normal.
// A body whose collider is itself a trigger is stopped by nothing and reports every collider its
// path crosses. A contact is reported once, when it begins: a body that stays inside a volume, or
// rests on a surface, is not told again until it has left. Removing or disabling either collider
// (or the body's object) ends a contact at once: no handler hears of it afterwards, even in the
// middle of a delivery. A handler that moves the body ends the body's sub-step where it put it.
//
// Cost: a sweep per moving body per sub-step against the broadphase (our own: see broadphase.h;
// Bullet tests the shapes it finds), and a look at each collider on or beneath an object that
// moved; colliders that stand still cost nothing. Steady steps allocate nothing.
// Registering a collider (enabling, cloning) allocates unless a free slot has its shape.
// A body takes a slot made ahead when it was built (Component::prepare), so pooled clones'
// bodies allocate nothing.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace tf {

class Body;
class Collider;
class GameObject;

inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

struct RayHit {
  GameObject* object = nullptr;
  Collider* collider = nullptr;
  Vec3 point;          // world space
  Vec3 normal;         // unit surface normal at `point`, facing the ray's origin side
  float distance = 0;  // units from the origin to `point`
};

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  Vec3 gravity{0, -9.81f, 0};  // units/s²

  void physics(World& world) override;

  // The nearest collider, solid or trigger, on one of the layers in `layerMask` (bit n: layer n)
  // that the ray from `origin` along `direction` meets within `maxDistance`; none for a zero
  // direction. Colliders are taken where their objects are now.
  // Cost: brings the colliders that moved to their objects' poses first, then one broadphase walk.
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                                uint32_t layerMask = kAllLayers);

 private:
  friend class Collider;
  friend class Body;
  void reserve(const Collider& collider);  // a free slot with its shape, made ahead
  void reserve(const Body& body);
  void add(Collider& collider);
  void remove(Collider& collider, bool relink = true);  // relink: false while its object is torn down
  void add(Body& body);
  void remove(Body& body, bool relink = true);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tf
