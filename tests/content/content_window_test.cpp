// Desktop play of the game's own scenes through the window's events, as SDL delivers them, without
// a window: the free cursor on the menu, the pointers meeting under it, a quick click that starts
// the match, the click that takes the mouse back and a short Escape that pauses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/setup.h"
#include "engine/anim/animator.h"
#include "engine/data/content.h"
#include "engine/render_gl/desktop_aim.h"
#include "engine/render_gl/desktop_backends.h"
#include "menus/laser_pointer.h"
#include "menus/pointer_button.h"
#include "tests/testing/scene_fixture.h"
#include "tests/testing/window_events.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

constexpr Vec2 kWindow{1280, 720};

using testing::escape;
using testing::mouseAt;
using testing::mouseButton;
using testing::mouseMove;

class WindowPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    dir_ = fs::temp_directory_path() / ("tidefire-window-play-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    world_ = testing::makeWorld(1, dir_.string());
    Backends backends;
    backends.input = std::make_unique<DesktopInput>(controls_);
    backends.headset = std::make_unique<DesktopHeadset>(controls_);
    installHeadlessSystems(*world_, std::move(backends));
    loadContent(*world_, defaultBuildList());
    world_->openScene(0);
  }
  void TearDown() override {
    world_.reset();
    fs::remove_all(dir_);
  }

  // Frames as the window runs them: what the world shows, then the events, then the step.
  void frames(int n, std::initializer_list<SDL_Event> events = {}) {
    for (int i = 0; i < n; ++i) {
      followTheWorld(controls_, *world_, kWindow);
      if (i == 0)
        for (const SDL_Event& e : events) controls_.handle(e);
      world_->step(testing::kFrame);
    }
  }
  // Where a world point shows in the window, in the mouse's units.
  Vec2 inWindow(Vec3 point) const {
    const Transform& eye = world_->mainCamera()->transform();
    const Vec3 local = glm::inverse(eye.rotation()) * (point - eye.position());
    const float tanHalf = std::tan(glm::radians(viewFieldOfView(*world_)) / 2);
    const Vec2 ndc{local.x / local.z / (tanHalf * kWindow.x / kWindow.y), local.y / local.z / tanHalf};
    return {(ndc.x + 1) / 2 * kWindow.x, (1 - ndc.y) / 2 * kWindow.y};
  }
  GameObject& object(const char* path) const { return *world_->findPath(path); }

  fs::path dir_;
  DesktopControls controls_;
  std::unique_ptr<World> world_;
};

TEST_F(WindowPlay, TheCursorClicksTheMenuButtonItRestsOnAndTheGameTakesTheMouseBackOnAClick) {
  frames(3);
  ASSERT_FALSE(controls_.mouseCaptured()) << "free on the menu";
  GameObject& start = object("/MenuPanel/StartButton");
  frames(5, {mouseAt(inWindow(start.transform().position() + Vec3{0.25f, 0.03f, 0}))});
  for (const char* pointer : {"/MenuRig/LeftHandAnchor/LeftPointer", "/MenuRig/RightHandAnchor/RightPointer"})
    EXPECT_EQ(object(pointer).require<Raycaster>().CurrentButton.get(), start.get<UiButton>())
        << pointer << " meets the other under the cursor";
  EXPECT_EQ(start.require<Animator>().currentState(), "Highlighted");

  frames(1, {mouseButton(true), mouseButton(false)});  // a click shorter than a frame
  frames(2 * 72 + 10);
  ASSERT_EQ(world_->activeScene(), 1) << "the match has started";

  frames(3);
  EXPECT_FALSE(controls_.mouseCaptured()) << "free until a click into the game";
  frames(10, {mouseButton(true)});
  EXPECT_TRUE(controls_.mouseCaptured());
  for (Component* c : world_->components())
    EXPECT_NE(c->object().tag, "Bullet") << "the click that takes the mouse back fires nothing";
  frames(1, {mouseButton(false)});

  frames(1, {mouseMove(400, -100)});         // turned right and up
  frames(1, {escape(true), escape(false)});  // a short Escape
  frames(2);
  GameObject& panel = object("/Player/PausePanel");
  EXPECT_TRUE(panel.activeSelf()) << "paused";
  const Transform& eye = world_->mainCamera()->transform();
  EXPECT_GT(glm::dot(glm::normalize(panel.transform().position() - eye.position()), eye.forward()), 0.99f)
      << "the panel opens where the player looks";
  EXPECT_FALSE(controls_.mouseCaptured()) << "and the mouse is free on the pause panel";
  EXPECT_EQ(controls_.cursor(), kWindow / 2.0f);
}

}  // namespace
}  // namespace tf
