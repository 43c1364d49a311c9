// The real window on an Xvfb display of the test's own, seen from the X server as another program
// would see it: whether the game holds the pointer (relative mouse mode grabs it) as it plays,
// shows a panel, loses the focus and is clicked into again.
#include "engine/render_gl/game_window.h"

#include <gtest/gtest.h>

#include <memory>

#include <SDL2/SDL.h>

#include "engine/input/input_state.h"
#include "engine/ui/button.h"
#include "engine/xr/headset.h"
#include "tests/testing/scene_fixture.h"
#include "tests/testing/window_events.h"
#include "tests/testing/x_client.h"
#include "tests/testing/xvfb.h"

namespace tf {
namespace {

TEST(GameWindow, TheMouseIsHeldInPlayAndFreeOnPanelsAfterAltTabUntilTheFirstClick) {
  testing::Xvfb server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  const testing::DisplayFor display(server);
  std::unique_ptr<GameWindow> window;
  try {
    window = std::make_unique<GameWindow>();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no OpenGL window on Xvfb: " << e.what();
  }
  testing::XClient other;
  ASSERT_TRUE(other.ok());
  auto world = testing::makeWorld();
  world->addSystem(std::make_unique<InputState>(window->inputBackend()));
  world->addSystem(std::make_unique<Headset>(window->headsetBackend()));
  GameObject& panel = world->createObject("Panel");
  panel.add<Button>();
  panel.setActive(false);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(window->frame(*world, testing::kFrame));
  };
  auto state = [&] {
    return std::string(SDL_GetRelativeMouseMode() ? "relative" : "free") +
           (other.pointerHeldByAnother() ? " held" : " not held");
  };
  frames(3);
  EXPECT_EQ(state(), "relative held") << "in play";
  panel.setActive(true);
  frames(3);
  EXPECT_EQ(state(), "free not held") << "on a panel";
  panel.setActive(false);
  frames(3);
  EXPECT_EQ(state(), "free not held") << "after it, until a click";
  SDL_Event click = testing::mouseButton(true);
  SDL_PushEvent(&click);
  frames(3);
  EXPECT_EQ(state(), "relative held") << "the first click";
  other.takeTheFocus();
  frames(5);
  EXPECT_EQ(state(), "free not held") << "Alt+Tab";
}

}  // namespace
}  // namespace tf
