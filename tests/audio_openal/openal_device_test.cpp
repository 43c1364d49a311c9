// A desktop run without a usable sound device: one log line, then the game plays on in silence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio_openal/openal_audio.h"
#include "engine/audio_openal/openal_device.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

TEST(OpenAlDevice, ADeviceThatDoesNotOpenLeavesOneLogLineAndSilence) {
  auto world = testing::makeWorld();
  // The caller still gets a backend when the device does not open, so it needs no null check of
  // its own. The cast below shows it is a different kind from the OpenAL one.
  std::unique_ptr<AudioBackend> backend = makeOpenAlDeviceBackend(world->log(), "no such sound device");
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(dynamic_cast<OpenAlAudio*>(backend.get()), nullptr);
  ASSERT_EQ(world->log().captured().size(), 1u);
  EXPECT_THAT(world->log().captured()[0].text, ::testing::HasSubstr("\"no such sound device\""));

  world->addSystem(std::make_unique<AudioSystem>(std::move(backend)));
  // 2205 samples at 22050 Hz match the stated 0.1 s.
  auto clip = std::make_shared<AudioClip>(AudioClip{"Blast", 0.1f, 1, 22050, std::vector<float>(2205, 0.1f)});
  world->assets().add<AudioClip>("Blast", clip);
  AudioSource& gun = world->createObject("Gun").add<AudioSource>([&](AudioSource& s) {
    s.clip = {clip.get(), "Blast"};
  });
  testing::run(*world, 2);
  // Requests to the silent backend must be accepted like others: no scene error, and the log still
  // holds just the one line from the start.
  gun.playOneShot(gun.clip);
  gun.pause();
  testing::run(*world, 2);
  EXPECT_EQ(world->sceneErrors(), 0);
  EXPECT_EQ(world->log().captured().size(), 1u);
}

}  // namespace
}  // namespace tf
