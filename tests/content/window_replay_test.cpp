// A desktop match recorded through the window's controls, with uneven real frame times, plays
// again from its replay to the same end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app/build_id.h"
#include "app/game.h"
#include "app/match_record.h"
#include "app/replay_command.h"
#include "app/setup.h"
#include "engine/render_gl/desktop_aim.h"
#include "engine/render_gl/desktop_backends.h"
#include "engine/replay/recording.h"
#include "tests/testing/scene_fixture.h"
#include "tests/testing/window_events.h"

namespace tf {
namespace {

// Plays one quick match from the menu to its end through SDL events, records it, then plays the
// encoded replay and compares frame count and score. One set of controls feeds both the input and
// the headset, and both reach the world through the recording. A step first shows the controls the
// world as it stands, then hands them the events, then advances the world.
constexpr Vec2 kWindow{1280, 720};

TEST(WindowReplay, ADesktopMatchWithUnevenFramesReplaysToItsScore) {
  registerAllTypes();
  const auto dir = std::filesystem::temp_directory_path() / ("tidefire-window-replay-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  DesktopControls controls;
  {
    auto world = testing::makeWorld(7, dir.string());
    Replay header;
    header.buildId = kBuildId;
    // Must equal the seed given to makeWorld: playReplay is handed nothing but the replay, so it
    // can only learn the match's start from this header.
    header.seed = 7;
    header.quick = true;
    Recording recording(*world, header);
    Backends backends;
    backends.input = recording.wrap(std::make_unique<DesktopInput>(controls));
    backends.headset = recording.wrap(std::make_unique<DesktopHeadset>(controls));
    installHeadlessSystems(*world, std::move(backends));
    auto& record = world->addSystem(std::make_unique<MatchRecord>());
    GameOptions options;
    options.quick = true;
    loadGame(*world, options);
    world->openScene(0);

    int frame = 0;
    auto step = [&](std::initializer_list<SDL_Event> events = {}) {
      followTheWorld(controls, *world, kWindow);
      for (const SDL_Event& e : events) controls.handle(e);
      // Frames 0, 3, 6 last 1/45 s and the others 1/90 s, so three frames make 4/90 s. The counter
      // is also the frame count the replay must reach.
      world->step(frame++ % 3 == 0 ? 1.0f / 45 : 1.0f / 90);  // a window's frames are never even
    };
    for (int i = 0; i < 3; ++i) step();
    const Transform& start = world->findPath("/MenuPanel/StartButton")->transform();
    const Transform& eye = world->mainCamera()->transform();
    // The point in the eye's own axes, z ahead. Divided by depth and the half angle's tangent it
    // runs from -1 to 1 across the view, so a point dead ahead lands on (640, 360).
    const Vec3 local = glm::inverse(eye.rotation()) * (start.position() + Vec3{0.25f, 0.03f, 0} - eye.position());
    const float tanHalf = std::tan(glm::radians(viewFieldOfView(*world)) / 2);
    const Vec2 ndc{local.x / local.z / (tanHalf * kWindow.x / kWindow.y), local.y / local.z / tanHalf};
    step({testing::mouseAt({(ndc.x + 1) / 2 * kWindow.x, (1 - ndc.y) / 2 * kWindow.y})});
    for (int i = 0; i < 4; ++i) step();
    step({testing::mouseButton(true), testing::mouseButton(false)});
    for (int i = 0; i < 200; ++i) step();
    ASSERT_EQ(world->activeScene(), 1) << "the match has started";
    step({testing::mouseButton(true)});  // takes the mouse back
    step({testing::mouseButton(false)});
    step({testing::mouseButton(true)});  // and holds the trigger
    // Turn round and round, nodding slowly, firing, until the match is over.
    for (int i = 0; i < 20000 && record.matches().empty(); ++i) step({testing::mouseMove(4, (i / 200) % 2 ? 1 : -1)});
    // The loop also gives up after 20000 steps; an unfinished match must end the test here, before
    // back() is called on an empty list.
    ASSERT_EQ(record.matches().size(), 1u) << "the match ended";
    recording.setScore(record.matches().back().score);

    // Played from the encoded form, so anything lost on the way through it would count too.
    const Replay replay = decodeReplay(encodeReplay(recording.replay()));
    const ReplayOutcome again = playReplay(replay);
    EXPECT_EQ(again.frames, static_cast<size_t>(frame));
    EXPECT_EQ(again.score, record.matches().back().score);
    EXPECT_GT(record.matches().back().hits, 0) << "the sweep hit something: the score is worth comparing";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tf
