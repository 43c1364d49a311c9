// Both eyes drawn into the runtime's images, each from its own pose: apart by the eye offset,
// the menu panel ahead shifts between them as it does for a pair of eyes.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/xr_openxr/headset_fixture.h"

namespace tf {
namespace {

using testing::HeadsetRun;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
  int at(int x, int y, int channel) const { return rgba[static_cast<size_t>((y * width + x) * 4 + channel)]; }
};

Picture read(const Json& picture) {
  Picture p{picture["width"], picture["height"], {}};
  std::ifstream in(picture["file"].get<std::string>(), std::ios::binary);
  p.rgba.assign(std::istreambuf_iterator<char>(in), {});
  return p;
}

// The mean colour difference of `left` against `right` moved `shift` pixels to the right.
double difference(const Picture& left, const Picture& right, int shift) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < left.height; ++y)
    for (int x = std::max(0, shift); x < std::min(left.width, left.width + shift); ++x, ++n)
      for (int c = 0; c < 3; ++c) sum += std::abs(left.at(x, y, c) - right.at(x - shift, y, c));
  return sum / n;
}

TEST(HeadsetEyes, BothEyesAreDrawnFromTheirOwnPosesApartByTheEyeOffset) {
  struct Case {
    float eyeOffset;         // m from the middle of the head to each eye
    int shiftFrom, shiftTo;  // the pixels the panel moves between the eyes
  } cases[] = {{0.032f, 3, 9}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eyeOffset);
    HeadsetRun run;
    run.script["width"] = 128;
    run.script["height"] = 96;
    run.script["eyeOffset"] = c.eyeOffset;
    run.script["fov"] = {-0.8, 0.8, 0.7, -0.7};
    // 0.7 m before the menu panel, which fills the view: 64 mm apart, the eyes see it about
    // 62 px × 0.064 m / 0.7 m = 5.7 px apart (62 px: half the width over tan 0.8).
    run.at(1)["head"] = {{"position", {0, 1.6, -2.3}}};
    run.at(30)["capture"] = true;
    run.at(40)["exit"] = true;
    run.play();
    ASSERT_EQ(run.summary.startError, "");

    Json views;
    for (const Json& f : run.with("submitted"))
      if (f.contains("views") && f["views"][0].contains("picture")) views = f["views"];
    ASSERT_EQ(views.size(), 2u) << "both eyes' pictures read back";
    EXPECT_NEAR(views[1]["position"][0].get<float>() - views[0]["position"][0].get<float>(), 2 * c.eyeOffset, 1e-5f);
    const Picture left = read(views[0]["picture"]), right = read(views[1]["picture"]);
    ASSERT_EQ(left.rgba.size(), 128u * 96u * 4u);
    ASSERT_EQ(right.rgba.size(), left.rgba.size());

    int best = 0;
    for (int shift = -24; shift <= 24; ++shift)
      if (difference(left, right, shift) < difference(left, right, best)) best = shift;
    EXPECT_GE(best, c.shiftFrom) << "the left eye sees what is ahead further right";
    EXPECT_LE(best, c.shiftTo);
    if (c.eyeOffset == 0)
      EXPECT_EQ(left.rgba, right.rgba) << "one place, one picture";
    else
      EXPECT_NE(left.rgba, right.rgba);
    // Something is drawn: the panel stands out from the water around it.
    const auto [darkest, brightest] = std::minmax_element(left.rgba.begin(), left.rgba.end());
    EXPECT_GT(*brightest - *darkest, 60);
  }
}

}  // namespace
}  // namespace tf
