#pragma once
// The triangle meshes of the renderer's shapes, each filling the unit box about the origin (the
// renderer's `size` and the object's scale stretch it). Front faces wind counter-clockwise as
// seen on the screen; texture coordinates run 0..1 once over each shape (around and up for the
// round ones, across each face for the box).
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace tf {

inline constexpr int kShapeCount = static_cast<int>(Shape::Quad) + 1;

struct MeshVertex {
  Vec3 position;
  Vec3 normal;  // outward, unit length
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
};

MeshData makeShapeMesh(Shape shape);

}  // namespace tf
