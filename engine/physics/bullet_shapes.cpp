#include "engine/physics/bullet_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_error.h"

namespace tf {

namespace {
constexpr float kMinScale = 1e-4f;  // a shape scaled to nothing keeps this much of its size
}  // namespace

std::unique_ptr<btConvexShape> makeShape(const Collider& c) {
  // Boxes and hulls get no margin: Bullet's default rounding (0.04 units) would swallow thin
  // volumes and fatten the rest.
  switch (c.shape) {
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(std::abs(c.radius));
    case ColliderShape::Box: {
      auto box = std::make_unique<btBoxShape>(toBt(glm::abs(c.size) * 0.5f));
      box->setMargin(0);
      return box;
    }
    case ColliderShape::Capsule: {
      const float radius = std::abs(c.radius);
      return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, c.height - 2 * radius));
    }
    case ColliderShape::ConvexHull: {
      if (c.points.empty()) throw SceneError("a convex hull collider needs points");
      auto hull = std::make_unique<btConvexHullShape>(&c.points[0].x, static_cast<int>(c.points.size()),
                                                      static_cast<int>(sizeof(Vec3)));
      hull->setMargin(0);
      return hull;
    }
  }
  throw SceneError("unknown collider shape");
}

// Spheres stay round (the largest axis wins); capsules keep round ends (the radius follows the
// larger of x and z, the length follows y).
btVector3 shapeScaling(ColliderShape shape, Vec3 lossyScale) {
  const Vec3 s = glm::max(glm::abs(lossyScale), Vec3(kMinScale));
  switch (shape) {
    case ColliderShape::Sphere: {
      const float m = std::max({s.x, s.y, s.z});
      return {m, m, m};
    }
    case ColliderShape::Capsule: {
      const float r = std::max(s.x, s.z);
      return {r, s.y, r};
    }
    default: return toBt(s);
  }
}

}  // namespace tf
