#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/broadphase.h"
#include "engine/physics/bullet_shapes.h"
#include "engine/physics/collider.h"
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

  // The shape fields a slot's Bullet shape was made from: a collider with the same ones takes a
  // free slot's shape as it is.
  struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    Vec3 size{0, 0, 0};
    float radius = 0, height = 0;
    std::vector<Vec3> points;
    bool fits(const Collider& c) const {
      if (c.shape != shape) return false;
      switch (shape) {
        case ColliderShape::Sphere: return c.radius == radius;
        case ColliderShape::Box: return c.size == size;
        case ColliderShape::Capsule: return c.radius == radius && c.height == height;
        case ColliderShape::ConvexHull: return c.points == points;
      }
      return false;
    }
  };
  // A free slot keeps its shape, so that the next collider of that shape costs no allocation. The
  // Bullet objects are in no Bullet world: the broadphase here finds them, Bullet tests their shapes.
  struct ColliderSlot {
    Collider* collider = nullptr;  // none: the slot is free
    uint32_t serial = 0;
    std::unique_ptr<btConvexShape> shape;
    ShapeKey key;
    btCollisionObject object;
    // What its placement was last worked out from (world rotation and scale, the collider's
    // centre), and what came of it.
    struct Placed {
      bool valid = false;
      Quat rotation;
      Vec3 scale, center;
      btMatrix3x3 basis;
      Vec3 offset;  // of the shape from the object, world axes
      btVector3 scaling;
    } placed;
    int group = 0;          // its object's layer bit: rays look for some layers only
    uint64_t syncedAt = 0;  // the transform change stamp its pose was taken at
    int body = -1;          // the body slot whose own collider this is, or none
  };
  struct BodySlot {
    Body* body = nullptr;  // none: the slot is free
    uint32_t serial = 0;
    Vec3 lastPosition{0, 0, 0};        // where the previous sub-step left it
    ColliderId own;                    // the collider on its object that moves with it, if any
    ColliderId collider;               // the collider its contact lists were made with
    std::vector<ColliderId> inside;    // trigger volumes its path touched in the previous sub-step
    std::vector<ColliderId> touching;  // solids it struck in the previous sub-step
    // Its path in the current sub-step, as the other bodies see it: planned before any body moves,
    // then the path it took.
    Vec3 pathFrom{0, 0, 0};  // its collider's centre, world
    Vec3 pathMotion{0, 0, 0};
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
    const GameObject* self;  // the body's object: it and its children move with it
    Wanted wanted;
    bool accepts(const Collider* c) const {
      if (!c) return false;
      if (wanted == Wanted::Solids && c->isTrigger) return false;
      if (wanted == Wanted::Triggers && !c->isTrigger) return false;
      return !isWithin(c->object(), *self);
    }
  };
  // Every collider the swept shape meets along the whole motion, not just the nearest. `shift`
  // carries a point met in a moving collider's own frame back into the world.
  struct EverySweepHit : btCollisionWorld::ConvexResultCallback {
    EverySweepHit(std::vector<SweepHit>& out, const Impl& impl, bool solidsBlock)
        : out(out), impl(impl), solidsBlock(solidsBlock) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const ColliderId id = impl.idOf(r.m_hitCollisionObject);
      const btVector3 normal = normalInWorldSpace
                                   ? r.m_hitNormalLocal
                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Bullet names it local, but a sweep's hit point is in world space.
      out.push_back({id,
                     r.m_hitFraction,
                     {toVec(r.m_hitPointLocal) + shift * r.m_hitFraction, glm::normalize(toVec(normal))},
                     solidsBlock && !impl.live(id)->isTrigger});
      return m_closestHitFraction;  // stays 1: the whole motion is searched
    }
    std::vector<SweepHit>& out;
    const Impl& impl;
    bool solidsBlock;
    Vec3 shift{0, 0, 0};
  };
  struct Overlaps : btCollisionWorld::ContactResultCallback {
    Overlaps(std::vector<SweepHit>& out, const Impl& impl, const btCollisionObject* self)
        : out(out), impl(impl), self(self) {}
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
      const btCollisionObject* other =
          a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
      out.push_back({impl.idOf(other), 0.0f, {}, false});
      return 0;
    }
    std::vector<SweepHit>& out;
    const Impl& impl;
    const btCollisionObject* self;
  };

  Impl() {
    hits.reserve(64);
    touched.reserve(64);
    struck.reserve(16);
  }
  ~Impl() {
    for (auto& made : colliders.made) {
      ColliderSlot& s = *made;
      if (s.collider) {
        s.collider->physics_ = nullptr;
        s.collider->slot_ = -1;
      }
    }
    for (auto& made : bodies.made)
      if (Body* body = made->body) {
        body->physics_ = nullptr;
        body->slot_ = -1;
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
  static bool contains(const std::vector<ColliderId>& list, ColliderId id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  }
  // Two bodies meet once: the one that moved first told both sides already.
  bool alreadyStruckBy(ColliderId struckCollider, ColliderId self) const {
    const int other = colliders[static_cast<size_t>(struckCollider.slot)].body;
    return other >= 0 && contains(bodies[static_cast<size_t>(other)].touching, self);
  }

  // ---- Which collider moves with which body (found when either registers, not per step) ----

  // `visit(slot)` for each registered collider on `object`, in order.
  template <class F>
  static void eachCollider(const GameObject& object, F&& visit) {
    for (int nth = 0; const Collider* c = object.get<Collider>(nth); ++nth)
      if (c->slot_ >= 0) visit(c->slot_);
  }
  void link(GameObject& object) {
    int bodySlot = -1;
    for (int nth = 0; const Body* body = object.get<Body>(nth); ++nth)
      if (body->slot_ >= 0) bodySlot = body->slot_;
    eachCollider(object, [&](int slot) { colliders[static_cast<size_t>(slot)].body = -1; });
    if (bodySlot >= 0) {
      BodySlot& b = bodies[static_cast<size_t>(bodySlot)];
      b.own = {};
      eachCollider(object, [&](int slot) {
        if (b.own.slot >= 0) return;
        b.own = {slot, colliders[static_cast<size_t>(slot)].serial};
        colliders[static_cast<size_t>(slot)].body = bodySlot;
      });
    }
    // A body's own collider is given a new box at every step: the broadphase keeps it apart.
    eachCollider(object, [&](int slot) { boxes.setMoving(slot, colliders[static_cast<size_t>(slot)].body >= 0); });
  }

  // ---- Following the objects ----

  // The box of the slot's shape turned by `basis` at `origin`, as Bullet gives it; a sphere's is worked out here.
  static void shapeBox(const ColliderSlot& s, const btMatrix3x3& basis, const btVector3& origin, btVector3& lo,
                       btVector3& hi) {
    if (s.key.shape != ColliderShape::Sphere) {
      s.shape->getAabb(btTransform(basis, origin), lo, hi);
      return;
    }
    const btScalar r = static_cast<const btSphereShape&>(*s.shape).getRadius();
    const btVector3 extent(r, r, r);
    lo = origin - extent;
    hi = origin + extent;
  }
  static void shapeBox(const ColliderSlot& s, const btTransform& pose, btVector3& lo, btVector3& hi) {
    shapeBox(s, pose.getBasis(), pose.getOrigin(), lo, hi);
  }

  struct Placement {
    btTransform pose;
    btVector3 scaling;
    bool kept;  // the turn and scaling of the last placement (which the slot holds)
  };
  // The pose and scaling of the slot's collider where its object is now. An object that only
  // moved since the last look keeps the turn, scaling and offset worked out then.
  static Placement placementOf(ColliderSlot& s) {
    const Collider& c = *s.collider;
    const auto [position, rotation, scale] = c.transform().worldPose();
    ColliderSlot::Placed& p = s.placed;
    const bool kept = p.valid && std::memcmp(&p.rotation, &rotation, sizeof(Quat)) == 0 &&
                      std::memcmp(&p.scale, &scale, sizeof(Vec3)) == 0 &&
                      std::memcmp(&p.center, &c.center, sizeof(Vec3)) == 0;
    if (!kept) {
      p = {true,
           rotation,
           scale,
           c.center,
           btMatrix3x3(toBt(rotation)),
           rotation * (c.center * scale),
           shapeScaling(c.shape, scale)};
    }
    return {btTransform(p.basis, toBt(position + p.offset)), p.scaling, kept};
  }
  // `box`: false when the caller sets the broadphase box itself right after (coverPath).
  void sync(ColliderSlot& s, bool box = true) {
    const Collider& c = *s.collider;
    if (c.transform().worldChangeStamp() <= s.syncedAt) return;  // not moved since: nothing to do
    s.syncedAt = Transform::now();
    const auto [pose, scaling, kept] = placementOf(s);
    const int group = layerBit(c.object().layer());
    const bool same = kept ? pose.getOrigin() == s.object.getWorldTransform().getOrigin()
                           : scaling == s.shape->getLocalScaling() && pose == s.object.getWorldTransform();
    if (same && s.group == group) return;
    if (!kept && scaling != s.shape->getLocalScaling()) s.shape->setLocalScaling(scaling);
    s.object.setWorldTransform(pose);
    s.group = group;
    if (box) {
      const Aabb b = standingBox(s);
      boxes.setBox(s.object.getUserIndex(), b.lo, b.hi);
    }
  }
  // The box a collider standing still is filed under: its shape's, and Bullet's contact margin
  // around it.
  static Aabb standingBox(const ColliderSlot& s) {
    Aabb b;
    shapeBox(s, s.object.getWorldTransform(), b.lo, b.hi);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    return {b.lo - margin, b.hi + margin};
  }
  // Colliders follow what moved since the last look (World::takeMoved): what stands still costs
  // nothing here.
  void syncMoved() {
    if (followed) followed->takeMoved([this](GameObject& o) { syncTree(o); });
  }
  void syncTree(GameObject& o) {
    int left = o.transform().followersBeneath();  // registered colliders on it and beneath it
    for (int nth = 0; left > 0; ++nth) {
      const Collider* c = o.get<Collider>(nth);
      if (!c) break;
      if (c->slot_ < 0) continue;
      sync(colliders[static_cast<size_t>(c->slot_)]);
      --left;
    }
    if (left == 0) return;  // none beneath it
    for (Transform* child : o.transform().children()) syncTree(child->object());
  }
  // Widens a moving collider's broadphase box to its whole path in this sub-step, so that every
  // other body's sweep finds it wherever along the path they meet.
  void coverPath(ColliderSlot& s, Vec3 from, Vec3 motion) {
    const btMatrix3x3& basis = s.object.getWorldTransform().getBasis();
    btVector3 lo, hi, lo2, hi2;
    shapeBox(s, basis, toBt(from), lo, hi);
    shapeBox(s, basis, toBt(from + motion), lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    boxes.setBox(s.object.getUserIndex(), lo, hi);
  }
  // Every collider that `filter` accepts and that touches `mine` where both stand, or comes within
  // `within` units of it: into `hits`, in slot order.
  void overlaps(ColliderSlot& mine, const Filter& filter, float within) {
    hits.clear();
    Overlaps cb(hits, *this, &mine.object);
    cb.m_closestDistanceThreshold = within;
    btVector3 lo, hi;
    shapeBox(mine, mine.object.getWorldTransform(), lo, hi);
    boxes.eachLooseBoxMeeting(lo, hi, [&](int slot) {
      ColliderSlot& s = colliders[static_cast<size_t>(slot)];
      if (&s != &mine && filter.accepts(s.collider)) world.contactPairTest(&mine.object, &s.object, cb);
    });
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

  // ---- Sweeping ----

  // Where the moving collider `mine`, swept from pose `from` by `motion`, meets the colliders
  // that `filter` accepts: into `hits`, in the order met. Another body's own collider is met in
  // the motion relative to its path through the same sub-step, so that the result does not depend
  // on which of the two moves first; every other collider stands where it is.
  void sweep(const ColliderSlot& mine, const btTransform& from, Vec3 motion, const Filter& filter, bool solidsBlock);
  // Both spheres: solved directly. Fraction of `motion` at which the sphere at `centre` of
  // `radius` first touches the one at `other` of `otherRadius`, moving by `otherMotion`.
  static std::optional<float> sphereMeetsSphere(Vec3 centre, float radius, Vec3 motion, Vec3 other, float otherRadius,
                                                Vec3 otherMotion);

  // ---- Moving one body ----

  void planPath(BodySlot& b, Vec3 gravity, float h);
  struct BodyStep;
  void stepBody(World& w, BodySlot& b, float h);

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  // A Bullet world that holds no objects, for its pair tests.
  btNullPairCache pairs;
  btDbvtBroadphase unused{&pairs};
  btCollisionWorld world{&dispatcher, &unused, &config};
  Broadphase boxes;

  // Slots by number, each staying where it was made (Bullet points at their objects).
  template <class T>
  struct Slots {
    std::vector<std::unique_ptr<T>> made;
    T& operator[](size_t i) { return *made[i]; }
    const T& operator[](size_t i) const { return *made[i]; }
    size_t size() const { return made.size(); }
    T& emplace_back() { return *made.emplace_back(std::make_unique<T>()); }
  };
  World* followed = nullptr;  // the world whose moves the colliders follow
  Slots<ColliderSlot> colliders;
  std::vector<int> freeColliders;
  Slots<BodySlot> bodies;
  std::vector<int> freeBodies;
  std::vector<int> spareBodies;  // made ahead, taken lowest first once no freed slot is left
  std::vector<int> liveBodies;   // the slots that hold a body, lowest first
  std::vector<int> stepping;     // the live bodies as a sub-step began
  uint32_t nextSerial = 1;

  // `shape`, made from `c`, becomes the slot's, with the fields it was made from.
  static void giveShape(ColliderSlot& s, const Collider& c, std::unique_ptr<btConvexShape> shape) {
    s.shape = std::move(shape);
    s.key = {c.shape, c.size, c.radius, c.height, c.points};
    s.object.setCollisionShape(s.shape.get());
  }
  int newColliderSlot(const Collider& c) {
    const int slot = static_cast<int>(colliders.size());
    ColliderSlot& s = colliders.emplace_back();
    giveShape(s, c, makeShape(c));
    s.object.setUserIndex(slot);
    boxes.reserve(colliders.size());
    return slot;
  }
  int newBodySlot() {
    BodySlot& fresh = bodies.emplace_back();
    fresh.inside.reserve(8);
    fresh.touching.reserve(8);
    liveBodies.reserve(bodies.size());
    stepping.reserve(bodies.size());
    return static_cast<int>(bodies.size()) - 1;
  }

  // One body's sub-step.
  std::vector<SweepHit> hits;
  std::vector<ColliderId> touched;
  std::vector<ColliderId> struck;
};

std::optional<float> PhysicsWorld::Impl::sphereMeetsSphere(Vec3 centre, float radius, Vec3 motion, Vec3 other,
                                                           float otherRadius, Vec3 otherMotion) {
  const Vec3 d = centre - other;
  const Vec3 m = motion - otherMotion;
  const float reach = radius + otherRadius;
  const float b = glm::dot(d, m);
  if (b >= 0) return std::nullopt;  // moving apart, or not moving relative to it
  const float c = glm::dot(d, d) - reach * reach;
  if (c <= 0) return 0.0f;  // touching already, and closing in
  const float a = glm::dot(m, m);
  const float disc = b * b - a * c;
  if (disc < 0) return std::nullopt;
  const float t = (-b - std::sqrt(disc)) / a;
  if (t >= 1) return std::nullopt;  // met at the very end: the next sub-step's to tell
  return std::max(0.0f, t);
}

void PhysicsWorld::Impl::sweep(const ColliderSlot& mine, const btTransform& from, Vec3 motion, const Filter& filter,
                               bool solidsBlock) {
  hits.clear();
  btVector3 lo, hi, lo2, hi2;
  shapeBox(mine, from, lo, hi);
  shapeBox(mine, from.getBasis(), from.getOrigin() + toBt(motion), lo2, hi2);
  lo.setMin(lo2);
  hi.setMax(hi2);

  const Vec3 start = toVec(from.getOrigin());
  const auto* mySphere =
      mine.collider->shape == ColliderShape::Sphere ? static_cast<const btSphereShape*>(mine.shape.get()) : nullptr;
  EverySweepHit cb(hits, *this, solidsBlock);
  boxes.eachBoxMeeting(lo, hi, [&](int slot) {
    ColliderSlot& s = colliders[static_cast<size_t>(slot)];
    if (&s == &mine || !filter.accepts(s.collider)) return;
    // Another body's collider: met in the motion relative to its own path.
    const bool moving = s.body >= 0 && bodies[static_cast<size_t>(s.body)].body;
    const Vec3 otherFrom =
        moving ? bodies[static_cast<size_t>(s.body)].pathFrom : toVec(s.object.getWorldTransform().getOrigin());
    const Vec3 otherMotion = moving ? bodies[static_cast<size_t>(s.body)].pathMotion : Vec3{0, 0, 0};
    const ColliderId id{slot, s.serial};
    const bool blocks = solidsBlock && !s.collider->isTrigger;
    if (mySphere && s.collider->shape == ColliderShape::Sphere) {
      const float r = mySphere->getRadius();
      const float otherR = static_cast<const btSphereShape*>(s.shape.get())->getRadius();
      const std::optional<float> f = sphereMeetsSphere(start, r, motion, otherFrom, otherR, otherMotion);
      if (!f) return;
      const Vec3 me = start + motion * *f;
      const Vec3 it = otherFrom + otherMotion * *f;
      const Vec3 apart = me - it;
      const float gap = glm::length(apart);
      const Vec3 n =
          gap > 0 ? apart / gap : (glm::length(motion - otherMotion) > 0 ? -glm::normalize(motion - otherMotion) : kUp);
      hits.push_back({id, *f, {it + n * otherR, n}, blocks});
      return;
    }
    btTransform otherPose = s.object.getWorldTransform();
    otherPose.setOrigin(toBt(otherFrom));
    btTransform relativeTo = from;
    relativeTo.setOrigin(from.getOrigin() + toBt(motion - otherMotion));
    cb.shift = otherMotion;
    btCollisionWorld::objectQuerySingle(mine.shape.get(), from, relativeTo, &s.object, s.shape.get(), otherPose, cb, 0);
  });
  // In the order met; colliders met at the same moment by slot, so that the order is the same
  // every run.
  std::sort(hits.begin(), hits.end(), [](const SweepHit& x, const SweepHit& y) {
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.collider.slot < y.collider.slot;
  });
}

void PhysicsWorld::Impl::planPath(BodySlot& b, Vec3 gravity, float h) {
  Body& body = *b.body;
  Transform& t = body.transform();
  if (!body.isKinematic) {
    if (body.useGravity) body.velocity += gravity * h;
    body.velocity *= 1.0f / (1.0f + std::max(0.0f, body.drag) * h);
  }
  Collider* own = live(b.own);
  if (!own) return;
  ColliderSlot& s = colliders[static_cast<size_t>(b.own.slot)];
  const Vec3 at = t.position();
  const Vec3 offset = toVec(s.object.getWorldTransform().getOrigin()) - at;
  b.pathFrom = (body.isKinematic ? b.lastPosition : at) + offset;
  b.pathMotion = body.isKinematic ? at - b.lastPosition : body.velocity * h;
  coverPath(s, b.pathFrom, b.pathMotion);
}

// One body's sub-step, in named steps that share its state.
struct PhysicsWorld::Impl::BodyStep {
  using Impl = PhysicsWorld::Impl;
  using ColliderId = Impl::ColliderId;
  enum class After { GoesOn, BodyGone, Moved, LostCollider };

  Impl& impl;
  World& w;
  Impl::BodySlot& b;
  Body& body;
  const uint32_t bodySerial;
  Transform& t;
  const bool kinematic;
  ColliderId own;
  Vec3 start{0, 0, 0};
  Vec3 motion{0, 0, 0};
  Vec3 pos{0, 0, 0};
  Vec3 placed{0, 0, 0};  // where the body stands while handlers run
  After after = After::GoesOn;

  BodyStep(Impl& impl, World& w, Impl::BodySlot& b)
      : impl(impl), w(w), b(b), body(*b.body), bodySerial(b.serial), t(body.transform()), kinematic(body.isKinematic) {}

  // Where it is and where its velocity (or code, for a kinematic body) takes it.
  void takeMotion(float h) {
    if (kinematic) {
      start = b.lastPosition;
      motion = t.position() - start;
    } else {
      start = t.position();
      motion = body.velocity * h;
    }
    pos = start;
    placed = t.position();
  }
  // A new collider, or none: whatever the old one touched is over.
  void followCollider() {
    own = b.own;
    if (own == b.collider) return;
    b.inside.clear();
    b.touching.clear();
    b.collider = own;
  }
  // Puts the body at `at` for the handlers that follow; kinematic bodies stay where code put them.
  void standAt(Vec3 at) {
    if (kinematic) return;
    t.setPosition(at);
    placed = t.position();
  }
  After afterHandlers() const {
    if (b.body != &body || b.serial != bodySerial) return After::BodyGone;
    if (t.position() != placed) return After::Moved;
    if (!impl.live(own)) return After::LostCollider;
    return After::GoesOn;
  }
  // Tells the volumes of hits [first, last) that the body was not in before, in order; the body
  // stands where it met each, no further than `reach` along `path`.
  After meetVolumes(size_t first, size_t last, Vec3 path, float reach) {
    for (size_t i = first; i < last; ++i) {
      const ColliderId volume = impl.hits[i].collider;
      if (Impl::contains(impl.touched, volume)) continue;
      impl.touched.push_back(volume);
      if (Impl::contains(b.inside, volume)) continue;  // it was inside already
      standAt(pos + path * std::min(impl.hits[i].fraction, reach));
      impl.deliverTrigger(w, volume, own);
      if (const After a = afterHandlers(); a != After::GoesOn) return a;
    }
    return After::GoesOn;
  }
  btTransform poseAt(Vec3 position, Vec3 offset) const {
    return btTransform(impl.colliders[static_cast<size_t>(own.slot)].object.getWorldTransform().getBasis(),
                       toBt(position + offset));
  }
  // Standing still: a volume that came to it, or was switched on around it, still counts.
  void standStill(const Impl::Filter& volumes) {
    impl.overlaps(impl.colliders[static_cast<size_t>(own.slot)], volumes, 0);
    after = meetVolumes(0, impl.hits.size(), motion, 0);
  }
  // Sweeps along the motion; the nearest solid stops the body just short of it, the volumes before
  // it are crossed, and the body slides on along the solid with what is left.
  void sweepAndSlide(const Impl::Filter& along, bool stoppedBySolids, Vec3 offset) {
    const Impl::ColliderSlot& mine = impl.colliders[static_cast<size_t>(own.slot)];
    for (int slide = 0; slide < kMaxSlides && glm::length(motion) >= kMinMove; ++slide) {
      impl.sweep(mine, poseAt(pos, offset), motion, along, stoppedBySolids);
      const auto& hits = impl.hits;
      const size_t wallAt = static_cast<size_t>(
          std::find_if(hits.begin(), hits.end(), [](const Impl::SweepHit& h) { return h.blocks; }) - hits.begin());
      const bool blocked = wallAt < hits.size();
      const Impl::SweepHit wall = blocked ? hits[wallAt] : Impl::SweepHit{};
      const float reach = blocked ? std::max(0.0f, wall.fraction - kSkin / glm::length(motion)) : 1.0f;
      after = wallAt > 0 ? meetVolumes(0, wallAt, motion, reach) : After::GoesOn;
      if (after == After::LostCollider) pos += motion;  // without its collider nothing stops it
      if (after != After::GoesOn) return;
      pos += motion * reach;
      if (!blocked) return;

      const bool fresh = !Impl::contains(impl.struck, wall.collider) && !Impl::contains(b.touching, wall.collider) &&
                         !impl.alreadyStruckBy(wall.collider, own);
      if (!Impl::contains(impl.struck, wall.collider)) impl.struck.push_back(wall.collider);
      if (fresh) {
        standAt(pos);
        impl.deliverCollision(w, wall.collider, own, wall.contact);
        after = afterHandlers();
        if (after == After::LostCollider) pos += motion * (1 - reach);  // nothing stops it now
        if (after != After::GoesOn) return;
      }
      motion *= 1 - reach;
      if (!impl.live(wall.collider)) continue;  // the surface went away as it was struck: the body goes on
      // The part of the motion into the surface is spent; the body slides on with the rest.
      const Vec3 n = wall.contact.normal;
      body.velocity -= n * std::min(0.0f, glm::dot(body.velocity, n));
      motion -= n * std::min(0.0f, glm::dot(motion, n));
    }
  }
  // The contact lists for the next sub-step: what this one touched, while both sides exist. A
  // surface it slides along stays touched while the body keeps close to it, even in sub-steps
  // whose sweep does not quite reach it.
  void keepContacts(bool moved, const Impl::Filter& solids) {
    if (b.own != own) {
      b.inside.clear();
      b.touching.clear();
      b.collider = b.own;
      return;
    }
    // Touching nothing now or before: the lists stay empty.
    if (impl.touched.empty() && impl.struck.empty() && b.inside.empty() && b.touching.empty()) return;
    b.inside.assign(impl.touched.begin(), impl.touched.end());
    std::erase_if(b.inside, [&](ColliderId id) { return !impl.live(id); });
    if (!moved) return;
    impl.hits.clear();
    if (!b.touching.empty() && impl.live(own))
      impl.overlaps(impl.colliders[static_cast<size_t>(own.slot)], solids, kStillTouching);
    std::erase_if(b.touching, [&](ColliderId id) {
      return !impl.live(id) || std::none_of(impl.hits.begin(), impl.hits.end(),
                                            [&](const Impl::SweepHit& h) { return h.collider == id; });
    });
    for (ColliderId id : impl.struck)
      if (impl.live(id) && !Impl::contains(b.touching, id)) b.touching.push_back(id);
  }
};

void PhysicsWorld::Impl::stepBody(World& w, BodySlot& b, float h) {
  BodyStep step(*this, w, b);
  step.takeMotion(h);
  step.followCollider();
  if (step.own.slot < 0) {  // moves and touches nothing
    if (!step.kinematic) step.t.setPosition(step.start + step.motion);
    b.lastPosition = step.t.position();
    return;
  }
  ColliderSlot& mine = colliders[static_cast<size_t>(step.own.slot)];
  const Collider& ownCollider = *mine.collider;
  const Vec3 offset = toVec(mine.object.getWorldTransform().getOrigin()) - step.placed;
  const bool stoppedBySolids = !step.kinematic && !ownCollider.isTrigger;
  const GameObject* self = &b.body->object();
  const Filter volumes{self, ownCollider.isTrigger ? Wanted::Everything : Wanted::Triggers};
  const Filter along{self, stoppedBySolids ? Wanted::Everything : volumes.wanted};
  const Filter solids{self, Wanted::Solids};

  touched.clear();
  struck.clear();
  const bool moved = glm::length(step.motion) >= kMinMove;
  if (moved)
    step.sweepAndSlide(along, stoppedBySolids, offset);
  else
    step.standStill(volumes);
  if (step.after == BodyStep::After::BodyGone) return;
  if (!step.kinematic && step.after != BodyStep::After::Moved)
    step.t.setPosition(step.pos);  // a handler's placement wins
  b.lastPosition = step.t.position();
  if (live(step.own)) {
    sync(mine, /*box=*/false);
    // The others see the path it took.
    b.pathFrom = step.start + offset;
    b.pathMotion = toVec(mine.object.getWorldTransform().getOrigin()) - b.pathFrom;
    coverPath(mine, b.pathFrom, b.pathMotion);
  }
  step.keepContacts(moved, solids);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physics(World& w) {
  const float dt = w.time().delta;
  if (!(dt > 0)) {  // time scale 0: everything holds still; colliders still take the poses given them
    impl_->syncMoved();
    return;
  }
  const int substeps = std::clamp(static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-3f)), 1, kMaxSubsteps);
  const float h = dt / static_cast<float>(substeps);
  for (int s = 0; s < substeps; ++s) {
    impl_->syncMoved();
    const uint32_t firstNew = impl_->nextSerial;  // bodies made by handlers wait for the next sub-step
    // Handlers may add and remove bodies: the sub-step goes through those there as it began.
    impl_->stepping.assign(impl_->liveBodies.begin(), impl_->liveBodies.end());
    // Every body's path is planned before any moves: each meets the others where they are at the
    // same moment of the sub-step.
    for (int i : impl_->stepping) impl_->planPath(impl_->bodies[static_cast<size_t>(i)], gravity, h);
    for (int i : impl_->stepping) {
      Impl::BodySlot& b = impl_->bodies[static_cast<size_t>(i)];
      if (b.body && b.serial < firstNew) impl_->stepBody(w, b, h);
    }
  }
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
  const float length = glm::length(direction);
  if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
  impl_->syncMoved();
  const Vec3 dir = direction / length;
  float reach = maxDistance;
  if (!std::isfinite(reach)) {
    // Unlimited: to the far side of every collider, which keeps the hit distance precise.
    btVector3 lo(0, 0, 0), hi(0, 0, 0);
    impl_->boxes.looseBounds(lo, hi);
    const Vec3 far = glm::max(glm::abs(toVec(lo) - origin), glm::abs(toVec(hi) - origin));
    reach = glm::length(far) + 1;
  }
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * reach);
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  const btTransform fromPose(btQuaternion::getIdentity(), from);
  const btTransform toPose(btQuaternion::getIdentity(), to);
  // The first collider met wins a tie.
  impl_->boxes.eachLooseBoxOnRay(from, to, [&](int slot) {
    if (cb.m_closestHitFraction == 0) return false;  // nothing can be nearer
    Impl::ColliderSlot& s = impl_->colliders[static_cast<size_t>(slot)];
    if (s.group & static_cast<int>(layerMask))
      btCollisionWorld::rayTestSingle(fromPose, toPose, &s.object, s.shape.get(), s.object.getWorldTransform(), cb);
    return true;
  });
  if (!cb.hasHit()) return std::nullopt;
  Collider* c = impl_->live(impl_->idOf(cb.m_collisionObject));
  return RayHit{&c->object(), c, toVec(cb.m_hitPointWorld), glm::normalize(toVec(cb.m_hitNormalWorld)),
                cb.m_closestHitFraction * reach};
}

void PhysicsWorld::reserve(const Collider& c) {
  if (c.shape == ColliderShape::ConvexHull && c.points.empty()) return;  // told when it is enabled
  impl_->freeColliders.push_back(impl_->newColliderSlot(c));
  impl_->freeColliders.reserve(impl_->colliders.size());
}

void PhysicsWorld::add(Collider& c) {
  if (!impl_->followed) {
    impl_->followed = &c.world();
    impl_->followed->followMoves();
  }
  std::vector<int>& free = impl_->freeColliders;
  // The latest freed slot of the same shape, else the latest freed one, else a new one.
  auto fits = std::find_if(free.rbegin(), free.rend(),
                           [&](int i) { return impl_->colliders[static_cast<size_t>(i)].key.fits(c); });
  int slot;
  if (fits != free.rend()) {
    slot = *fits;
    free.erase(std::next(fits).base());
  } else if (!free.empty()) {
    std::unique_ptr<btConvexShape> shape = makeShape(c);
    slot = free.back();
    free.pop_back();
    Impl::giveShape(impl_->colliders[static_cast<size_t>(slot)], c, std::move(shape));
  } else {
    slot = impl_->newColliderSlot(c);
  }
  Impl::ColliderSlot& s = impl_->colliders[static_cast<size_t>(slot)];
  s.collider = &c;
  s.serial = impl_->nextSerial++;
  c.physics_ = this;
  c.slot_ = slot;
  s.syncedAt = 0;
  s.body = -1;
  // Filed under exactly its box, wherever the slot's last collider was.
  s.placed.valid = false;
  const auto [pose, scaling, kept] = Impl::placementOf(s);
  if (scaling != s.shape->getLocalScaling()) s.shape->setLocalScaling(scaling);
  s.object.setWorldTransform(pose);
  s.group = layerBit(c.object().layer());
  const Aabb box = Impl::standingBox(s);
  impl_->boxes.insert(slot, box.lo, box.hi);
  c.transform().addFollowers(1);
  impl_->sync(s);
  impl_->link(c.object());
}

void PhysicsWorld::remove(Collider& c, bool relink) {
  Impl::ColliderSlot& s = impl_->colliders[static_cast<size_t>(c.slot_)];
  impl_->boxes.erase(c.slot_);
  s.collider = nullptr;
  s.body = -1;
  impl_->freeColliders.push_back(c.slot_);
  c.physics_ = nullptr;
  c.slot_ = -1;
  if (!relink) return;  // its object is being torn down, its parents perhaps already gone
  c.transform().addFollowers(-1);
  impl_->link(c.object());
}

void PhysicsWorld::reserve(const Body&) {
  impl_->spareBodies.insert(impl_->spareBodies.begin(), impl_->newBodySlot());
  impl_->freeBodies.reserve(impl_->bodies.size());
}

void PhysicsWorld::add(Body& body) {
  int slot;
  if (!impl_->freeBodies.empty()) {
    slot = impl_->freeBodies.back();
    impl_->freeBodies.pop_back();
  } else if (!impl_->spareBodies.empty()) {
    slot = impl_->spareBodies.back();
    impl_->spareBodies.pop_back();
  } else {
    slot = impl_->newBodySlot();
  }
  Impl::BodySlot& s = impl_->bodies[static_cast<size_t>(slot)];
  std::vector<int>& live = impl_->liveBodies;
  live.insert(std::upper_bound(live.begin(), live.end(), slot), slot);
  s.body = &body;
  s.serial = impl_->nextSerial++;
  s.lastPosition = body.transform().position();
  s.collider = {};
  s.own = {};
  s.pathFrom = s.lastPosition;
  s.pathMotion = {0, 0, 0};
  s.inside.clear();
  s.touching.clear();
  body.physics_ = this;
  body.slot_ = slot;
  impl_->link(body.object());
}

void PhysicsWorld::remove(Body& body, bool relink) {
  Impl::BodySlot& s = impl_->bodies[static_cast<size_t>(body.slot_)];
  std::vector<int>& live = impl_->liveBodies;
  live.erase(std::lower_bound(live.begin(), live.end(), body.slot_));
  s.body = nullptr;
  s.own = {};
  impl_->freeBodies.push_back(body.slot_);
  body.physics_ = nullptr;
  body.slot_ = -1;
  if (relink) impl_->link(body.object());
}

}  // namespace tf
