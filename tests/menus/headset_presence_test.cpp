// Headset presence freezes and resumes the game; foveation is set two seconds into a scene.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/xr/headset.h"
#include "tests/menus/menu_world.h"

namespace tf {
namespace {

constexpr const char* kScene = R"({"scene": "Game", "objects": [
  {"name": "Music", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]},
  {"name": "Presence", "components": [{"type": "HMDCheckMount", "fields": {"audio": "/Music"}}]},
  {"name": "Device", "components": [{"type": "FFR"}]}]})";

TEST(HeadsetPresence, EachEventReachesItsHandlerOnce) {
  MenuWorld scene;
  scene.open(kScene);
  // The events come long after the scene's start, about 7 s in at 72 frames per second.
  scene.run(500);
  const AudioSource& music = scene.object("/Music").require<AudioSource>();
  struct Case {
    HeadsetEvent event;
    float scale;
    bool paused;
  } cases[] = {{HeadsetEvent::Unmounted, 0, true},
               {HeadsetEvent::Mounted, 1, false},
               {HeadsetEvent::FocusLost, 0, true},
               {HeadsetEvent::FocusAcquired, 1, false}};
  // The cases run in order on one scene: each starts from the state the last one left, so every
  // event has a change to make.
  for (const Case& c : cases) {
    scene.headset->pending = {c.event};
    scene.step();
    EXPECT_EQ(scene.world->time().scale, c.scale) << enumName(c.event);
    EXPECT_EQ(music.isPaused(), c.paused) << enumName(c.event);
  }
  // Two lines for four events: unmounting and losing focus both log Unmount, mounting and
  // regaining focus both log Mount, and a second delivery would raise the count.
  EXPECT_EQ(scene.world->log().count("Unmount"), 2);
  EXPECT_EQ(scene.world->log().count("Mount"), 2);
}

TEST(HeadsetPresence, RemovedComponentHearsNothing) {
  MenuWorld scene;
  scene.open(kScene);
  scene.step();
  // The component has had one frame to start up, so this checks that its removal ends the
  // listening.
  scene.world->removeNow(scene.object("/Presence"));
  scene.headset->pending = {HeadsetEvent::Unmounted};
  scene.step();
  EXPECT_EQ(scene.world->time().scale, 1);
  EXPECT_FALSE(scene.world->log().contains("Unmount"));
}

TEST(Foveation, HighAndDynamicAfterTwoSecondsOfGameTime) {
  MenuWorld scene;
  scene.open(kScene);
  scene.run(100);
  scene.world->time().scale = 0;  // the headset is off for a while: the wait stands still
  scene.run(500);
  scene.world->time().scale = 1;
  // The first frame starts the wait: 100 and 44 frames give 143 counted ones, one short of the 144
  // that make two seconds. The 500 at scale 0 add nothing.
  scene.run(44);
  EXPECT_EQ(scene.headset->foveationLevel, FoveationLevel::Off) << "1.986 s of game time";
  EXPECT_FALSE(scene.headset->dynamicFoveation);
  scene.step();
  EXPECT_EQ(scene.headset->foveationLevel, FoveationLevel::High);
  EXPECT_TRUE(scene.headset->dynamicFoveation);
  EXPECT_EQ(Headset::of(*scene.world).foveationLevel(), FoveationLevel::High);
}

}  // namespace
}  // namespace tf
