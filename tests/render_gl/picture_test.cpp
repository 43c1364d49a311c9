// The picture on the offscreen context: what lands where, judged by structure rather than exact
// colours, since software rasterisers differ in the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include <stb_image.h>

#include "engine/anim/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"
#include "tests/online/temp_folder.h"
#include "tests/render_gl/busy_scene.h"
#include "tests/render_gl/picture_fixture.h"

namespace tf::testing {
namespace {

using Picture = PictureTest;

// Adding the bool from isClear counts it as 0 or 1. An empty picture gives kWidth * kHeight, which
// is why the tests below compare against that product or subtract the count from it to get the
// covered pixels.
int clearPixels(const FramePixels& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += isClear(p.at(x, y));
  return n;
}

// The centre must be mostly red, not an exact value, so shading and rasteriser differences do not
// matter. The four corners prove that the ball does not spill over the whole view.
TEST_F(Picture, ARedSphereAheadColoursTheCentreAndLeavesTheCornersClear) {
  shape("Ball", Shape::Sphere, {0, 0, 5}, {material("Red", {{"_Color", kRed}})});
  const FramePixels& p = render();
  const glm::u8vec4 centre = p.at(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 100);
  EXPECT_LT(centre.g, 20);
  EXPECT_LT(centre.b, 20);
  // The first pair is spelled out because the list takes its element type from it; the bare braces
  // after it are then converted to that type.
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
    EXPECT_TRUE(isClear(p.at(x, y))) << x << "," << y;
}

// The box is 1 deep around z = 40, so its near face, where the colour is sampled, lies at 39.5.
// The falloff behind the exp(-10) below is squared: 0.08 * 39.5 = 3.16, and 3.16 * 3.16 is about
// 10. At 0.02 the exponent is about 0.62, which still leaves roughly half of the wall's own light.
TEST_F(Picture, DenserFogMovesAFarObjectTowardsTheFogColour) {
  const Color fog{0, 0.3f, 0.5f, 1};
  shape("Far", Shape::Box, {0, 0, 40}, {material("White", {{"_Color", kWhite}})}, {10, 10, 1});
  settings().fog = {true, fog, 0};
  // Starts high so that the first density has something to fall below. Each later pass must come
  // strictly closer to the fog than the one before, so the densities in the list have to stay in
  // rising order.
  int previous = 1000;
  for (float density : {0.0f, 0.01f, 0.02f, 0.05f, 0.08f}) {
    settings().fog.density = density;
    render();
    const int fromFog = difference(pixelAt({0, 0, 39.5f}), bytes(fog));
    EXPECT_LT(fromFog, previous) << "density " << density;
    previous = fromFog;
    EXPECT_LE(difference(last->at(0, 0), bytes(fog)), 1) << "the background is the fog colour";
  }
  // Fog mixes in linear light, where the last percent of a white wall still shows: at 0.08 per
  // unit (exp(-10) of it left) it is gone.
  EXPECT_LE(previous, 10) << "at 0.08 per unit, 40 units away is all but fog";

  // The density stays at 0.08 from the last pass of the loop, so the switch is the one thing that
  // differs from the picture just checked.
  settings().fog.enabled = false;  // switched off, the density no longer counts
  render();
  EXPECT_GT(difference(pixelAt({0, 0, 39.5f}), bytes(fog)), 100);
  EXPECT_TRUE(isClear(last->at(0, 0)));
}

// The plane's cells are finer in its middle than towards its edges: where they meet, no gap.
TEST_F(Picture, APlaneCoversItsSquareWhereItsFineAndCoarseCellsMeet) {
  // Turned to face the eye, 10 units ahead, with the edge of its middle quarter (25 units out
  // of 100) across the view.
  Renderer& wall = shape("Wall", Shape::Plane, {-25, 0, 10}, {material("White", {{"_Color", kWhite}})}, {200, 1, 200});
  // The turn points the plane's upper side back at the eye. With the centre at x = -25 and the
  // seam 25 units from it, the seam runs through x = 0, the middle of the picture, and a gap there
  // would show as clear pixels.
  wall.object().transform().localRotation = quatFromEulerDegrees({-90, 0, 0});
  EXPECT_EQ(clearPixels(render()), 0);
}

// The first case hides nothing and is the control: without it, a renderer that draws nothing at
// all would pass the other three. Each hide function is a lambda without captures, which is what
// lets it be stored as a plain function pointer.
TEST_F(Picture, AHiddenRendererLeavesNoPixel) {
  struct Case {
    const char* name;
    void (*hide)(Renderer&, GameObject& parent);
  } cases[] = {
      {"shown", [](Renderer&, GameObject&) {}},
      {"renderer disabled", [](Renderer& r, GameObject&) { r.setEnabled(false); }},
      {"object inactive", [](Renderer& r, GameObject&) { r.object().setActive(false); }},
      {"parent inactive", [](Renderer&, GameObject& parent) { parent.setActive(false); }},
  };
  for (const Case& c : cases) {
    SetUp();  // a fresh world for each case, with its own material
    const Material* red = material("Red", {{"_Color", kRed}});
    GameObject& parent = world->createObject("Holder");
    Renderer& ball = shape("Ball", Shape::Sphere, {0, 0, 5}, {red}, {3, 3, 3});
    // The case that switches off the parent leaves the ball's own flags alone, so the picture is
    // empty there just because activity is inherited through this link.
    ball.object().transform().setParent(&parent.transform());
    c.hide(ball, parent);
    const int clear = clearPixels(render());
    // Wrapped in std::string to compare the text; == on two char pointers would compare addresses.
    if (c.name == std::string("shown"))
      EXPECT_LT(clear, kWidth * kHeight) << c.name;
    else
      EXPECT_EQ(clear, kWidth * kHeight) << c.name;
  }
}

// The colour set on one renderer must override the material for that renderer alone. Both spheres
// are drawn from the same material, so the colour has to be taken per object rather than per
// material.
TEST_F(Picture, ObjectsSharingAMaterialShowTheirOwnColoursAfterOneChanges) {
  const Material* shared = material("Coral", {{"_Color", kRed}});
  Renderer& left = shape("Left", Shape::Sphere, {-1.5f, 0, 5}, {shared});
  shape("Right", Shape::Sphere, {1.5f, 0, 5}, {shared});
  // Drawn once before the change, so that anything kept from this frame and wrongly reused would
  // show in the second picture.
  render();
  for (float x : {-1.5f, 1.5f})
    EXPECT_TRUE(pixelAt({x, 0, 5}).r > 100 && pixelAt({x, 0, 5}).g < 20) << "red before the change";

  left.setColor("_Color", kGreen);
  render();
  const glm::u8vec4 l = pixelAt({-1.5f, 0, 5}), r = pixelAt({1.5f, 0, 5});
  EXPECT_GT(l.g, 100);
  EXPECT_LT(l.r, 20);
  EXPECT_GT(r.r, 100);
  EXPECT_LT(r.g, 20);
  EXPECT_EQ(shared->color("_Color"), kRed) << "the asset itself never changes";
}

// Works out where the text should land from the font's own measure and the frame's matrices, then
// counts drawn pixels inside and outside that rectangle.
TEST_F(Picture, TheScoreLabelsTextLeavesPixelsInItsRectangleOnly) {
  GameObject& label = world->createObject("PointsText", eye);
  label.transform().localPosition = {0, 0, 2};
  label.transform().localScale = {0.3f, 0.3f, 0.3f};
  label.add<Text>([](Text& t) { t.text = "SCORE: 120"; });
  const FramePixels& p = render();

  // The text is centred on its object, so half the measured size, scaled by the label's 0.3,
  // reaches from its centre to each side.
  const glm::vec2 half = picture_->renderer().font().measure("SCORE: 120") * 0.3f / 2.0f;
  const SceneFrame& f = picture_->renderer().frame();
  // Goes from world to clip space, divides by w, and maps -1..1 to pixels: x = 0 lands on kWidth /
  // 2. The y axis is turned over because row 0 is the top of the picture, so y = 1 lands on row 0.
  // The matrices are those of the frame just drawn, so render() has to come first.
  const auto toPixel = [&](Vec3 point) {
    const glm::vec4 clip = f.projection * f.view * glm::vec4(point, 1);
    return glm::vec2{(clip.x / clip.w * 0.5f + 0.5f) * kWidth, (0.5f - clip.y / clip.w * 0.5f) * kHeight};
  };
  const glm::vec2 topLeft = toPixel({-half.x, half.y, 2}), bottomRight = toPixel({half.x, -half.y, 2});
  int inside = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // One pixel of slack on each side absorbs rounding at the glyph edges.
      const bool within = x >= topLeft.x - 1 && x <= bottomRight.x + 1 && y >= topLeft.y - 1 && y <= bottomRight.y + 1;
      (within ? inside : outside) += !isClear(p.at(x, y));
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

// The veil is created first and stands nearer, so drawing in order of creation would fail: the
// ball would either paint over the blue or be hidden behind the veil.
TEST_F(Picture, ATintIsSeenThroughAndDrawnAfterOpaqueShapesWhateverTheOrder) {
  const Color tint{0, 0, 1, 0.5f};
  shape("Veil", Shape::Quad, {0, 0, 3}, {material("Glass", {{"_TintColor", tint}})}, {4, 4, 1});
  shape("Ball", Shape::Sphere, {0, 0, 6}, {material("Red", {{"_Color", kRed}})}, {2, 2, 2});
  render();
  // The ball is 2 across at z = 6, so this is its front. Points on the view's axis all project to
  // the centre pixel, which makes it a reading through the veil as well.
  const glm::u8vec4 through = pixelAt({0, 0, 5});
  EXPECT_GT(through.r, 40) << "the sphere shows through the veil";
  EXPECT_GT(through.b, 80) << "tinted blue";
  // The veil reaches 2 units out, so 1.6 is still on it. The line of sight there has a slope of
  // about 0.53 on each axis, well past the ball's 1 / 6, so there is nothing but background
  // behind.
  const glm::u8vec4 veilOnly = pixelAt({1.6f, 1.6f, 3});
  EXPECT_GT(veilOnly.b, 80);
  EXPECT_LT(veilOnly.r, 20);
}

// Opaque shapes are written encoded, as they are; blended ones are blended in linear light.
TEST_F(Picture, AWaterTintMixesWithTheWaterAndATintBlendsInLinearLight) {
  const Color red{1, 0, 0, 0.5f};
  Renderer& veil = shape("Veil", Shape::Quad, {0, 0, 3}, {material("Red", {{"_WaterTint", red}})}, {4, 4, 1});
  render();
  const glm::vec4 clear = linearColor({kClearColor.r, kClearColor.g, kClearColor.b, 1});
  // The curved part of the sRGB encoding, scaled to a byte. It leaves out the straight segment
  // close to zero, so it holds for linear values above roughly 0.003. For example, 0.5 gives 188,
  // whereas mixing the encoded values directly would give about 128.
  const auto encoded = [](float linear) {
    return static_cast<int>(std::lround(255 * (1.055f * std::pow(linear, 1 / 2.4f) - 0.055f)));
  };
  const glm::u8vec4 mixed = pixelAt({0, 0, 3});
  // With alpha 0.5 the result is half the background's light plus half the tint's. The tint has
  // light in red alone, so green and blue are simply halved.
  EXPECT_NEAR(mixed.r, encoded(0.5f * clear.r + 0.5f), 2);
  EXPECT_NEAR(mixed.g, encoded(0.5f * clear.g), 2);
  EXPECT_NEAR(mixed.b, encoded(0.5f * clear.b), 2);

  // Removed because the glass below takes the same place at z = 3. The black quad behind it has a
  // tint alpha of 1, which leaves none of the background in the mix.
  world->removeNow(veil.object());
  shape("Black", Shape::Quad, {0, 0, 4}, {material("Black", {{"_WaterTint", {0, 0, 0, 1}}})}, {4, 4, 1});
  shape("Glass", Shape::Quad, {0, 0, 3}, {material("Glass", {{"_TintColor", {1, 1, 1, 0.5f}}})}, {4, 4, 1});
  render();
  EXPECT_NEAR(pixelAt({0, 0, 3}).g, encoded(0.5f), 2) << "half white over black is half the light";
}

TEST_F(Picture, AnEdgeFadeSoftensATintTowardsItsEdgesAndEdgeOn) {
  const Color tint{0, 0, 1, 0.5f};
  const Material* hard = material("Board", {{"_TintColor", tint}});
  const Material* soft = material("Shaft", {{"_TintColor", tint}, {"_EdgeFade", {0.5f, 0.5f, 0, 0}}});
  // Draws one quad by itself, returns how much blue it adds to the background, and removes it
  // again so that the next call does not look through two of them. The turn is about the quad's
  // own vertical axis, so its centre stays on the same pixel at any angle.
  const auto blueAt = [&](const Material* look, float turn, Vec3 point) {
    Renderer& quad = shape("Quad", Shape::Quad, {0, 0, 3}, {look}, {4, 4, 1});
    quad.object().transform().localRotation = quatFromEulerDegrees({0, turn, 0});
    render();
    const int blue = pixelAt(point).b - bytes(kClearColor).b;
    world->removeNow(quad.object());
    return blue;
  };
  // The quad reaches 2 units to each side, so 1.8 is nine tenths of the way to the edge. That
  // point lies on the quad while it faces the eye; the turned readings use the centre.
  const Vec3 centre{0, 0, 3}, nearEdge{1.8f, 0, 3};
  const int hardCentre = blueAt(hard, 0, centre);
  EXPECT_GT(hardCentre, 40);
  EXPECT_NEAR(blueAt(hard, 0, nearEdge), hardCentre, 3) << "without a fade the edge is as strong as the middle";
  EXPECT_NEAR(blueAt(soft, 0, centre), hardCentre, 3) << "face-on, the middle keeps the tint";
  EXPECT_LT(blueAt(soft, 0, nearEdge), hardCentre / 5) << "and it fades out towards the edge";
  EXPECT_GT(blueAt(hard, 80, centre), 40) << "a board seen nearly edge-on";
  EXPECT_LT(blueAt(soft, 80, centre), hardCentre / 5) << "a shaft seen nearly edge-on all but vanishes";
}

TEST_F(Picture, AnOutlineMaterialRingsTheShapeInItsColour) {
  const Material* red = material("Red", {{"_Color", kRed}});
  const Material* rim = material("Rim", {{"_OutlineColor", {1, 1, 0, 1}}});
  // Needs both red and green to be high, so the red surface of the ball is not counted as part of
  // the ring.
  const auto yellowPixels = [&](const FramePixels& p) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += p.at(x, y).r > 150 && p.at(x, y).g > 150 && p.at(x, y).b < 60;
    return n;
  };
  Renderer& ball = shape("Ball", Shape::Sphere, {0, 0, 4}, {red}, {2, 2, 2});
  EXPECT_EQ(yellowPixels(render()), 0);
  // Added after the first material rather than in its place: the surface keeps its red and the rim
  // is drawn in addition. The count of zero just before shows that the yellow comes from the rim.
  ball.materials.push_back({rim, "Rim"});
  EXPECT_GT(yellowPixels(render()), 20);
  EXPECT_GT(pixelAt({0, 0, 3}).r, 100) << "the surface is still red inside the ring";
  EXPECT_LT(pixelAt({0, 0, 3}).g, 20);
}

TEST_F(Picture, TheMainTextureOffsetMovesThePatternOverTheSurface) {
  auto textured = std::make_shared<Material>();
  textured->name = "Waves";
  textured->setColor("_Color", kWhite);
  // Having an offset for _MainTex, even a zero one, is what gives this material its pattern; the
  // plain material at the end has the same colour but no such entry.
  textured->setTextureOffset("_MainTex", {0, 0});
  const Material* waves = &world->assets().add<Material>("Waves", textured);
  Renderer& wall = shape("Wall", Shape::Quad, {0, 0, 3}, {waves}, {8, 8, 1});
  // Copied, since render() hands out a reference and this picture is compared with later ones.
  const std::vector<uint8_t> before = render().rgba;
  // Distinct byte values over all channels together. An evenly coloured wall would give just a
  // few.
  std::set<int> levels(before.begin(), before.end());
  EXPECT_GT(levels.size(), 10u) << "the pattern shows";

  wall.setTextureOffset("_MainTex", {0.25f, 0});
  const std::vector<uint8_t> moved = render().rgba;
  wall.setTextureOffset("_MainTex", {1.0f, 0});  // one whole repeat: back where it started
  EXPECT_NE(moved, before);
  EXPECT_EQ(render().rgba, before);

  // Switched off because the plain wall takes the same place. Two opposite corners of it must then
  // match, which a pattern would prevent.
  wall.object().setActive(false);
  shape("Plain", Shape::Quad, {0, 0, 3}, {material("Plain", {{"_Color", kWhite}})}, {8, 8, 1});
  const FramePixels& plain = render();
  EXPECT_LE(difference(plain.at(10, 10), plain.at(kWidth - 10, kHeight - 10)), 1) << "no pattern without _MainTex";
}

TEST_F(Picture, AFilledImageShowsItsShareFromTheLeft) {
  GameObject& bar = world->createObject("Energy", eye);
  bar.transform().localPosition = {0, 0, 1};
  Image& image = bar.add<Image>([](Image& i) { i.type = ImageType::Filled; });
  bar.add<Renderer>([&](Renderer& r) {
    r.size = {4, 4, 1};  // wider than the view: every column of the picture is inside the image
    r.materials = {{material("Bar", {{"_Color", kGreen}}), "Bar"}};
  });
  for (float share : {0.0f, 0.25f, 0.5f, 1.0f}) {
    image.fillAmount = share;
    const FramePixels& p = render();
    const int y = kHeight / 2;
    EXPECT_TRUE(share > 0 ? p.at(0, y).g > 200 : isClear(p.at(0, y))) << share;
    EXPECT_TRUE(share == 1 ? p.at(kWidth - 1, y).g > 200 : isClear(p.at(kWidth - 1, y))) << share;
    // The image is 4 wide and centred, so it starts at x = -2 and the fill ends at -2 + 4 * share:
    // -1 for a quarter, 0 for a half. Shares 0 and 1 have no such edge within the view, so the two
    // readings beside it are skipped for them.
    const glm::vec3 edge = glm::vec3{-2 + 4 * share, 0, 1};
    if (share > 0 && share < 1) {
      EXPECT_GT(pixelAt(edge - glm::vec3{0.05f, 0, 0}).g, 200) << share;
      EXPECT_TRUE(isClear(pixelAt(edge + glm::vec3{0.05f, 0, 0}))) << share;
    }
  }
}

TEST_F(Picture, ATextOnItsPanelShowsOverIt) {
  GameObject& panel = world->createObject("Panel", eye);
  panel.transform().localPosition = {0, 0, 2};
  panel.add<Image>();
  panel.add<Renderer>([&](Renderer& r) {
    r.size = {3, 1, 1};
    r.materials = {{material("Black", {{"_Color", {0, 0, 0, 1}}}), "Black"}};
  });
  // The label sits at the panel's own origin, so both lie at the same depth and the text has to
  // win that tie.
  GameObject& label = world->createObject("Label", &panel);
  label.transform().localScale = {0.5f, 0.5f, 0.5f};
  label.add<Text3D>([](Text3D& t) {
    t.text = "MENU";
    t.color = {1, 1, 0, 1};
  });
  const FramePixels& p = render();
  int yellow = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) yellow += p.at(x, y).r > 150 && p.at(x, y).g > 150 && p.at(x, y).b < 60;
  EXPECT_GT(yellow, 30);
  // The panel reaches 1.5 to the side and 0.5 up, so this point is just inside its corner and
  // clear of the word in the middle.
  EXPECT_LE(difference(pixelAt({-1.4f, 0.4f, 2}), {0, 0, 0, 255}), 1) << "the panel itself";
}

// "ENERGY" behind the left blaster, "LOW ENERGY" behind a creature at arm's length: the HUD
// under the camera shows over whatever stands nearer.
TEST_F(Picture, TheHudShowsOverAnythingNearerThanIt) {
  GameObject& hud = world->createObject("HUD", eye);
  hud.transform().localPosition = {0, 0, 1.5f};
  GameObject& label = world->createObject("Alert", &hud);
  label.transform().localScale = {0.3f, 0.3f, 0.3f};
  label.add<Text3D>([](Text3D& t) {
    t.text = "LOW ENERGY";
    t.color = {1, 1, 0, 1};
  });
  // The box spans z = 0.7 to 0.9, in front of the text at 1.5, so an ordinary depth test would
  // hide the label. Its place under the eye is what puts it on top.
  shape("Creature", Shape::Box, {0, 0, 0.8f}, {material("Grey", {{"_Color", {0.3f, 0.3f, 0.3f, 1}}})}, {2, 1, 0.2f});
  const FramePixels& p = render();
  int yellow = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) yellow += p.at(x, y).r > 150 && p.at(x, y).g > 150 && p.at(x, y).b < 60;
  EXPECT_GT(yellow, 30);
}

TEST_F(Picture, ParticlesShowWhileTheyLive) {
  useAnimation(*world);
  GameObject& burst = world->createObject("HitEffect");
  burst.transform().localPosition = {0, 0, 5};
  burst.add<ParticleSystem>([](ParticleSystem& p) {
    // With no steady emission the single burst is all there is, so the picture must empty once
    // that burst has died.
    p.emissionRate = 0;
    p.burst = 40;
    p.lifetime = 0.5f;
    p.startSpeed = 2;
  });
  burst.add<Renderer>([&](Renderer& r) {
    r.size = {0.3f, 0.3f, 0.3f};
    r.materials = {{material("Spark", {{"_TintColor", {1, 0.8f, 0.2f, 1}}}), "Spark"}};
  });
  run(*world, 18);
  EXPECT_LT(clearPixels(render()), kWidth * kHeight - 50);
  // The steps add up: 18 fall within the lifetime of 0.5, and 54 in all lie beyond it.
  run(*world, 36);
  EXPECT_EQ(clearPixels(render()), kWidth * kHeight) << "all have lived out their lifetime";
}

TEST_F(Picture, APuffForFarTargetsFadesOutRatherThanFillTheViewUpClose) {
  // The hit dust is sized for creatures hundreds of units away; a shot that strikes something
  // at arm's length must not wash the whole picture out.
  useAnimation(*world);
  const Material* dust = material("Dust", {{"_TintColor", {0.8f, 0.8f, 0.75f, 0.8f}}});
  // Returns how many pixels a fresh burst covers at the given distance. It is removed and the
  // world stepped once more before returning, so the second call measures its own dust alone.
  const auto puff = [&](float distance) {
    GameObject& o = world->createObject("Impact");
    o.transform().localPosition = {0, 0, distance};
    o.add<ParticleSystem>([](ParticleSystem& p) {
      p.emissionRate = 0;
      p.burst = 10;
      p.lifetime = 0.8f;
      p.startSpeed = 1;
    });
    o.add<Renderer>([&](Renderer& r) {
      r.size = {6, 6, 6};
      r.materials = {{dust, "Dust"}};
    });
    run(*world, 2);
    const int covered = kWidth * kHeight - clearPixels(render());
    world->removeNow(o);
    run(*world, 1);
    return covered;
  };
  // Sprites 6 units wide at 3 units away would fill the view at full strength, so staying under a
  // twentieth of the picture means they have faded. At 60 units the same size is small on the
  // screen but must still be visible.
  EXPECT_LT(puff(3), kWidth * kHeight / 20);
  EXPECT_GT(puff(60), 20) << "far away it shows";
}

TEST_F(Picture, AScreenshotOfTheGameSceneIsNeitherBlankNorUniform) {
  world = makeWorld();
  buildBusyScene(*world);
  run(*world, 30);
  // A renderer with its own size, separate from the fixture's, so that the size read back from the
  // file must come from here.
  OffscreenRenderer big(320, 180);
  const TempFolder scratch;
  const std::string file = scratch / "shot.png";
  ASSERT_TRUE(big.capture(*world, file));

  int width = 0, height = 0, channels = 0;
  // The final 4 makes the loader return four bytes per pixel whatever the file holds, which the i
  // * 4 steps below rely on; channels receives the file's own count.
  uint8_t* png = stbi_load(file.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 180);
  std::set<uint32_t> colours;
  // Packs red, green and blue into one number, so pure red becomes 0xFF0000. Alpha is left out, so
  // it cannot make two equal colours count as different.
  for (int i = 0; i < width * height; ++i) colours.insert(png[i * 4] << 16 | png[i * 4 + 1] << 8 | png[i * 4 + 2]);
  stbi_image_free(png);
  EXPECT_GT(colours.size(), 500u);

  EXPECT_FALSE(big.capture(*world, "/nonexistent-folder/shot.png")) << "a file that cannot be written is a failure";
}

}  // namespace
}  // namespace tf::testing
