#include "engine/render_gl/shape_mesh.h"

#include <cmath>
#include <vector>

namespace tf {

namespace {

// Around the round shapes, and from pole to pole of the sphere, by Detail.
constexpr int kSegments[] = {24, 8};
constexpr int kRings[] = {12, 6};
// The plane's cells are a kPlaneCells-th of a side across its middle kPlaneMiddleCells (a quarter
// of each side), kPlaneEdgeStep times as wide beyond them. The game's planes (the floor, the surface) are
// seen from over their middle, and their light and fog are worked out per vertex: further out
// they are seen only where the water has all but hidden them, and there the finer cells' edges
// cost a software rasteriser much and show nothing.
constexpr int kPlaneCells = 32;
constexpr int kPlaneMiddleCells = 8;
constexpr int kPlaneEdgeStep = 2;
constexpr float kPi = glm::pi<float>();

// The round shapes, on top of the plain builder.
class ShapeBuilder : public MeshBuilder {
 public:
  explicit ShapeBuilder(Detail detail)
      : segments_(kSegments[static_cast<int>(detail)]), rings_(kRings[static_cast<int>(detail)]) {}
  int rings() const { return rings_; }

  // A surface of revolution about y: `profile(t)` gives (radius, y, normal radial part, normal y)
  // for t in 0..1 from bottom to top.
  template <class Profile>
  void revolve(int steps, Profile profile, float v0, float v1) {
    const uint32_t first = static_cast<uint32_t>(mesh().vertices.size());
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      const glm::vec4 p = profile(t);
      for (int s = 0; s <= segments_; ++s) {
        const float u = static_cast<float>(s) / static_cast<float>(segments_);
        const float angle = u * 2 * kPi;
        const float c = std::cos(angle), sn = std::sin(angle);
        vertex({p.x * c, p.y, p.x * sn}, {p.z * c, p.w, p.z * sn}, {u, v0 + (v1 - v0) * t});
      }
    }
    const uint32_t row = static_cast<uint32_t>(segments_) + 1;
    for (int i = 0; i < steps; ++i)
      for (uint32_t s = 0; s < static_cast<uint32_t>(segments_); ++s) {
        const uint32_t a = first + static_cast<uint32_t>(i) * row + s;
        quad(a, a + 1, a + 1 + row, a + row);
      }
  }
  // A flat disc of radius 0.5 at height y facing up (+1) or down (-1).
  void disc(float y, float facing) {
    const uint32_t centre = vertex({0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    const float segments = static_cast<float>(segments_);
    for (int s = 0; s < segments_; ++s) {
      const float a0 = static_cast<float>(s) / segments * 2 * kPi, a1 = static_cast<float>(s + 1) / segments * 2 * kPi;
      const uint32_t p0 = vertex({0.5f * std::cos(a0), y, 0.5f * std::sin(a0)}, {0, facing, 0},
                                 {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)});
      const uint32_t p1 = vertex({0.5f * std::cos(a1), y, 0.5f * std::sin(a1)}, {0, facing, 0},
                                 {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
      triangle(centre, p0, p1);
    }
  }
  // The plane: a square of side 1 in x-z facing up, in quads along the lines at `at` (0 .. 1)
  // both ways.
  void grid(const std::vector<float>& at) {
    const uint32_t first = static_cast<uint32_t>(mesh().vertices.size());
    for (const float v : at)
      for (const float u : at) vertex({u - 0.5f, 0, v - 0.5f}, kUp, {u, v});
    const uint32_t row = static_cast<uint32_t>(at.size()), cells = row - 1;
    for (uint32_t j = 0; j < cells; ++j)
      for (uint32_t i = 0; i < cells; ++i) {
        const uint32_t a = first + j * row + i;
        quad(a, a + 1, a + 1 + row, a + row);
      }
  }
  // A square face of side 1 centred at `normal` × 0.5 (or at the origin for `offset` 0).
  void face(Vec3 normal, Vec3 uAxis, Vec3 vAxis, float offset) {
    const Vec3 c = normal * offset;
    const uint32_t a = vertex(c - 0.5f * uAxis - 0.5f * vAxis, normal, {0, 0});
    const uint32_t b = vertex(c + 0.5f * uAxis - 0.5f * vAxis, normal, {1, 0});
    const uint32_t d = vertex(c + 0.5f * uAxis + 0.5f * vAxis, normal, {1, 1});
    const uint32_t e = vertex(c - 0.5f * uAxis + 0.5f * vAxis, normal, {0, 1});
    quad(a, b, d, e);
  }

 private:
  int segments_, rings_;
};

// Where the plane's grid lines cross a side (0 .. 1): kPlaneCells steps in the middle, wider
// steps out to the edges.
std::vector<float> planeLines() {
  std::vector<float> at;
  const int middleFrom = (kPlaneCells - kPlaneMiddleCells) / 2, middleTo = middleFrom + kPlaneMiddleCells;
  for (int i = 0; i <= kPlaneCells; i += (i >= middleFrom && i < middleTo) ? 1 : kPlaneEdgeStep)
    at.push_back(static_cast<float>(i) / kPlaneCells);
  return at;
}

// Half-ellipsoid cap: radius 0.5, height h, its flat side at y = base, bulging along `up` (±1).
glm::vec4 capProfile(float t, float base, float h, float up) {
  const float theta = t * kPi / 2;  // 0 at the rim, π/2 at the pole
  const float r = 0.5f * std::cos(theta), y = base + up * h * std::sin(theta);
  return {r, y, std::cos(theta) / 0.5f, up * std::sin(theta) / h};
}

}  // namespace

uint32_t MeshBuilder::vertex(Vec3 position, Vec3 normal, Vec2 uv, float paint, Vec2 limb) {
  mesh_.vertices.push_back({position, glm::normalize(normal), uv, paint, limb});
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
  const auto& v = mesh_.vertices;
  const Vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
  if (glm::dot(face, face) < 1e-14f) return;  // degenerate: a pole's sliver
  const Vec3 outward = v[a].normal + v[b].normal + v[c].normal;
  // x right and y up on the screen with z into it: counter-clockwise there means the cross
  // product points away from the viewer, against the outward normal.
  if (glm::dot(face, outward) > 0) std::swap(b, c);
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

void MeshBuilder::quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  triangle(a, b, c);
  triangle(a, c, d);
}

void MeshBuilder::sheet(Vec3 a, Vec3 b, Vec3 c, Vec2 uvA, Vec2 uvB, Vec2 uvC) {
  const Vec3 face = glm::cross(b - a, c - a);
  if (glm::dot(face, face) < 1e-14f) return;
  for (const float side : {1.0f, -1.0f}) {
    const Vec3 n = side * face;
    triangle(vertex(a, n, uvA), vertex(b, n, uvB), vertex(c, n, uvC));
  }
}

MeshData makeShapeMesh(Shape shape, Detail detail) {
  ShapeBuilder b(detail);
  switch (shape) {
    case Shape::Sphere:
      b.revolve(
          b.rings(),
          [](float t) {
            const float phi = (t - 0.5f) * kPi;
            return glm::vec4{0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)};
          },
          0, 1);
      break;
    case Shape::Box:
      b.face(kRight, kForward, kUp, 0.5f);
      b.face(-kRight, kForward, kUp, 0.5f);
      b.face(kUp, kRight, kForward, 0.5f);
      b.face(-kUp, kRight, kForward, 0.5f);
      b.face(kForward, kRight, kUp, 0.5f);
      b.face(-kForward, kRight, kUp, 0.5f);
      break;
    case Shape::Capsule:  // a body of half the height between two half-ellipsoid caps
      b.revolve(
          b.rings() / 2, [](float t) { return capProfile(1 - t, -0.25f, 0.25f, -1); }, 0, 0.25f);
      b.revolve(
          1,
          [](float t) {
            return glm::vec4{0.5f, -0.25f + 0.5f * t, 1, 0};
          },
          0.25f, 0.75f);
      b.revolve(
          b.rings() / 2, [](float t) { return capProfile(t, 0.25f, 0.25f, 1); }, 0.75f, 1);
      break;
    case Shape::Cone:  // the side leans in by 0.5 over a height of 1: its normal is (1, 0.5)
      b.revolve(
          1,
          [](float t) {
            return glm::vec4{0.5f * (1 - t), t - 0.5f, 1, 0.5f};
          },
          0, 1);
      b.disc(-0.5f, -1);
      break;
    case Shape::Cylinder:
      b.revolve(
          1,
          [](float t) {
            return glm::vec4{0.5f, t - 0.5f, 1, 0};
          },
          0, 1);
      b.disc(0.5f, 1);
      b.disc(-0.5f, -1);
      break;
    case Shape::Plane:  // finely meshed: the light and the fog are worked out per vertex
      b.grid(planeLines());
      break;
    case Shape::Quad: b.face(-kForward, kRight, kUp, 0); break;
  }
  return b.take();
}

}  // namespace tf
