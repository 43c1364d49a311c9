#pragma once
// Between the scene's math and Bullet's: vectors, rotations, and the Bullet shape of a collider.
// Used inside engine/physics only; nothing outside it sees Bullet.
#include <btBulletCollisionCommon.h>

#include <memory>

#include "engine/core/math.h"
#include "engine/physics/collider.h"

namespace tf {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// A new shape of the collider's configured size, unscaled; a convex hull without points is a
// scene error.
std::unique_ptr<btConvexShape> makeShape(const Collider& collider);

// The local scaling that gives a shape its object's world scale.
btVector3 shapeScaling(ColliderShape shape, Vec3 lossyScale);

}  // namespace tf
