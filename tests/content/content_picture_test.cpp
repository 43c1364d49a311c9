// The game's own scenes as the player sees them, drawn offscreen: the menu's high-score table
// reads row by row, the pause panel opens where the player looks, the game-over dimming covers
// the view and the panel's leaderboard shows the new best; every kind of target bursts where it
// is killed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/setup.h"
#include "combat/animation_flower.h"
#include "combat/explosions.h"
#include "engine/data/content.h"
#include "engine/input/input_state.h"
#include "engine/physics/collider.h"
#include "engine/render/kill_burst.h"
#include "engine/render_gl/offscreen_renderer.h"
#include "engine/ui/text3d.h"
#include "engine/xr/headset.h"
#include "match/in_zone_spawn.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

constexpr int kMenu = 0, kGame = 1;
constexpr int kWidth = 640, kHeight = 360;

// Pixel bounds with both ends included. The start values are inside out (x0 at 640, x1 at -1), so
// the first pixel taken in by min and max sets both ends, and a box that took in none still has x1
// below x0. A box over rows 100 to 109 has centreY 104.5.
struct Box {
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
  float centreY() const { return (static_cast<float>(y0) + static_cast<float>(y1)) / 2; }
  float centreX() const { return (static_cast<float>(x0) + static_cast<float>(x1)) / 2; }
};

// Sum of the three colour channels, from 0 to 765; alpha is left out. The bytes widen to int
// before adding, so nothing wraps. The thresholds in the tests are on this scale: a difference of
// 60 is, for example, 20 in each channel.
int brightness(glm::u8vec4 p) { return p.r + p.g + p.b; }

class ScenePicture : public ::testing::Test {
 protected:
  // One renderer serves the whole suite, while each test gets a world of its own in SetUp. What
  // the renderer keeps, such as its last frame, therefore outlives a test, so a test has to render
  // before it reads the frame.
  static void SetUpTestSuite() { picture_ = new OffscreenRenderer(kWidth, kHeight, 1); }
  static void TearDownTestSuite() {
    delete picture_;
    picture_ = nullptr;
  }

  void SetUp() override {
    registerAllTypes();
    dir_ = fs::temp_directory_path() / ("tidefire-picture-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    world_ = testing::makeWorld(1, dir_.string());
    installHeadlessSystems(*world_);
    ASSERT_NO_THROW(loadContent(*world_, defaultBuildList()));
  }
  void TearDown() override {
    world_.reset();
    fs::remove_all(dir_);
  }

  World& world() { return *world_; }
  // Throws on a wrong path instead of returning null, so the test fails with the path in its
  // message and callers can use the reference unchecked.
  GameObject& object(const std::string& path) {
    GameObject* o = world().findPath(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  ScriptedHeadset& headset() { return static_cast<ScriptedHeadset&>(world().system<Headset>()->backend()); }
  ScriptedInput& input() { return static_cast<ScriptedInput&>(InputState::of(world()).backend()); }
  void look(Vec3 eulerDegrees) { headset().head = {true, {0, 1.6f, 0}, quatFromEulerDegrees(eulerDegrees)}; }
  // One press of the start button: the pause panel's toggle.
  void pressStart() {
    // The press takes two frames, one down and one up. Without the released frame a second call
    // would find the button still held, with no new press to react to.
    input().state.start = true;
    testing::run(world(), 1);
    input().state.start = false;
    testing::run(world(), 1);
  }

  FramePixels render() { return picture_->render(world()); }

  // The pixels a text covers: the picture with it against the picture without it.
  Box pixelsOf(Text3D& text) {
    // No frame of the world runs between the two pictures, so nothing but the text differs. A step
    // in between would let moving things into the box.
    const FramePixels with = render();
    const std::string kept = text.text;
    text.text.clear();
    const FramePixels without = render();
    text.text = kept;
    Box box;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (std::abs(brightness(with.at(x, y)) - brightness(without.at(x, y))) > 60) {
          box.x0 = std::min(box.x0, x);
          box.x1 = std::max(box.x1, x);
          box.y0 = std::min(box.y0, y);
          box.y1 = std::max(box.y1, y);
        }
    return box;
  }

  // Where a world point lands in the last picture, in normalised device coordinates.
  glm::vec2 onScreen(Vec3 point) const {
    // These are the matrices of the latest render(), so draw again after the camera has moved and
    // before calling this. Dividing by w gives -1 to 1 across the view with +y up, unlike pixel
    // rows, which count downwards.
    const SceneFrame& f = picture_->renderer().frame();
    const glm::vec4 clip = f.projection * f.view * glm::vec4(point, 1);
    return glm::vec2(clip) / clip.w;
  }

  static OffscreenRenderer* picture_;
  fs::path dir_;
  std::unique_ptr<World> world_;
};

OffscreenRenderer* ScenePicture::picture_ = nullptr;

TEST_F(ScenePicture, TheMenusHighScoreRowsReadAcrossAsRows) {
  world().openScene(kMenu);
  testing::run(world(), 10);
  struct Row {
    Box rank, name, score;
  } rows[5];
  for (int i = 0; i < 5; ++i) {
    const std::string row = "/Leaderboard/Row" + std::to_string(i + 1) + "/";
    // Texts of one height (capitals and digits), so their boxes compare centre to centre.
    object(row + "Name").require<Text3D>().text = "ANNA";
    object(row + "Score").require<Text3D>().text = "4200";
    rows[i] = {pixelsOf(object(row + "Rank").require<Text3D>()), pixelsOf(object(row + "Name").require<Text3D>()),
               pixelsOf(object(row + "Score").require<Text3D>())};
    // An empty box would slip through comparisons below, since its x1 of -1 is left of anything,
    // so the test stops here if a text drew nothing.
    ASSERT_FALSE(rows[i].rank.empty() || rows[i].name.empty() || rows[i].score.empty()) << "row " << i + 1 << " shows";
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const Row& r = rows[i];
    EXPECT_LT(r.rank.x1, r.name.x0);
    EXPECT_LT(r.name.x1, r.score.x0);
    if (i == 0) continue;
    // Pixel rows count downwards, so a positive spacing means this row is below the one before. It
    // also sets the tolerance for the name and the score: with rows 20 pixels apart, their centres
    // must be less than 4 pixels from the rank's.
    const float spacing = r.rank.centreY() - rows[i - 1].rank.centreY();
    EXPECT_GT(spacing, 8) << "rows apart, top row first";
    EXPECT_LT(std::abs(r.name.centreY() - r.rank.centreY()), spacing / 5);
    EXPECT_LT(std::abs(r.score.centreY() - r.rank.centreY()), spacing / 5);
  }
}

// The menu's START button lights up while a pointer rests on it, even with game time standing
// still (the pause and game-over panel's buttons live at time scale 0).
TEST_F(ScenePicture, AButtonLightsUpUnderThePointerWhileGameTimeStandsStill) {
  world().openScene(kMenu);
  testing::run(world(), 5);
  world().time().scale = 0;
  const Transform& start = object("/MenuPanel/StartButton").transform();
  const Vec3 face = start.position() + Vec3{-0.3f, 0.06f, -0.021f};  // beside the label and the laser's dot
  const auto pointAt = [&](Vec3 target) {
    const Vec3 hand{0.25f, 1.3f, 0.3f};
    headset().rightHand = {true, hand, lookRotation(target - hand)};
    testing::run(world(), 20);
    // The first picture only brings the frame's matrices up to date; they tell which pixel shows
    // `face`, and the second picture is read there.
    render();
    const SceneFrame& f = picture_->renderer().frame();
    const glm::vec4 clip = f.projection * f.view * glm::vec4(face, 1);
    // From -1..1 to pixels, with y flipped because rows count from the top: the middle of the
    // view, (0, 0), becomes (320, 180).
    const glm::vec2 at = (glm::vec2(clip) / clip.w * glm::vec2(0.5f, -0.5f) + 0.5f) * glm::vec2(kWidth, kHeight);
    return brightness(render().at(static_cast<int>(at.x), static_cast<int>(at.y)));
  };
  const int away = pointAt(start.position() + Vec3{0, -1.5f, 0});
  const int over = pointAt(start.position() + Vec3{0.2f, 0, 0});
  EXPECT_GT(over, away + 60) << "highlighted";
  EXPECT_EQ(pointAt(start.position() + Vec3{0, -1.5f, 0}), away) << "and back to normal when the pointer leaves";
}

TEST_F(ScenePicture, ThePausePanelOpensInFrontOfTheHeadWhereverItLooks) {
  world().openScene(kGame);
  for (Vec3 view : {Vec3{0, 0, 0}, Vec3{-25, 70, 0}, Vec3{30, -120, 0}, Vec3{-80, 180, 0}}) {
    SCOPED_TRACE("looking " + std::to_string(view.x) + ", " + std::to_string(view.y));
    look(view);
    testing::run(world(), 3);
    pressStart();
    GameObject& panel = object("/Player/PausePanel");
    ASSERT_TRUE(panel.activeSelf());

    const Vec3 eye = world().mainCamera()->transform().position();
    EXPECT_NEAR(glm::length(panel.transform().position() - eye), 2, 1e-3) << "a readable distance";
    render();
    const Transform& back = object("/Player/PausePanel/Background").transform();
    for (Vec3 corner : {Vec3{-1.2f, -0.8f, 0}, Vec3{1.2f, -0.8f, 0}, Vec3{-1.2f, 0.8f, 0}, Vec3{1.2f, 0.8f, 0}}) {
      // The corners are in world units from the panel's centre, but transformPoint applies the
      // object's scale, so they are divided by it first: with a width scale of 2.4, 1.2 becomes
      // 0.5 and comes out as 1.2 again.
      const glm::vec2 at = onScreen(back.transformPoint(corner / Vec3(back.lossyScale())));
      EXPECT_LT(std::abs(at.x), 1) << "corner " << corner.x << "," << corner.y << " inside the view";
      EXPECT_LT(std::abs(at.y), 1) << "corner " << corner.x << "," << corner.y << " inside the view";
    }
    const Box title = pixelsOf(object("/Player/PausePanel/Title").require<Text3D>());
    EXPECT_GT((title.x1 - title.x0) * (title.y1 - title.y0), 200) << "the title shows in front of its panel";

    pressStart();  // resume
    ASSERT_FALSE(panel.activeSelf());
  }
}

TEST_F(ScenePicture, GameOverDimsTheWholeViewAndShowsTheNewBestOnThePanel) {
  world().openScene(kGame);
  testing::run(world(), 2);
  InZoneSpawn& match = object("/Player/CenterEyeAnchor").require<InZoneSpawn>();
  match.CurrentPoints = match.WantedPoints = 4321;
  match.EnergyTime = 0.05f;
  while (!match.game_over) testing::run(world(), 1);
  testing::run(world(), 10);  // the hand-off, and the leaderboard read it asks for

  const std::string row = "/Player/PausePanel/Scores/Row1/";
  EXPECT_EQ(object(row + "Rank").require<Text3D>().text, "1");
  EXPECT_EQ(object(row + "Score").require<Text3D>().text, "4321") << "the new best, right away";

  for (const char* hud : {"Alert", "GoalLabel"}) {
    GameObject& label = object(std::string("/Player/CenterEyeAnchor/HUD/TargetImage/") + hud);
    // Being hidden through a parent is enough here: activeInHierarchy is false as soon as an
    // ancestor is off, while the object's own activeSelf can still be true, as the check on Alert
    // below shows.
    EXPECT_FALSE(label.activeInHierarchy()) << hud << " is off under GAME OVER";
  }
  EXPECT_TRUE(object("/Player/CenterEyeAnchor/HUD/TargetImage/Alert").activeSelf()) << "the alert itself stays on";

  GameObject& fade = object("/Player/CenterEyeAnchor/HUD/FadePanel");
  ASSERT_TRUE(fade.activeSelf());
  const FramePixels dimmed = render();
  fade.setActive(false);
  const FramePixels clear = render();
  fade.setActive(true);
  int border = 0, darker = 0;
  const auto compare = [&](int x, int y) {
    ++border;
    darker += brightness(dimmed.at(x, y)) + 30 < brightness(clear.at(x, y));
  };
  // Every fourth pixel along the four edges: 2 * 160 from the top and bottom rows and 2 * 90 from
  // the sides make 500 samples, with the corner (0, 0) counted twice. More than 375 of them must
  // be darker by over 30.
  for (int x = 0; x < kWidth; x += 4) {
    compare(x, 0);
    compare(x, kHeight - 1);
  }
  for (int y = 0; y < kHeight; y += 4) {
    compare(0, y);
    compare(kWidth - 1, y);
  }
  // The blasters in the lower corners stand nearer than the dimming; everything else darkens.
  EXPECT_GT(darker, border * 3 / 4) << darker << " of " << border << " pixels along the edges of the view";
}

TEST_F(ScenePicture, EveryKindOfTargetBurstsWhereItIsKilled) {
  world().openScene(kGame);
  look({0, 0, 0});
  testing::run(world(), 2);
  struct Case {
    const char* kind;
    const char* burst;
  } cases[] = {
      {"Shark", "KillShards"}, {"Hydra", "InkCloud"}, {"BonusSphere", "SphereBurst"}, {"Flower", "PetalBurst"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Vec3 ahead = object("/Player/CenterEyeAnchor").transform().position() + Vec3{0, 0, 300};
    GameObject& creature = world().clone(*world().assets().find<Template>(c.kind), ahead);
    testing::run(world(), 2);
    KillBurst* burst = creature.getInChildren<KillBurst>();
    ASSERT_NE(burst, nullptr);
    GameObject& target = burst->object();
    // One shot on its last life, delivered as the physics would.
    if (auto* e = target.get<Explosions>()) e->Life = 0.01f;
    if (auto* leaf = target.get<AnimationFlower>()) leaf->Life = 0.01f;
    GameObject& bullet = world().createObject("Bullet");
    bullet.tag = "Bullet";
    bullet.transform().localPosition = target.transform().position();
    Collider& shot = bullet.add<Collider>();
    // The contact is handed to the target's components directly, so the test doesn't depend on the
    // bullet flying or on an overlap found in a physics step.
    for (const auto& part : target.components()) part->triggerContact(shot);
    // Read before the frames below, in which the kill may take the target away.
    const Vec3 at = target.transform().position();
    testing::run(world(), 8);

    const FramePixels with = render();
    // Loops over a copy of the root list, because removeNow changes the world's own list during
    // the walk. Only roots with the burst's name go, so the second picture differs by the burst
    // alone.
    for (GameObject* root : std::vector<GameObject*>(world().roots()))
      if (root->name == c.burst) world().removeNow(*root);
    const FramePixels without = render();
    const glm::vec2 ndc = onScreen(at);
    const int cx = static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth),
              cy = static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight);
    // Changed pixels, split by a window reaching 59 pixels either way from the kill's place on
    // screen. With 200 of them near, fewer than 50 may lie elsewhere.
    int near = 0, far = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (std::abs(brightness(with.at(x, y)) - brightness(without.at(x, y))) > 24)
          (std::abs(x - cx) < 60 && std::abs(y - cy) < 60 ? near : far) += 1;
    EXPECT_GT(near, 40) << "the burst's pixels around the kill, at " << cx << "," << cy;
    EXPECT_LT(far, near / 4) << "and hardly any elsewhere";
    // Taken away so that it doesn't stand in the picture of the next kind, which is placed at the
    // same spot.
    world().removeNow(creature);
  }
}

}  // namespace
}  // namespace tf
