// The mix of a headless run in a sound file: what is written reads back (WAV exactly, Ogg Vorbis
// and FLAC in their own formats), and a file that cannot be written says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/audio_openal/sound_file_writer.h"
#include "tests/audio_openal/loopback_scene.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// The process id keeps test programs that run side by side apart, but two of these alive in one
// process with the same ending would share a path. The ending counts beyond the name: the tests
// below rely on it to choose the written format. Declare it before the writer, so the writer is
// gone before the file is removed.
struct ScratchFile {
  explicit ScratchFile(const char* ending = ".wav")
      : path(fs::temp_directory_path() / ("tidefire_mix_" + std::to_string(::getpid()) + ending)) {}
  fs::path path;
  ~ScratchFile() { fs::remove(path); }
};

TEST(SoundFileWriter, TheMixOfARunReadsBackAsSixteenBitStereo) {
  testing::LoopbackScene s;
  s.source("Gun", {0.3f, 0, 0.5f}).playOneShot(s.ref(s.contentClip("blast")));
  s.step(20);
  ScratchFile file;
  SoundFileWriter wav;
  ASSERT_EQ(wav.open(file.path, testing::LoopbackScene::kRate, 2), "");
  // The division comes first, then the lowest bit is cleared, so the cut falls between stereo
  // frames and not between left and right: 10 samples give 5, then 4, which is two frames followed
  // by three.
  const size_t half = s.mix.size() / 2 & ~size_t{1};
  wav.write(std::span<const float>(s.mix).first(half));  // block by block, as the run hands it over
  wav.write(std::span<const float>(s.mix).subspan(half));
  ASSERT_EQ(wav.finish(), "");
  EXPECT_EQ(wav.framesWritten(), static_cast<int64_t>(s.mix.size() / 2));

  AudioClipLoad load = loadAudioClip(file.path, "match");
  ASSERT_TRUE(load.clip) << load.error;
  EXPECT_EQ(load.clip->channels, 2);
  EXPECT_EQ(load.clip->sampleRate, testing::LoopbackScene::kRate);
  ASSERT_EQ(load.clip->samples.size(), s.mix.size());
  float worst = 0;
  for (size_t i = 0; i < s.mix.size(); ++i) worst = std::max(worst, std::abs(load.clip->samples[i] - s.mix[i]));
  // Rounding to 16 bits may move a sample, so the bound is one step of that format and not zero.
  EXPECT_LE(worst, 1.0f / 32767);
  // Two silent mixes would also agree, so the clip must hold something audible.
  EXPECT_GT(testing::rms(load.clip->samples, 0), 0.01f);
}

TEST(SoundFileWriter, OggAndFlacAreWrittenInTheFormatTheirNameSays) {
  testing::LoopbackScene s;
  s.source("Gun", {0.3f, 0, 0.5f}).playOneShot(s.ref(s.contentClip("blast")));
  s.step(20);
  for (const char* ending : {".ogg", ".flac"}) {
    ScratchFile file(ending);
    SoundFileWriter writer;
    ASSERT_EQ(writer.open(file.path, testing::LoopbackScene::kRate, 2), "") << ending;
    writer.write(s.mix);
    ASSERT_EQ(writer.finish(), "") << ending;
    SF_INFO info{};
    SNDFILE* read = sf_open(file.path.c_str(), SFM_READ, &info);
    ASSERT_TRUE(read) << ending;
    sf_close(read);
    // The mask drops the encoding and byte order bits and leaves the container type.
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, std::string(ending) == ".ogg" ? SF_FORMAT_OGG : SF_FORMAT_FLAC);
    AudioClipLoad load = loadAudioClip(file.path, "match");
    ASSERT_TRUE(load.clip) << load.error;
    EXPECT_EQ(load.clip->channels, 2);
    // Vorbis is lossy, so samples cannot be compared one by one; the level of the left channel has
    // to agree within a fifth.
    EXPECT_NEAR(testing::rms(load.clip->samples, 0), testing::rms(s.mix, 0), 0.2f * testing::rms(s.mix, 0)) << ending;
  }
}

TEST(SoundFileWriter, SamplesPastFullScaleAreClippedNotWrapped) {
  ScratchFile file;
  SoundFileWriter wav;
  ASSERT_EQ(wav.open(file.path, 48000, 2), "");
  // Wrapped to 16 bits, 1.5 would come back near -0.5, so the sign and size of the first two
  // samples tell clipping from wrapping. The last pair is within range and must come through
  // unchanged.
  const float loud[] = {1.5f, -1.5f, 0.5f, -0.5f};
  wav.write(loud);
  ASSERT_EQ(wav.finish(), "");
  AudioClipLoad load = loadAudioClip(file.path, "loud");
  ASSERT_TRUE(load.clip) << load.error;
  ASSERT_EQ(load.clip->samples.size(), 4u);
  EXPECT_GT(load.clip->samples[0], 0.99f);
  EXPECT_LT(load.clip->samples[1], -0.99f);
  EXPECT_NEAR(load.clip->samples[2], 0.5f, 1e-4f);
}

TEST(SoundFileWriter, AFileThatCannotBeWrittenIsReportedWithItsName) {
  SoundFileWriter wav;
  // The same writer is opened again below, so a failed open must leave it usable.
  EXPECT_THAT(wav.open("/no/such/folder/match.wav", 48000, 2), ::testing::HasSubstr("/no/such/folder/match.wav"));

  // A full disk: the failure shows at the latest when the file is finished.
  std::string error = wav.open("/dev/full", 48000, 2);
  // Either outcome of open is accepted. If it succeeds, 384000 samples go out before finish, which
  // has to return the error that the writes ran into.
  if (error.empty()) {
    const std::vector<float> second(48000 * 2, 0.25f);
    for (int i = 0; i < 4; ++i) wav.write(second);
    error = wav.finish();
  }
  EXPECT_THAT(error, ::testing::HasSubstr("/dev/full"));
}

}  // namespace
}  // namespace tf
