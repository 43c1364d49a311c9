// Reading the world into the frame's draw lists, without a GPU: batching, the order of
// transparent draws, and the renderers that are looks of texts, images and particles.
#include <gtest/gtest.h>

#include "engine/anim/particle_system.h"
#include "engine/core/camera.h"
#include "engine/render/creature_shape.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render_gl/scene_frame.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Gives each test a fresh world with a main camera, helpers to fill it, and read() to turn it into
// draw lists. The font is built once and shared by the whole suite. The frame is reused between
// reads of one test, so a second read must replace what the first one left.
class SceneRead : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = new FontAtlas(FontAtlas::defaultFontFile()); }
  static void TearDownTestSuite() { delete font_; }

  void SetUp() override {
    world = testing::makeWorld();
    // Tests find this object by name to move the camera, hang a HUD under it or switch it off.
    world->createObject("CenterEyeAnchor").add<Camera>([](Camera& c) { c.mainCamera = true; });
  }
  // The material is handed to the world's assets, so the returned pointer must not be used after
  // the world is gone. The property name decides how the shape is drawn: _Color lands in the
  // opaque lists, _TintColor in the transparent one.
  const Material* material(const char* name, const char* property, Color color) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->setColor(property, color);
    return &world->assets().add<Material>(name, m);
  }
  // The material must not be null, as its name is read here. The renderer is returned so that a
  // test can still set its size or add the component whose look it becomes.
  Renderer& shape(Shape kind, Vec3 position, const Material* m) {
    GameObject& o = world->createObject("Shape");
    o.transform().localPosition = position;
    return o.add<Renderer>([&](Renderer& r) {
      r.shape = kind;
      r.materials = {{m, m->name}};
    });
  }
  // Returns the fixture's own frame, so the next call changes what an earlier result refers to.
  // With cullToView false, things outside the view are kept as well.
  const SceneFrame& read(bool cullToView = true) {
    readScene(*world, *font_, 16.0f / 9.0f, frame, cullToView);
    return frame;
  }

  static FontAtlas* font_;
  std::unique_ptr<World> world;
  SceneFrame frame;
};
FontAtlas* SceneRead::font_ = nullptr;

TEST_F(SceneRead, OpaqueShapesAreBatchedByMeshWithOneInstanceEach) {
  const Material* red = material("Red", "_Color", {1, 0, 0, 1});
  for (int i = 0; i < 3; ++i) shape(Shape::Sphere, {static_cast<float>(i), 0, 5}, red);
  shape(Shape::Box, {0, 2, 5}, red).size = {2, 3, 4};
  read();
  EXPECT_EQ(frame.opaque[static_cast<size_t>(Shape::Sphere)].size(), 3u);
  ASSERT_EQ(frame.opaque[static_cast<size_t>(Shape::Box)].size(), 1u);
  // The fourth column of the model matrix is the position, and the length of the third is the
  // stretch along z, here the 4 of the size {2, 3, 4}.
  const ShapeInstance& box = frame.opaque[static_cast<size_t>(Shape::Box)][0];
  EXPECT_EQ(glm::vec3(box.model[3]), glm::vec3(0, 2, 5));
  EXPECT_FLOAT_EQ(glm::length(glm::vec3(box.model[2])), 4) << "the renderer's size stretches the unit shape";
  EXPECT_EQ(box.color, glm::vec4(1, 0, 0, 1));
  EXPECT_TRUE(frame.transparent.empty());
}

TEST_F(SceneRead, TransparentDrawsRunBackToFrontAndMergeRunsOfOneShape) {
  const Material* glass = material("Glass", "_TintColor", {0, 0, 1, 0.5f});
  // Created out of order on purpose: the result must follow depth, not creation. Sorted, the
  // centres run 12, 9, 6, 3, and as nothing lies between the spheres they merge into one draw of
  // three behind the box's own.
  for (float z : {3.0f, 9.0f, 6.0f}) shape(Shape::Sphere, {0, 0, z}, glass);
  shape(Shape::Box, {0, 0, 12}, glass);
  read();
  ASSERT_EQ(frame.transparent.size(), 2u);
  EXPECT_EQ(frame.transparent[0].shape, Shape::Box);
  EXPECT_EQ(frame.transparent[1].shape, Shape::Sphere);
  EXPECT_EQ(frame.transparent[1].count, 3u);
  ASSERT_EQ(frame.transparentShapes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(frame.transparentShapes[i].model[3].z, (std::array{12.f, 9.f, 6.f, 3.f}[i]));

  // Something else between the spheres splits their run.
  GameObject& label = world->createObject("Label");
  label.transform().localPosition = {0, 0, 7};
  label.add<Text>([](Text& t) { t.text = "HITS: 3"; });
  read();
  // The label at 7 falls between the spheres at 9 and 6. The draws become box, one sphere, text,
  // two spheres, so the counts at places 1 and 3 are 1 and 2.
  ASSERT_EQ(frame.transparent.size(), 4u);
  EXPECT_EQ(frame.transparent[2].kind, TransparentDraw::Kind::Quads);
  EXPECT_EQ(frame.transparent[1].count, 1u);
  EXPECT_EQ(frame.transparent[3].count, 2u);
}

// A panel's texts sit in front of it but away from its centre; seen from the side, a text's
// centre can lie further off than the panel's. Sorting along the panel's normal keeps them after it.
TEST_F(SceneRead, TextsOnAPanelComeAfterItFromEverySide) {
  GameObject& panel = world->createObject("Panel");
  panel.transform().localPosition = {0, 1, 3};
  GameObject& back = world->createObject("Background", &panel);
  back.transform().localPosition = {0, 0, 0.05f};
  back.add<Renderer>([&](Renderer& r) {
    r.size = {2.4f, 1.6f, 0.02f};
    r.materials = {{material("PanelBack", "_TintColor", {0, 0.1f, 0.2f, 0.85f}), "PanelBack"}};
  });
  // Plain distance would fail even from straight ahead. From (0, 1, 0) the first label's centre is
  // about 3.25 away and the background's 3.05, so the label would be drawn first and then covered.
  for (Vec3 at : {Vec3{-1.1f, 0.7f, -0.02f}, Vec3{1.1f, -0.7f, -0.02f}, Vec3{-1.1f, -0.7f, 0}}) {
    GameObject& label = world->createObject("Label", &panel);
    label.transform().localPosition = at;
    label.transform().localScale = {0.1f, 0.1f, 0.1f};
    label.add<Text3D>([](Text3D& t) { t.text = "TIDEFIRE"; });
  }
  Transform& eye = world->find("CenterEyeAnchor")->transform();
  // Each turn is tried from each position, because depth along the view changes with the turn and
  // distance changes with the position.
  for (Vec3 view : {Vec3{0, 0, 0}, Vec3{0, -50, 0}, Vec3{0, 50, 0}, Vec3{-35, 30, 0}, Vec3{35, -30, 0}}) {
    for (Vec3 from : {Vec3{0, 1, 0}, Vec3{-2, 0, 0}, Vec3{2.5f, 2.5f, 0.5f}}) {
      eye.localPosition = from;
      eye.localRotation = quatFromEulerDegrees(view);
      read(false);  // turned away, the panel is out of view: its order still holds
      ASSERT_EQ(frame.transparent.size(), 4u);
      // The background is the one shape among the four draws and the three labels are quads, so
      // finding a shape at the front proves the order.
      EXPECT_EQ(frame.transparent[0].kind, TransparentDraw::Kind::Shapes)
          << "the panel first, seen from " << from.x << "," << from.y << " turned " << view.x << "," << view.y;
    }
  }
}

TEST_F(SceneRead, TextsAndImagesUnderTheCameraAreTheHudDrawnAfterTheScene) {
  GameObject& eye = *world->find("CenterEyeAnchor");
  GameObject& hud = world->createObject("HUD", &eye);
  hud.transform().localPosition = {0, 0, 1.5f};
  GameObject& label = world->createObject("EnergyCaption", &hud);
  label.add<Text>([](Text& t) { t.text = "ENERGY"; });
  GameObject& bar = world->createObject("EnergyBar", &hud);
  // Places the bar at 1.7 from the eye and the caption at 1.5, so that the order within the HUD
  // can be checked too.
  bar.transform().localPosition = {0, -0.5f, 0.2f};
  bar.add<Image>();
  const Material* glass = material("Glass", "_TintColor", {0, 0, 1, 0.5f});
  shape(Shape::Sphere, {0, 0, 0.5f}, glass);  // a glowing creature right in front of the eye
  shape(Shape::Sphere, {0, 0, 9}, glass);
  Renderer& curtain = shape(Shape::Quad, {0, 0, 3}, glass);  // a shape under the camera stays in the scene
  curtain.object().transform().setParent(&eye.transform(), false);
  read();
  ASSERT_EQ(frame.transparent.size(), 5u);
  // overlayFrom is the place in the list where the HUD starts. The quad at 3 stands between the
  // spheres at 9 and 0.5 and keeps them from merging, so the scene takes draws 0 to 2 and the HUD
  // 3 and 4.
  ASSERT_EQ(frame.overlayFrom, 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(frame.transparent[i].kind, TransparentDraw::Kind::Shapes) << i;
  for (size_t i = 3; i < 5; ++i) EXPECT_EQ(frame.transparent[i].kind, TransparentDraw::Kind::Quads) << i;
  // A count of 1 identifies the bar, since the caption needs a rectangle for each of its six
  // letters.
  EXPECT_EQ(frame.quadBatches[frame.transparent[3].first].count, 1u) << "the bar, further back, first";

  hud.setActive(false);
  read();
  EXPECT_EQ(frame.overlayFrom, SceneFrame::kNoOverlay);
}

TEST_F(SceneRead, ARendererOnATextImageOrParticleObjectIsItsLookNotAShape) {
  const Material* green = material("Green", "_Color", {0, 1, 0, 1});
  const Material* faint = material("Faint", "_TintColor", {1, 1, 1, 0.5f});
  Renderer& label = shape(Shape::Quad, {0, 0, 4}, green);
  // Adding the text to an object that already has a renderer turns that renderer into the text's
  // look: its colour is used and its quad is no longer drawn as a shape.
  label.object().add<Text>([](Text& t) { t.text = "SCORE: 9"; });
  Renderer& bar = shape(Shape::Quad, {0, 1, 4}, faint);
  bar.size = {2, 0.5f, 1};
  bar.object().add<Image>([](Image& i) {
    i.type = ImageType::Filled;
    i.fillAmount = 0.25f;
  });
  Renderer& sparks = shape(Shape::Quad, {0, -1, 4}, faint);
  sparks.size = {0.2f, 0.2f, 0.2f};
  ParticleSystem& particles = sparks.object().add<ParticleSystem>([](ParticleSystem& p) {
    p.burst = 5;
    p.emissionRate = 0;
  });
  // A fixed seed makes the burst the same in every run.
  Random random(3);
  particles.simulate(0.1f, random);  // emits the burst
  particles.simulate(0.1f, random);  // ages it
  read();

  for (const auto& list : frame.opaque) EXPECT_TRUE(list.empty());
  ASSERT_EQ(frame.quadBatches.size(), 2u);
  EXPECT_EQ(frame.quadBatches[0].color, glm::vec4(0, 1, 0, 1)) << "the text in its renderer's colour";
  // The text has eight characters, and the space has no rectangle.
  EXPECT_EQ(frame.quadBatches[0].count, 7u) << "one rectangle per visible glyph";
  EXPECT_EQ(frame.quadBatches[1].color, glm::vec4(1, 1, 1, 0.5f));
  // The rectangle is left, bottom, right, top. The bar is 2 wide and centred, so it starts at -1,
  // and a fill of 0.25 covers 0.5 of it and ends at -0.5.
  const glm::vec4 rect = frame.quads[frame.quadBatches[1].first].rect;
  EXPECT_FLOAT_EQ(rect.x, -1);
  EXPECT_FLOAT_EQ(rect.z, -0.5f) << "a quarter of the bar's width, from the left";
  EXPECT_FLOAT_EQ(rect.w - rect.y, 0.5f);
  ASSERT_EQ(frame.sprites.size(), 5u);
  EXPECT_FLOAT_EQ(frame.sprites[0].size, 0.2f);
  // The material's own alpha is 0.5, so anything below that comes from the particle's age.
  EXPECT_LT(frame.sprites[0].color.a, 0.5f) << "fading with age";
}

TEST_F(SceneRead, ShapesWhollyOutsideTheViewAreLeftOutAndThoseAtItsEdgeKept) {
  // The camera looks along +z with its 90° (vertical) field of view at 16:9: at z = 10 the view
  // reaches ±10 up and down and about ±17.8 to the sides.
  const Material* red = material("Red", "_Color", {1, 0, 0, 1});
  const Material* glass = material("Glass", "_TintColor", {0, 0, 1, 0.5f});
  shape(Shape::Sphere, {0, 0, -5}, red);                 // behind the eye
  shape(Shape::Sphere, {40, 0, 10}, red);                // far to the right
  // The view's side at this depth is at about 17.8, short of the sphere's centre. Measured square
  // to the slanted side, the centre is about 0.26 outside, less than the radius of 0.5, so culling
  // by centre alone would wrongly drop it.
  shape(Shape::Sphere, {18.3f, 0, 10}, red);             // its edge pokes into view
  shape(Shape::Box, {0, 0, 10}, red).size = {60, 1, 1};  // a long bar across the whole view
  shape(Shape::Sphere, {0, 30, 10}, glass);              // a tint far above
  read();
  EXPECT_EQ(frame.opaque[static_cast<size_t>(Shape::Sphere)].size(), 1u);
  EXPECT_EQ(frame.opaque[static_cast<size_t>(Shape::Box)].size(), 1u);
  EXPECT_TRUE(frame.transparent.empty());

  // Reads the same world again without culling: the spheres behind the eye and far to the right
  // return, and so does the tint above.
  read(false);
  EXPECT_EQ(frame.opaque[static_cast<size_t>(Shape::Sphere)].size(), 3u) << "a reading for other views keeps all";
  EXPECT_EQ(frame.transparent.size(), 1u);
}

TEST_F(SceneRead, ThingsSmallOnTheScreenTakeTheCoarseMeshes) {
  const Material* glass = material("Glass", "_TintColor", {0, 0, 1, 0.5f});
  const Material* gold = material("Gold", "_Color", {1, 0.8f, 0.2f, 1});
  // One sphere and one creature at each distance, equal in everything but depth. The component
  // added to the capsule is what sends it to the creature list.
  for (float z : {200.0f, 5.0f}) {
    shape(Shape::Sphere, {0, 0, z}, glass);
    shape(Shape::Capsule, {0, 1, z}, gold).object().add<CreatureShape>();
  }
  read();
  // Two neighbouring spheres of one material would otherwise merge into a single draw. A draw uses
  // one mesh, so the coarse and the fine one need a run each.
  ASSERT_EQ(frame.transparent.size(), 2u) << "far and near do not share a run";
  // Back to front puts the sphere at 200 first and the one at 5 second.
  EXPECT_TRUE(frame.transparent[0].far);
  EXPECT_FALSE(frame.transparent[1].far);
  ASSERT_EQ(frame.creatures.size(), 2u);
  EXPECT_TRUE(frame.creatures[0].far);
  EXPECT_FALSE(frame.creatures[1].far);
}

// Past the far fade's end everything is the water's colour along the view, which is the
// background's only while the view stays near level: so far the floor and the surface must lie.
TEST_F(SceneRead, UnderWaterTheViewEndsAtTheFarFadeWhereAllBeyondIsBackground) {
  world->find("CenterEyeAnchor")->get<Camera>()->farClip = 1000;  // the fade ends at 950
  auto& settings = world->addSystem(std::make_unique<RenderSettings>());
  settings.water.enabled = true;
  settings.water.caustics = 0;  // every opaque sphere in one list
  // With a radius of 5 its nearest point is at 965, past the end of the fade at 950 but still
  // within the camera's far clip of 1000. Whether it is drawn therefore depends on the fade alone.
  shape(Shape::Sphere, {0, 0, 970}, material("Red", "_Color", {1, 0, 0, 1})).size = {10, 10, 10};
  // With floor and surface 200 away, a line of sight that stays in the water for 950 units is
  // within about 12 degrees of level, and the sphere can be dropped. A floor 400 below allows
  // about 25 degrees, too steep for the water's colour to match the background, so the sphere must
  // stay.
  const struct {
    float floor, surface;
    bool beyondFadeDrawn;
  } cases[] = {{-200, 200, false}, {-400, 200, true}, {100, 200, true}};  // the last: the eye below the floor
  for (const auto& c : cases) {
    settings.water.floorHeight = c.floor;
    settings.water.surfaceHeight = c.surface;
    read();
    EXPECT_EQ(frame.opaque[static_cast<size_t>(Shape::Sphere)].size(), c.beyondFadeDrawn ? 1u : 0u)
        << "floor " << c.floor << ", surface " << c.surface;
  }
}

TEST_F(SceneRead, WithoutAMainCameraNothingIsDrawn) {
  shape(Shape::Sphere, {0, 0, 5}, material("Red", "_Color", {1, 0, 0, 1}));
  // Switching off the object is enough: its camera no longer counts as the main one, and the
  // sphere, though in front of it, is not listed.
  world->find("CenterEyeAnchor")->setActive(false);
  read();
  EXPECT_FALSE(frame.hasCamera);
  EXPECT_TRUE(frame.opaque[static_cast<size_t>(Shape::Sphere)].empty());
}

TEST_F(SceneRead, FogSetsTheBackgroundAndItsDensityOnlyWhileOn) {
  auto& settings = world->addSystem(std::make_unique<RenderSettings>());
  settings.fog = {true, {0, 0.3f, 0.5f, 1}, 0.04f};
  read();
  EXPECT_FLOAT_EQ(frame.fogDensity, 0.04f);
  EXPECT_EQ(frame.clearColor, glm::vec4(0, 0.3f, 0.5f, 1));
  // The settings still hold a density of 0.04 and the frame still holds the values of the last
  // read, so the second read has to set both back to zero density and the plain background.
  settings.fog.enabled = false;
  read();
  EXPECT_EQ(frame.fogDensity, 0);
  EXPECT_EQ(frame.clearColor, glm::vec4(kClearColor.r, kClearColor.g, kClearColor.b, 1));
}

TEST(FontLayout, TextIsCentredLineByLineAndUnknownCharactersShowAsAQuestionMark) {
  const FontAtlas font(FontAtlas::defaultFontFile(), 32);
  std::vector<GlyphQuad> quads;
  font.layout("HITS: 10", quads);
  ASSERT_EQ(quads.size(), 7u);  // the space has no rectangle
  // The left edge of the first glyph and the right edge of the last are equal and opposite when
  // the line is centred. The tolerance leaves room for the blank margins that glyphs have at their
  // sides.
  EXPECT_NEAR(quads.front().rect.x + quads.back().rect.z, 0, 0.1f) << "centred about the origin";
  EXPECT_GT(quads.front().rect.w, 0);
  EXPECT_LT(quads.front().rect.y, quads.front().rect.w);

  const glm::vec2 one = font.measure("GET"), two = font.measure("GET\nHITS");
  EXPECT_GT(two.y, one.y * 1.5f);
  // Emptied so that the rectangles counted next belong to the new text alone.
  quads.clear();
  font.layout("A\nA", quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].rect.x, quads[1].rect.x);
  // With y pointing up, the bottom of the upper glyph must lie above the top of the lower one. The
  // sum below then checks that the outer top and bottom edges balance about the origin.
  EXPECT_GT(quads[0].rect.y, quads[1].rect.w) << "the first line above the second";
  EXPECT_NEAR(quads[0].rect.w + quads[1].rect.y, 0, 0.2f) << "the two lines about the middle";

  std::vector<GlyphQuad> unknown, question;
  // Three bytes of UTF-8 but one character, so it must give one question mark and not three. Equal
  // texture coordinates show that the same glyph was picked.
  font.layout("\xe2\x98\x85", unknown);  // a star, outside the atlas
  font.layout("?", question);
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].uv, question[0].uv);
  unknown.clear();
  // Two bytes for one character again, but here the glyph must be its own and not the question
  // mark.
  font.layout("\xc3\xa9", unknown);  // é, inside it
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_NE(unknown[0].uv, question[0].uv);
}

}  // namespace
}  // namespace tf
