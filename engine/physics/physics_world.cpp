#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/bullet_shapes.h"
#include "engine/physics/collision.h"

namespace tf {

namespace {

constexpr float kMaxSubstep = 1.0f / 60.0f;  // s
constexpr int kMaxSubsteps = 8;              // a longer frame takes longer sub-steps
constexpr int kMaxSlides = 4;                // surfaces one body may meet in one sub-step
constexpr float kSkin = 1e-3f;               // units left between a stopped body and what stopped it
constexpr float kStillTouching = 4 * kSkin;  // units: a surface this close is still being touched
constexpr float kMinMove = 1e-6f;            // units: a shorter move counts as standing still

int layerBit(int layer) { return static_cast<int>(1u << layer); }

bool isWithin(const GameObject& object, const GameObject& root) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

}  // namespace

struct PhysicsWorld::Impl {
  // A collider as the contact lists know it: a slot, and the registration that filled it. A collider
  // that is disabled and enabled again is a new registration, so contacts it had are over.
  struct ColliderId {
    int slot = -1;
    uint32_t serial = 0;
    bool operator==(const ColliderId&) const = default;
  };

  struct ColliderSlot {
    Collider* collider = nullptr;  // none: the slot is free
    uint32_t serial = 0;
    std::unique_ptr<btConvexShape> shape;
    btCollisionObject object;
  };
  struct BodySlot {
    Body* body = nullptr;  // none: the slot is free
    uint32_t serial = 0;
    Vec3 lastPosition{0, 0, 0};        // where the previous sub-step left it
    ColliderId collider;               // the collider its contact lists were made with
    std::vector<ColliderId> inside;    // trigger volumes its path touched in the previous sub-step
    std::vector<ColliderId> touching;  // solids it struck in the previous sub-step
  };
  struct SweepHit {
    ColliderId collider;
    float fraction;        // along the swept motion
    ContactPoint contact;  // sweeps only
    bool blocks;           // a solid in the way of a body that solids stop
  };

  // Which colliders one body's sweep looks for.
  enum class Wanted { Solids, Triggers, Everything };
  struct Filter {
    const Impl* impl;
    const GameObject* self;  // the body's object: it and its children move with it
    Wanted wanted;
    bool accepts(const btBroadphaseProxy* proxy) const {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const Collider* c = impl->colliders[static_cast<size_t>(object->getUserIndex())].collider;
      if (!c) return false;
      if (wanted == Wanted::Solids && c->isTrigger) return false;
      if (wanted == Wanted::Triggers && !c->isTrigger) return false;
      return !isWithin(c->object(), *self);
    }
  };
  // Every collider the swept shape meets along the whole motion, not just the nearest.
  struct EverySweepHit : btCollisionWorld::ConvexResultCallback {
    EverySweepHit(std::vector<SweepHit>& out, const Impl& impl, Filter f, bool solidsBlock)
        : out(out), impl(impl), filter(f), solidsBlock(solidsBlock) {
      m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return ConvexResultCallback::needsCollision(proxy) && filter.accepts(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const ColliderId id = impl.idOf(r.m_hitCollisionObject);
      const btVector3 normal =
          normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Bullet names it local, but a sweep's hit point is in world space.
      out.push_back({id, r.m_hitFraction, {toVec(r.m_hitPointLocal), glm::normalize(toVec(normal))},
                     solidsBlock && !impl.live(id)->isTrigger});
      return m_closestHitFraction;  // stays 1: the whole motion is searched
    }
    std::vector<SweepHit>& out;
    const Impl& impl;
    Filter filter;
    bool solidsBlock;
  };
  struct Overlaps : btCollisionWorld::ContactResultCallback {
    Overlaps(std::vector<SweepHit>& out, const Impl& impl, Filter f, const btCollisionObject* self)
        : out(out), impl(impl), filter(f), self(self) {
      m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return ContactResultCallback::needsCollision(proxy) && filter.accepts(proxy);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
      const btCollisionObject* other = a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
      out.push_back({impl.idOf(other), 0.0f, {}, false});
      return 0;
    }
    std::vector<SweepHit>& out;
    const Impl& impl;
    Filter filter;
    const btCollisionObject* self;
  };

  Impl() {
    broadphase.m_deferedcollide = true;  // no pair lists are kept, so none are built on moves
    hits.reserve(64);
    touched.reserve(64);
    struck.reserve(16);
  }
  ~Impl() {
    for (ColliderSlot& s : colliders)
      if (s.collider) {
        world.removeCollisionObject(&s.object);
        s.collider->physics_ = nullptr;
        s.collider->slot_ = -1;
      }
    for (BodySlot& s : bodies)
      if (s.body) {
        s.body->physics_ = nullptr;
        s.body->slot_ = -1;
      }
  }

  Collider* live(ColliderId id) const {
    if (id.slot < 0) return nullptr;
    const ColliderSlot& s = colliders[static_cast<size_t>(id.slot)];
    return s.serial == id.serial ? s.collider : nullptr;
  }
  ColliderId idOf(const btCollisionObject* object) const {
    const int slot = object->getUserIndex();
    return {slot, colliders[static_cast<size_t>(slot)].serial};
  }
  ColliderId colliderOf(const Body& body) const {
    for (const auto& c : body.object().components())
      if (auto* collider = dynamic_cast<const Collider*>(c.get()); collider && collider->slot_ >= 0)
        return {collider->slot_, colliders[static_cast<size_t>(collider->slot_)].serial};
    return {};
  }
  static bool contains(const std::vector<ColliderId>& list, ColliderId id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  }

  // ---- Following the objects ----

  void sync(ColliderSlot& s) {
    const Collider& c = *s.collider;
    const Transform& t = c.transform();
    const Vec3 scale = t.lossyScale();
    const Quat rotation = t.rotation();
    const btVector3 scaling = shapeScaling(c.shape, scale);
    const btTransform pose(toBt(rotation), toBt(t.position() + rotation * (c.center * scale)));
    btBroadphaseProxy* proxy = s.object.getBroadphaseHandle();
    const int group = layerBit(c.object().layer());
    if (scaling == s.shape->getLocalScaling() && pose == s.object.getWorldTransform() &&
        proxy->m_collisionFilterGroup == group)
      return;
    if (scaling != s.shape->getLocalScaling()) s.shape->setLocalScaling(scaling);
    s.object.setWorldTransform(pose);
    proxy->m_collisionFilterGroup = group;
    world.updateSingleAabb(&s.object);
  }
  void syncAll() {
    for (ColliderSlot& s : colliders)
      if (s.collider) sync(s);
  }

  // ---- Delivering contacts ----

  // Calls `call(component, otherCollider)` on every live component of `self`'s object, for as
  // long as both colliders stay registered.
  template <class F>
  void tellObject(World& w, ColliderId self, ColliderId other, const char* what, F&& call) {
    Collider* me = live(self);
    if (!me) return;
    GameObject& object = me->object();
    const size_t count = object.components().size();  // components added now hear of the next contact
    for (size_t i = 0; i < count; ++i) {
      Collider* theirs = live(other);
      if (!live(self) || !theirs) return;
      Component& c = *object.components()[i];
      if (!c.isActiveAndEnabled()) continue;
      w.ensureStarted(c);  // a target cloned last frame meets its first bullet before its first frame
      if (live(self) && live(other) && c.isActiveAndEnabled()) w.guarded(c, what, [&] { call(c, *theirs); });
    }
  }

  void deliverTrigger(World& w, ColliderId volume, ColliderId bodyCollider) {
    Collider* v = live(volume);
    Collider* b = live(bodyCollider);
    if (!v || !b) return;
    if (w.events().on())
      w.events().emit(w.time().frame, "trigger", {{"trigger", v->object().path()}, {"body", b->object().path()}});
    auto call = [](Component& c, Collider& other) { c.triggerContact(other); };
    tellObject(w, volume, bodyCollider, "trigger contact", call);
    tellObject(w, bodyCollider, volume, "trigger contact", call);
  }

  void deliverCollision(World& w, ColliderId struckCollider, ColliderId bodyCollider, ContactPoint contact) {
    Collider* s = live(struckCollider);
    Collider* b = live(bodyCollider);
    if (!s || !b) return;
    if (w.events().on())
      w.events().emit(w.time().frame, "collision",
                      {{"body", b->object().path()},
                       {"collider", s->object().path()},
                       {"point", FieldCodec<Vec3>::write(contact.point)},
                       {"normal", FieldCodec<Vec3>::write(contact.normal)}});
    const ContactPoint towardsStruck{contact.point, -contact.normal};
    tellObject(w, struckCollider, bodyCollider, "collision contact", [&](Component& c, Collider& other) {
      c.collisionContact(Collision{&other, &other.object(), {&towardsStruck, 1}});
    });
    tellObject(w, bodyCollider, struckCollider, "collision contact", [&](Component& c, Collider& other) {
      c.collisionContact(Collision{&other, &other.object(), {&contact, 1}});
    });
  }

  // ---- Moving one body ----

  void stepBody(World& w, BodySlot& b, Vec3 gravity, float h);

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btNullPairCache pairs;  // only queries here: no pair lists to keep
  btDbvtBroadphase broadphase{&pairs};
  btCollisionWorld world{&dispatcher, &broadphase, &config};

  std::deque<ColliderSlot> colliders;  // deque: slots stay put while Bullet points at them
  std::vector<int> freeColliders;
  std::deque<BodySlot> bodies;
  std::vector<int> freeBodies;
  uint32_t nextSerial = 1;

  // One body's sub-step.
  std::vector<SweepHit> hits;
  std::vector<ColliderId> touched;
  std::vector<ColliderId> struck;
};

void PhysicsWorld::Impl::stepBody(World& w, BodySlot& b, Vec3 gravity, float h) {
  Body& body = *b.body;
  const uint32_t bodySerial = b.serial;
  Transform& t = body.transform();
  const bool kinematic = body.isKinematic;

  Vec3 start;
  Vec3 motion;
  if (kinematic) {
    start = b.lastPosition;
    motion = t.position() - start;
  } else {
    if (body.useGravity) body.velocity += gravity * h;
    body.velocity *= 1.0f / (1.0f + std::max(0.0f, body.drag) * h);
    start = t.position();
    motion = body.velocity * h;
  }

  const ColliderId own = colliderOf(body);
  if (own != b.collider) {  // a new collider, or none: whatever the old one touched is over
    b.inside.clear();
    b.touching.clear();
    b.collider = own;
  }
  if (own.slot < 0) {
    if (!kinematic) t.setPosition(start + motion);
    b.lastPosition = t.position();
    return;
  }

  ColliderSlot& mine = colliders[static_cast<size_t>(own.slot)];
  const Collider& ownCollider = *mine.collider;
  const Quat rotation = t.rotation();
  const btQuaternion btRotation = toBt(rotation);
  const Vec3 offset = rotation * (ownCollider.center * t.lossyScale());
  auto poseAt = [&](Vec3 position) { return btTransform(btRotation, toBt(position + offset)); };
  const bool stoppedBySolids = !kinematic && !ownCollider.isTrigger;
  const Filter volumes{this, &body.object(), ownCollider.isTrigger ? Wanted::Everything : Wanted::Triggers};
  const Filter along{this, &body.object(), stoppedBySolids ? Wanted::Everything : volumes.wanted};
  const Filter solids{this, &body.object(), Wanted::Solids};

  touched.clear();
  struck.clear();
  Vec3 pos = start;
  Vec3 placed = t.position();  // where the body stands while handlers run

  // Puts the body at `at` for the handlers that follow; kinematic bodies stay where code put them.
  auto standAt = [&](Vec3 at) {
    if (kinematic) return;
    t.setPosition(at);
    placed = t.position();
  };
  enum class After { GoesOn, BodyGone, Moved, LostCollider };
  auto afterHandlers = [&] {
    if (b.body != &body || b.serial != bodySerial) return After::BodyGone;
    if (t.position() != placed) return After::Moved;
    if (!live(own)) return After::LostCollider;
    return After::GoesOn;
  };
  // Tells the volumes of hits [first, last) that the body was not in before, in order; the body
  // stands where it met each, no further than `reach` along `path`.
  auto meetVolumes = [&](size_t first, size_t last, Vec3 path, float reach) {
    for (size_t i = first; i < last; ++i) {
      const ColliderId volume = hits[i].collider;
      if (contains(touched, volume)) continue;
      touched.push_back(volume);
      if (contains(b.inside, volume)) continue;  // it was inside already
      standAt(pos + path * std::min(hits[i].fraction, reach));
      deliverTrigger(w, volume, own);
      if (const After a = afterHandlers(); a != After::GoesOn) return a;
    }
    return After::GoesOn;
  };

  After after = After::GoesOn;
  const bool moved = glm::length(motion) >= kMinMove;
  if (!moved) {
    // Standing still: a volume that came to it, or was switched on around it, still counts.
    hits.clear();
    Overlaps cb(hits, *this, volumes, &mine.object);
    world.contactTest(&mine.object, cb);
    after = meetVolumes(0, hits.size(), motion, 0);
  }
  for (int slide = 0; moved && slide < kMaxSlides && glm::length(motion) >= kMinMove; ++slide) {
    hits.clear();
    EverySweepHit cb(hits, *this, along, stoppedBySolids);
    world.convexSweepTest(mine.shape.get(), poseAt(pos), poseAt(pos + motion), cb);
    std::sort(hits.begin(), hits.end(), [](const SweepHit& x, const SweepHit& y) { return x.fraction < y.fraction; });
    // The nearest solid stops the body just short of it; the volumes before it are crossed.
    const size_t wallAt = static_cast<size_t>(std::find_if(hits.begin(), hits.end(), [](const SweepHit& h) { return h.blocks; }) - hits.begin());
    const bool blocked = wallAt < hits.size();
    const SweepHit wall = blocked ? hits[wallAt] : SweepHit{};
    const float reach = blocked ? std::max(0.0f, wall.fraction - kSkin / glm::length(motion)) : 1.0f;
    after = meetVolumes(0, wallAt, motion, reach);
    if (after == After::LostCollider) pos += motion;  // without its collider nothing stops it
    if (after != After::GoesOn) break;
    pos += motion * reach;
    if (!blocked) break;

    const bool fresh = !contains(struck, wall.collider) && !contains(b.touching, wall.collider);
    if (!contains(struck, wall.collider)) struck.push_back(wall.collider);
    if (fresh) {
      standAt(pos);
      deliverCollision(w, wall.collider, own, wall.contact);
      after = afterHandlers();
      if (after == After::LostCollider) pos += motion * (1 - reach);  // nothing stops it now
      if (after != After::GoesOn) break;
    }
    motion *= 1 - reach;
    if (!live(wall.collider)) continue;  // the surface went away as it was struck: the body goes on
    // The part of the motion into the surface is spent; the body slides on with the rest.
    const Vec3 n = wall.contact.normal;
    body.velocity -= n * std::min(0.0f, glm::dot(body.velocity, n));
    motion -= n * std::min(0.0f, glm::dot(motion, n));
  }
  if (after == After::BodyGone) return;
  if (!kinematic && after != After::Moved) t.setPosition(pos);  // a handler's placement wins
  b.lastPosition = t.position();
  if (live(own)) sync(mine);

  // The contact lists for the next sub-step: what this one touched, while both sides exist.
  if (const ColliderId now = colliderOf(body); now != own) {
    b.inside.clear();
    b.touching.clear();
    b.collider = now;
    return;
  }
  b.inside.assign(touched.begin(), touched.end());
  std::erase_if(b.inside, [&](ColliderId id) { return !live(id); });
  if (!moved) return;
  // A surface it slides along stays touched while the body keeps close to it, even in sub-steps
  // whose sweep does not quite reach it.
  hits.clear();
  if (!b.touching.empty() && live(own)) {
    Overlaps cb(hits, *this, solids, &mine.object);
    cb.m_closestDistanceThreshold = kStillTouching;
    world.contactTest(&mine.object, cb);
  }
  std::erase_if(b.touching, [&](ColliderId id) {
    return !live(id) || std::none_of(hits.begin(), hits.end(), [&](const SweepHit& h) { return h.collider == id; });
  });
  for (ColliderId id : struck)
    if (live(id) && !contains(b.touching, id)) b.touching.push_back(id);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physics(World& w) {
  const float dt = w.time().delta;
  if (!(dt > 0)) return;  // time scale 0: everything holds still
  const int substeps = std::clamp(static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-3f)), 1, kMaxSubsteps);
  const float h = dt / static_cast<float>(substeps);
  for (int s = 0; s < substeps; ++s) {
    impl_->syncAll();
    const uint32_t firstNew = impl_->nextSerial;  // bodies made by handlers wait for the next sub-step
    for (size_t i = 0; i < impl_->bodies.size(); ++i) {  // handlers may add slots: no iterators
      Impl::BodySlot& b = impl_->bodies[i];
      if (b.body && b.serial < firstNew) impl_->stepBody(w, b, gravity, h);
    }
  }
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
  const float length = glm::length(direction);
  if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
  impl_->syncAll();
  const Vec3 dir = direction / length;
  float reach = maxDistance;
  if (!std::isfinite(reach)) {
    // Unlimited: to the far side of every collider, which keeps the hit distance precise.
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 far = glm::max(glm::abs(toVec(lo) - origin), glm::abs(toVec(hi) - origin));
    reach = glm::length(far) + 1;
  }
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * reach);
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  // Bullet tests the filter both ways: the ray belongs to every group and looks for the masked
  // layers; every collider belongs to its layer's group and accepts everything.
  cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
  cb.m_collisionFilterMask = static_cast<int>(layerMask);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  Collider* c = impl_->live(impl_->idOf(cb.m_collisionObject));
  return RayHit{&c->object(), c, toVec(cb.m_hitPointWorld), glm::normalize(toVec(cb.m_hitNormalWorld)),
                cb.m_closestHitFraction * reach};
}

void PhysicsWorld::add(Collider& c) {
  std::unique_ptr<btConvexShape> shape = makeShape(c);
  int slot;
  if (!impl_->freeColliders.empty()) {
    slot = impl_->freeColliders.back();
    impl_->freeColliders.pop_back();
  } else {
    slot = static_cast<int>(impl_->colliders.size());
    impl_->colliders.emplace_back();
  }
  Impl::ColliderSlot& s = impl_->colliders[static_cast<size_t>(slot)];
  s.collider = &c;
  s.serial = impl_->nextSerial++;
  s.shape = std::move(shape);
  s.object.setCollisionShape(s.shape.get());
  s.object.setUserIndex(slot);
  c.physics_ = this;
  c.slot_ = slot;
  impl_->world.addCollisionObject(&s.object, layerBit(c.object().layer()), btBroadphaseProxy::AllFilter);
  impl_->sync(s);
}

void PhysicsWorld::remove(Collider& c) {
  Impl::ColliderSlot& s = impl_->colliders[static_cast<size_t>(c.slot_)];
  impl_->world.removeCollisionObject(&s.object);
  s.collider = nullptr;
  s.shape.reset();
  impl_->freeColliders.push_back(c.slot_);
  c.physics_ = nullptr;
  c.slot_ = -1;
}

void PhysicsWorld::add(Body& body) {
  int slot;
  if (!impl_->freeBodies.empty()) {
    slot = impl_->freeBodies.back();
    impl_->freeBodies.pop_back();
  } else {
    slot = static_cast<int>(impl_->bodies.size());
    Impl::BodySlot& fresh = impl_->bodies.emplace_back();
    fresh.inside.reserve(8);
    fresh.touching.reserve(8);
  }
  Impl::BodySlot& s = impl_->bodies[static_cast<size_t>(slot)];
  s.body = &body;
  s.serial = impl_->nextSerial++;
  s.lastPosition = body.transform().position();
  s.collider = {};
  s.inside.clear();
  s.touching.clear();
  body.physics_ = this;
  body.slot_ = slot;
}

void PhysicsWorld::remove(Body& body) {
  Impl::BodySlot& s = impl_->bodies[static_cast<size_t>(body.slot_)];
  s.body = nullptr;
  impl_->freeBodies.push_back(body.slot_);
  body.physics_ = nullptr;
  body.slot_ = -1;
}

}  // namespace tf
