#include "engine/render_gl/creature_mesh.h"

#include <algorithm>
#include <cmath>

namespace tf {

namespace {

// Along the spine and around the body, by Detail.
constexpr int kRingsOf[] = {20, 8};
constexpr int kAroundOf[] = {14, 8};
constexpr float kPi = glm::pi<float>();

class CreatureBuilder : public MeshBuilder {
 public:
  CreatureBuilder(const CreatureBody& body, Detail detail)
      : body_(body), rings_(kRingsOf[static_cast<int>(detail)]), around_(kAroundOf[static_cast<int>(detail)]) {}

  // Half-width of the body at share `s` of the spine: the profile smoothed between its points.
  float radius(float s) const {
    const std::vector<float>& p = body_.profile;
    if (p.empty()) return 0;
    if (p.size() == 1) return p[0];
    const float at = std::clamp(s, 0.0f, 1.0f) * static_cast<float>(p.size() - 1);
    const size_t i = std::min(static_cast<size_t>(at), p.size() - 2);
    const float t = at - static_cast<float>(i);
    const float smooth = t * t * (3 - 2 * t);
    return std::max(p[i] + (p[i + 1] - p[i]) * smooth, 0.0f);
  }
  float halfWidth(float s) const { return 0.5f * body_.width * radius(s); }
  float halfHeight(float s) const { return 0.5f * body_.height * radius(s); }

  void loft() {
    const uint32_t first = static_cast<uint32_t>(mesh().vertices.size());
    for (int i = 0; i <= rings_; ++i) {
      const float s = static_cast<float>(i) / rings_;
      const float ds = 0.5f / rings_;
      const float hw = std::max(halfWidth(s), 1e-4f), hh = std::max(halfHeight(s), 1e-4f);
      // How fast the section grows along the spine, for the normals' lean towards the head.
      const float grow = (radius(s + ds) - radius(s - ds)) / (2 * ds) / std::max(radius(s), 1e-3f);
      for (int a = 0; a <= around_; ++a) {
        const float angle = static_cast<float>(a) / around_ * 2 * kPi;
        const float c = std::cos(angle), sn = std::sin(angle);
        const Vec3 position{hw * c, hh * sn, s - 0.5f};
        const Vec3 normal{c / hw, sn / hh, -grow};
        vertex(position, normal, {s, position.x});
      }
    }
    const uint32_t row = static_cast<uint32_t>(around_) + 1;
    for (uint32_t i = 0; i < static_cast<uint32_t>(rings_); ++i)
      for (uint32_t a = 0; a < static_cast<uint32_t>(around_); ++a) {
        const uint32_t v = first + i * row + a;
        quad(v, v + 1, v + 1 + row, v + row);
      }
    // Close the ends where the profile leaves them open.
    for (const int end : {0, rings_}) {
      const float s = static_cast<float>(end) / rings_;
      const Vec3 facing{0, 0, end == 0 ? -1.0f : 1.0f};
      const uint32_t centre = vertex({0, 0, s - 0.5f}, facing, {s, 0});
      const uint32_t ring = first + static_cast<uint32_t>(end) * row;
      for (uint32_t a = 0; a < static_cast<uint32_t>(around_); ++a) {
        const MeshVertex& p = mesh().vertices[ring + a];
        const MeshVertex& q = mesh().vertices[ring + a + 1];
        triangle(centre, vertex(p.position, facing, p.uv), vertex(q.position, facing, q.uv));
      }
    }
  }

  // A forked tail fin at the tail end, upright or lying flat.
  void tail() {
    if (body_.tailFin <= 0) return;
    const float root = 0.14f;
    const Vec3 base{0, 0, root - 0.5f};
    const Vec3 notch{0, 0, -0.44f};
    const float reach = body_.tailFin;
    for (const float side : {1.0f, -1.0f}) {
      const Vec3 tip = body_.flatTail ? Vec3{side * reach, 0, -0.5f} : Vec3{0, side * reach, -0.5f};
      const Vec3 rootEdge = body_.flatTail ? Vec3{side * halfWidth(root) * 0.5f, 0, root - 0.5f}
                                           : Vec3{0, side * halfHeight(root) * 0.5f, root - 0.5f};
      sheet(base, tip, notch, uvOf(base), uvOf(tip), uvOf(notch));
      sheet(base, rootEdge, tip, uvOf(base), uvOf(rootEdge), uvOf(tip));
    }
  }

  // A swept fin on the back, a little behind the middle.
  void dorsal() {
    if (body_.dorsalFin <= 0) return;
    const float front = 0.62f, back = 0.42f;
    const Vec3 a{0, halfHeight(front) * 0.9f, front - 0.5f}, b{0, halfHeight(back) * 0.9f, back - 0.5f};
    const Vec3 apex{0, std::min(halfHeight(0.5f) + body_.dorsalFin, 0.5f), back - 0.56f};
    sheet(a, b, apex, uvOf(a), uvOf(b), uvOf(apex));
  }

  // Side fins behind the head, swept back and a little down.
  void sides() {
    if (body_.sideFins <= 0) return;
    const float front = 0.7f, back = 0.56f;
    for (const float side : {1.0f, -1.0f}) {
      const Vec3 a{side * halfWidth(front) * 0.9f, -halfHeight(front) * 0.3f, front - 0.5f};
      const Vec3 b{side * halfWidth(back) * 0.9f, -halfHeight(back) * 0.3f, back - 0.5f};
      const Vec3 tip{side * (halfWidth(0.6f) + body_.sideFins), -halfHeight(0.6f) * 0.8f, back - 0.58f};
      sheet(a, b, tip, uvOf(a), uvOf(b), uvOf(tip));
    }
  }

  // Two dark eyes on the sides of the head.
  void eyes() {
    if (body_.eyes <= 0) return;
    const float at = 0.86f, r = body_.eyes / 2;
    for (const float side : {1.0f, -1.0f}) {
      const Vec3 centre{side * halfWidth(at) * 0.8f, halfHeight(at) * 0.35f, at - 0.5f};
      ball(centre, r, 1);
    }
  }

  // Thin strands hanging from the rim of the tail end, beyond the box.
  void tentacles() {
    for (int k = 0; k < body_.tentacles; ++k) {
      const float angle = (static_cast<float>(k) + 0.5f) / static_cast<float>(body_.tentacles) * 2 * kPi;
      const Vec3 out{std::cos(angle), std::sin(angle), 0};
      const Vec3 root{out.x * halfWidth(0.05f) * 0.8f, out.y * halfHeight(0.05f) * 0.8f, -0.47f};
      tube(root, root + Vec3{out.x * 0.05f, out.y * 0.05f, -body_.tentacleLength}, 0.025f, 0.008f);
    }
  }

  // Pairs of legs from the body's sides down to the floor of the box. They walk in the vertex
  // shader: neighbours, and the two of a pair, half a stride apart.
  void legs() {
    for (int k = 0; k < body_.legs; ++k) {
      const float s = 0.25f + 0.5f * (static_cast<float>(k) + 0.5f) / static_cast<float>(body_.legs);
      for (const float side : {1.0f, -1.0f}) {
        const float stride = kPi * static_cast<float>((k + (side > 0 ? 0 : 1)) % 2);
        const Vec3 hip{side * halfWidth(s) * 0.8f, 0, s - 0.5f};
        const Vec3 knee{side * (halfWidth(s) + (0.5f - halfWidth(s)) * 0.7f), halfHeight(s) * 0.8f, s - 0.5f};
        const Vec3 foot{side * 0.46f, -0.48f, s - 0.5f + (s - 0.5f) * 0.3f};
        tube(hip, knee, 0.05f, 0.04f, {0, stride}, {0.5f, stride});
        tube(knee, foot, 0.04f, 0.02f, {0.5f, stride}, {1, stride});
      }
    }
  }

 private:
  static Vec2 uvOf(Vec3 p) { return {p.z + 0.5f, p.x}; }

  void ball(Vec3 centre, float r, float paint) {
    constexpr int kSteps = 6;
    const uint32_t first = static_cast<uint32_t>(mesh().vertices.size());
    for (int i = 0; i <= kSteps; ++i) {
      const float phi = (static_cast<float>(i) / kSteps - 0.5f) * kPi;
      for (int a = 0; a <= kSteps; ++a) {
        const float theta = static_cast<float>(a) / kSteps * 2 * kPi;
        const Vec3 n{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
        const Vec3 p = centre + r * n;
        vertex(p, n, uvOf(p), paint);
      }
    }
    const uint32_t row = kSteps + 1;
    for (uint32_t i = 0; i < kSteps; ++i)
      for (uint32_t a = 0; a < kSteps; ++a) {
        const uint32_t v = first + i * row + a;
        quad(v, v + 1, v + 1 + row, v + row);
      }
  }

  // A four-sided tube from `a` to `b`, narrowing from radius `ra` to `rb`; a leg's with its
  // limb values at each end (MeshVertex::limb).
  void tube(Vec3 a, Vec3 b, float ra, float rb, Vec2 limbA = {0, 0}, Vec2 limbB = {0, 0}) {
    const Vec3 along = glm::normalize(b - a);
    const Vec3 helper = std::abs(along.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = glm::normalize(glm::cross(along, helper)), v = glm::cross(along, u);
    constexpr int kSides = 4;
    const uint32_t first = static_cast<uint32_t>(mesh().vertices.size());
    for (int end = 0; end < 2; ++end) {
      const Vec3 c = end ? b : a;
      const float r = end ? rb : ra;
      for (int k = 0; k <= kSides; ++k) {
        const float angle = static_cast<float>(k) / kSides * 2 * kPi;
        const Vec3 n = std::cos(angle) * u + std::sin(angle) * v;
        const Vec3 p = c + r * n;
        vertex(p, n, uvOf(p), 0, end ? limbB : limbA);
      }
    }
    const uint32_t row = kSides + 1;
    for (uint32_t k = 0; k < kSides; ++k) quad(first + k, first + k + 1, first + row + k + 1, first + row + k);
  }

  const CreatureBody& body_;
  const int rings_, around_;
};

}  // namespace

MeshData makeCreatureMesh(const CreatureBody& body, Detail detail) {
  CreatureBuilder b(body, detail);
  b.loft();
  b.tail();
  b.dorsal();
  b.sides();
  b.eyes();
  b.tentacles();
  b.legs();
  return b.take();
}

}  // namespace tf
