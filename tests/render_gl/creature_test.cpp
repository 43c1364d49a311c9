// Creatures' bodies: the mesh a body's numbers make, and the creature in the picture.
#include <gtest/gtest.h>

#include "engine/render/creature_shape.h"
#include "engine/render/render_settings.h"
#include "engine/render_gl/creature_mesh.h"
#include "tests/render_gl/picture_fixture.h"

namespace tf::testing {
namespace {

struct Kind {
  const char* name;
  CreatureBody body;
};
const Kind kKinds[] = {
    {"fish",
     {.profile = {0.1f, 0.3f, 0.75f, 1, 0.95f, 0.6f, 0.25f},
      .width = 0.6f,
      .height = 0.75f,
      .tailFin = 0.42f,
      .dorsalFin = 0.15f,
      .sideFins = 0.12f,
      .eyes = 0.09f}},
    {"whale", {.profile = {0.05f, 0.45f, 1, 0.65f}, .width = 0.5f, .height = 0.85f, .tailFin = 0.5f, .flatTail = true}},
    {"ray", {.profile = {0.02f, 0.05f, 0.9f, 1, 0.45f}, .width = 1, .height = 0.5f, .eyes = 0.03f}},
    {"crab", {.profile = {0.55f, 1, 0.6f}, .width = 0.6f, .height = 0.5f, .eyes = 0.1f, .legs = 3}},
    {"jelly", {.profile = {0.85f, 1, 0.6f, 0.2f}, .tentacles = 8, .tentacleLength = 1.4f}},
};

TEST(CreatureMesh, EveryKindStaysInItsBoxAndHasWhatItsNumbersAsk) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const MeshData mesh = makeCreatureMesh(k.body);
    EXPECT_LT(makeCreatureMesh(k.body, Detail::Far).vertices.size(), mesh.vertices.size()) << "far, coarser";
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    int eyeVertices = 0;
    Vec3 low{1e9f}, high{-1e9f};
    for (const MeshVertex& v : mesh.vertices) {
      eyeVertices += v.paint > 0;
      low = glm::min(low, v.position);
      high = glm::max(high, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1, 1e-3f);
    }
    for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
    EXPECT_EQ(eyeVertices > 0, k.body.eyes > 0);
    const float below = k.body.tentacles > 0 ? -0.5f - k.body.tentacleLength - 0.05f : -0.5f;  // tentacles hang out
    EXPECT_GE(low.z, below - 1e-4f);
    EXPECT_LE(high.z, 0.5f + 1e-4f);
    for (int axis : {0, 1}) {
      EXPECT_GE(low[axis], -0.5f - 1e-4f) << "axis " << axis;
      EXPECT_LE(high[axis], 0.5f + 1e-4f) << "axis " << axis;
    }
    EXPECT_GT(high.x - low.x, 0.3f) << "not a sliver";
  }
  const MeshData plain = makeCreatureMesh(kKinds[3].body);
  CreatureBody legless = kKinds[3].body;
  legless.legs = 0;
  EXPECT_GT(plain.vertices.size(), makeCreatureMesh(legless).vertices.size()) << "legs add to the mesh";
}

using CreaturePicture = PictureTest;

// The creature fills its renderer's box on the screen, and only that; its stroke moves it within.
TEST_F(CreaturePicture, ACreatureCoversThePixelsItsBoundsSayAndSwims) {
  const Vec3 at{0, 0, 8}, size{2, 1.2f, 4};  // side, up, length
  Renderer& body = shape("Fish", Shape::Capsule, at, {material("Gold", {{"_Color", {1, 0.7f, 0.2f, 1}}})}, size);
  body.object().transform().localRotation = glm::angleAxis(glm::radians(90.0f), Vec3{0, 1, 0});  // side on
  body.object().add<CreatureShape>([&](CreatureShape& c) {
    static_cast<CreatureBody&>(c) = kKinds[0].body;
    c.amplitude = 0.1f;
    c.beat = 2;
  });
  const std::vector<uint8_t> first = render().rgba;

  const SceneFrame& f = picture_->renderer().frame();
  glm::vec2 lowest{1e9f}, highest{-1e9f};
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 local{(corner & 1 ? 0.5f : -0.5f) * size.x, (corner & 2 ? 0.5f : -0.5f) * size.y,
                     (corner & 4 ? 0.5f : -0.5f) * size.z};
    const Vec3 world = at + body.object().transform().rotation() * local;
    const glm::vec4 clip = f.projection * f.view * glm::vec4(world, 1);
    const glm::vec2 pixel{(clip.x / clip.w * 0.5f + 0.5f) * kWidth, (0.5f - clip.y / clip.w * 0.5f) * kHeight};
    lowest = glm::min(lowest, pixel);
    highest = glm::max(highest, pixel);
  }
  int inside = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool within = x >= lowest.x - 1 && x <= highest.x + 1 && y >= lowest.y - 1 && y <= highest.y + 1;
      (within ? inside : outside) += !isClear(last->at(x, y));
    }
  const float area = (highest.x - lowest.x) * (highest.y - lowest.y);
  EXPECT_GT(inside, area * 0.3f) << "a body, not a stick";
  EXPECT_EQ(outside, 0);
  EXPECT_GT(pixelAt(at).r, 100) << "gold at the middle of the body";

  run(*world, 9);  // an eighth of a second: a quarter stroke
  EXPECT_NE(render().rgba, first) << "the stroke bends the body";
}

// A walker's body holds still; its legs step.
TEST_F(CreaturePicture, ACrabsLegsWalkWhileItsShellHoldsStill) {
  for (const int legs : {0, 3}) {
    SCOPED_TRACE(legs);
    Renderer& crab = shape("Crab", Shape::Box, {0, -0.5f, 6}, {material("Steel", {{"_Color", {0.6f, 0.6f, 0.7f, 1}}})},
                           {2, 1.2f, 2});
    crab.object().transform().localRotation = glm::angleAxis(glm::radians(90.0f), Vec3{0, 1, 0});  // side on
    crab.object().add<CreatureShape>([&](CreatureShape& c) {
      c.profile = {0.55f, 0.9f, 1, 1, 0.9f, 0.6f};
      c.width = 0.6f;
      c.height = 0.5f;
      c.legs = legs;
      c.swim = SwimStyle::Still;
      c.beat = 2;
    });
    run(*world, 1);
    const std::vector<uint8_t> first = render().rgba;
    run(*world, 9);  // a quarter stride
    EXPECT_EQ(render().rgba != first, legs > 0);
    world->removeNow(crab.object());
  }
}

// Under water the floor and the surface fade into the open water before the far clip, so no
// row of the picture jumps from one to the other at the horizon.
TEST_F(CreaturePicture, UnderWaterTheHorizonHasNoSeam) {
  eye->require<Camera>().farClip = 600;
  settings().fog = {true, {0.05f, 0.2f, 0.32f, 1}, 0.0005f};
  settings().water = {.enabled = true, .surfaceHeight = 60, .floorHeight = -80};
  shape("Floor", Shape::Plane, {0, -80, 0}, {material("Sand", {{"_Color", {0.62f, 0.56f, 0.42f, 1}}})},
        {4000, 1, 4000});
  Renderer& surface = shape("Surface", Shape::Plane, {0, 60, 0},
                            {material("Top", {{"_WaterTint", {0.45f, 0.75f, 0.95f, 0.35f}}})}, {4000, 1, 4000});
  surface.object().transform().localRotation = glm::angleAxis(glm::radians(180.0f), Vec3{1, 0, 0});
  const FramePixels& p = render();
  int largestStep = 0;
  for (int x : {0, kWidth / 2, kWidth - 1})
    for (int y = 1; y < kHeight; ++y) largestStep = std::max(largestStep, difference(p.at(x, y), p.at(x, y - 1)));
  // The fade is steep near the horizon in a picture this small, but a seam (a plane's far edge
  // against the background) jumps by a hundred or more in one row.
  EXPECT_LE(largestStep, 30) << "a seam is a jump between two rows";
  EXPECT_GT(difference(p.at(kWidth / 2, kHeight - 1), p.at(kWidth / 2, kHeight / 2)), 20) << "the floor shows near by";
  EXPECT_LE(difference(p.at(kWidth / 2, kHeight / 2), bytes(settings().fog.color)), 2)
      << "level with the eye: the open water";
}

}  // namespace
}  // namespace tf::testing
