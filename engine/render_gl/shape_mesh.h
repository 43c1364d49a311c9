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
  float paint = 0;  // 0 the material's colour, 1 an eye's dark
  // A leg's vertex: its share of the way from the hip to the foot (0 for all else), and the
  // leg's place in the walking stride (radians).
  Vec2 limb{0, 0};
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
};

// Builds a mesh a vertex and a triangle at a time.
class MeshBuilder {
 public:
  uint32_t vertex(Vec3 position, Vec3 normal, Vec2 uv, float paint = 0, Vec2 limb = {0, 0});
  // A triangle, turned if need be so that it faces the way its vertices' normals point.
  void triangle(uint32_t a, uint32_t b, uint32_t c);
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);  // a b c d around the edge
  // A thin sheet seen from both sides: the triangle twice, with opposite normals.
  void sheet(Vec3 a, Vec3 b, Vec3 c, Vec2 uvA, Vec2 uvB, Vec2 uvC);
  MeshData take() { return std::move(mesh_); }
  const MeshData& mesh() const { return mesh_; }

 private:
  MeshData mesh_;
};

// How finely a round mesh is made: Far for what covers a few dozen pixels at most, whose
// vertices would cost the frame more than its pixels.
enum class Detail { Near, Far };

MeshData makeShapeMesh(Shape shape, Detail detail = Detail::Near);

}  // namespace tf
