// The pause and game-over panel: one toggle per press of start or back, and nothing once the
// match is over.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "menus/pause_panel.h"
#include "tests/menus/menu_world.h"

namespace tf {
namespace {

// Puts PauseBack and HMDCheckMount in a small scene and feeds them scripted buttons and headset
// events. Each test steps the world so that the input takes effect, then reads the outcome in two
// ways: from the state of the panel, pointers, clock and music, and from the short log lines. The
// log is read through a cursor that only moves forward, so a test sees what was written since its
// previous read.
constexpr const char* kGame = R"({"scene": "Game", "objects": [
  {"name": "Music", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]},
  {"name": "Panel", "active": false},
  {"name": "LeftPointer", "active": false},
  {"name": "RightPointer", "active": false},
  {"name": "Pauser", "components": [{"type": "PauseBack", "fields": {
    "las": ["/LeftPointer", "/RightPointer"], "Pause": "/Panel", "audio": "/Music"}}]},
  {"name": "Presence", "components": [{"type": "HMDCheckMount", "fields": {"audio": "/Music"}}]}]})";

struct PauseScene : MenuWorld {
  PauseScene() { open(kGame); }
  PauseBack& pauser() const { return object("/Pauser").require<PauseBack>(); }
  bool paused() const {  // the panel and both pointers up, game time frozen, music held
    // The panel's own flag is the reference: anything that disagrees with it fails the test, but
    // the value returned is still the panel's.
    const bool shown = object("/Panel").activeSelf();
    EXPECT_EQ(object("/LeftPointer").activeSelf(), shown);
    EXPECT_EQ(object("/RightPointer").activeSelf(), shown);
    EXPECT_EQ(pauser().enab, shown);
    EXPECT_EQ(world->time().scale, shown ? 0 : 1);
    EXPECT_EQ(object("/Music").require<AudioSource>().isPaused(), shown);
    return shown;
  }
  // The menu log lines written since the last call.
  std::vector<std::string> lines() {
    static const std::set<std::string> kMenuLines{"1", "tru", "0", "Mount", "Unmount"};
    std::vector<std::string> out;
    const auto& captured = world->log().captured();
    // The cursor also moves past lines that are filtered out, so a second call with nothing new
    // returns an empty list.
    for (; seen < captured.size(); ++seen)
      if (kMenuLines.count(captured[seen].text)) out.push_back(captured[seen].text);
    return out;
  }
  size_t seen = 0;
};

TEST(PausePanel, HoldingAButtonTogglesOncePerPress) {
  PauseScene scene;
  scene.step();
  scene.input->state.start = true;
  // A hundred frames with start down must give one toggle; toggling on every frame would end on an
  // even count, with the panel closed.
  scene.run(100);
  EXPECT_TRUE(scene.paused());
  EXPECT_EQ(scene.lines(), (std::vector<std::string>{"1", "tru"}));
  scene.input->state.start = false;
  scene.run(3);
  EXPECT_TRUE(scene.paused());
  scene.input->state.back = true;
  scene.step();
  EXPECT_FALSE(scene.paused());
  EXPECT_EQ(scene.lines(), (std::vector<std::string>{"tru", "0"}));
}

TEST(PausePanel, BothButtonsTogetherOrOverlappingToggleOnce) {
  PauseScene scene;
  scene.input->state.start = true;
  scene.input->state.back = true;
  scene.run(5);
  EXPECT_TRUE(scene.paused());
  scene.input->state.back = false;  // start still held
  scene.run(5);
  scene.input->state.back = true;  // back again while start is held
  scene.run(5);
  EXPECT_TRUE(scene.paused());
  // Back went up and down again but start never did, so only the first press is logged.
  EXPECT_EQ(scene.lines(), (std::vector<std::string>{"1", "tru"}));
}

TEST(PausePanel, AfterGameOverTheButtonsDoNothing) {
  PauseScene scene;
  scene.step();
  scene.object("/Panel").setActive(true);  // as the game-over hand-off leaves it
  scene.pauser().GmOver = true;
  scene.input->state.start = true;
  scene.run(3);
  scene.input->state.start = false;
  scene.run(3);
  scene.input->state.back = true;
  scene.run(3);
  // paused() does not fit here: the panel was raised by hand while the pointers are down and time
  // runs.
  EXPECT_TRUE(scene.object("/Panel").activeSelf());
  EXPECT_EQ(scene.world->time().scale, 1);
  EXPECT_FALSE(scene.pauser().push) << "the latch is not updated either";
  EXPECT_TRUE(scene.lines().empty());
}

TEST(PausePanel, HeadsetOffAndOnWhilePausedRunsTheGameUnderThePanel) {
  PauseScene scene;
  scene.input->state.start = true;
  scene.step();
  // The release needs a frame of its own, or the later press would count as this one still held.
  scene.input->state.start = false;
  scene.step();
  ASSERT_TRUE(scene.paused());
  scene.headset->pending = {HeadsetEvent::Unmounted};
  scene.step();
  scene.headset->pending = {HeadsetEvent::Mounted};
  scene.step();
  EXPECT_EQ(scene.lines(), (std::vector<std::string>{"1", "tru", "Unmount", "Mount"}));
  EXPECT_TRUE(scene.object("/Panel").activeSelf());
  EXPECT_TRUE(scene.pauser().enab);
  // Mounting restarts the clock and the music although the panel is open, so paused() would fail
  // until the resume.
  EXPECT_EQ(scene.world->time().scale, 1);
  EXPECT_FALSE(scene.object("/Music").require<AudioSource>().isPaused());

  scene.input->state.start = true;  // the next press takes the resume path
  scene.step();
  EXPECT_FALSE(scene.paused());
  EXPECT_EQ(scene.lines(), (std::vector<std::string>{"tru", "0"}));
}

}  // namespace
}  // namespace tf
