// The picture on the offscreen context: what lands where, judged by structure rather than exact
// colours, since software rasterisers differ in the last bit.
#include <gtest/gtest.h>

#include "engine/render/scene_fog.h"
#include "tests/render_gl/picture_fixture.h"

namespace tf::testing {
namespace {

using Picture = PictureTest;

TEST_F(Picture, ARedSphereAheadColoursTheCentreAndLeavesTheCornersClear) {
  shape("Ball", Shape::Sphere, {0, 0, 5}, {material("Red", {{"_Color", kRed}})});
  const FramePixels& p = render();
  writePng(p, "/tmp/tf-red.png");
  const glm::u8vec4 centre = p.at(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 100);
  EXPECT_LT(centre.g, 20);
  EXPECT_LT(centre.b, 20);
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
    EXPECT_LE(difference(p.at(x, y), bytes(kClearColor)), 1) << x << "," << y;
}

}  // namespace
}  // namespace tf::testing
