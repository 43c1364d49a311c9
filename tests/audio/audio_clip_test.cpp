// Loading sound files into clips, and refusing files that are not sound.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_clip.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, gone when the test ends.
struct ScratchDir {
  // The process id in the name keeps test processes that run side by side out of each other's
  // folder. Tests of one process get the same path, so each relies on the one before having
  // removed it.
  fs::path path = fs::temp_directory_path() / ("tidefire_audio_" + std::to_string(::getpid()));
  ScratchDir() { fs::create_directories(path); }
  ~ScratchDir() { fs::remove_all(path); }
};

// Writes `frames` frames of a 440 Hz sine at half scale on every channel.
void writeSine(const fs::path& path, int format, int channels, int rate, int frames) {
  // When writing, libsndfile takes channels, rate and format from here, so all three must be set
  // before sf_open.
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // One float per channel and frame, interleaved: frame i of channel c sits at i * channels + c.
  // The stereo case needs 44100 * 2 = 88200 floats.
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) data[i * channels + c] = 0.5f * std::sin(2 * 3.14159265f * 440 * i / rate);
  // The writef call counts frames, not single floats, so the channel count must not be multiplied
  // in.
  sf_writef_float(f, data.data(), frames);
  // Closing completes the file on disk; the callers read it back right after this returns.
  sf_close(f);
}

struct SoundFile {
  const char* file;
  int format;
  int channels;
  int rate;
  int frames;
};

class LoadsSoundFile : public ::testing::TestWithParam<SoundFile> {};

TEST_P(LoadsSoundFile, KeepsLengthLayoutAndSamples) {
  const SoundFile& s = GetParam();
  ScratchDir dir;
  const fs::path path = dir.path / s.file;
  writeSine(path, s.format, s.channels, s.rate, s.frames);

  AudioClipLoad load = loadAudioClip(path.string(), "Blast");
  ASSERT_TRUE(load.clip) << load.error;
  const AudioClip& clip = *load.clip;
  EXPECT_EQ(clip.name, "Blast");
  EXPECT_EQ(clip.channels, s.channels);
  EXPECT_EQ(clip.sampleRate, s.rate);
  // In seconds, whatever the channel count: 11025 / 22050 = 0.5 for the mono case, 44100 / 44100 =
  // 1 for the stereo one.
  EXPECT_NEAR(clip.length, static_cast<float>(s.frames) / s.rate, 1e-4);
  ASSERT_EQ(clip.samples.size(), static_cast<size_t>(s.frames) * s.channels);
  float peak = 0;
  for (float v : clip.samples) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.5f, 0.05f);  // the lossy codec may shave or overshoot the peak a little
}

// The content's clips: opened with their length and layout, decoded when a sound card first asks.
TEST_P(LoadsSoundFile, AnOpenedClipDecodesTheSameSamplesAtFirstUse) {
  const SoundFile& s = GetParam();
  ScratchDir dir;
  const fs::path path = dir.path / s.file;
  writeSine(path, s.format, s.channels, s.rate, s.frames);

  // Both clips come from the same file, so they go through the same decoding and can be compared
  // exactly even for the lossy format.
  AudioClipLoad loaded = loadAudioClip(path.string(), "Blast"), opened = openAudioClip(path.string(), "Blast");
  ASSERT_TRUE(loaded.clip && opened.clip) << opened.error;
  EXPECT_EQ(opened.clip->name, "Blast");
  EXPECT_EQ(opened.clip->channels, loaded.clip->channels);
  EXPECT_EQ(opened.clip->sampleRate, loaded.clip->sampleRate);
  EXPECT_EQ(opened.clip->length, loaded.clip->length);
  // Has to be checked before the first decodedSamples(), which fills this vector.
  EXPECT_TRUE(opened.clip->samples.empty());
  EXPECT_EQ(opened.clip->decodedSamples(), loaded.clip->samples);
  EXPECT_EQ(&opened.clip->decodedSamples(), &opened.clip->samples);  // decoded once
  // A clip that was loaded in full already has its samples, and asking for them changes nothing.
  EXPECT_EQ(loaded.clip->decodedSamples(), loaded.clip->samples);
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadsSoundFile,
                         ::testing::Values(SoundFile{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 11025},
                                           SoundFile{"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 44100}));

TEST(AudioClip, RefusesFilesThatAreNotSound) {
  ScratchDir scratch;
  const fs::path& dir = scratch.path;
  const fs::path text = dir / "notes.wav";
  // The unnamed stream dies at the end of the statement, which flushes and closes the file before
  // it is read.
  std::ofstream(text) << "these are not the samples you are looking for";
  const fs::path empty = dir / "empty.ogg";
  // Braces matter here: with parentheses the line would declare a new variable called empty
  // instead of creating the file.
  std::ofstream{empty};
  const fs::path missing = dir / "missing.wav";

  for (const fs::path& bad : {text, empty, missing}) {
    AudioClipLoad load = loadAudioClip(bad.string(), "Bad");
    EXPECT_FALSE(load.clip) << bad;
    // rfind with position 0 can match only at the start, so this is a prefix test; what follows
    // the prefix may differ from file to file.
    EXPECT_EQ(load.error.rfind("not a readable WAV or OGG sound: ", 0), 0u) << load.error;
  }
}

TEST(AudioClip, OpeningRefusesWhatLoadingRefusesAndAVanishedFilePlaysSilence) {
  ScratchDir scratch;
  const fs::path text = scratch.path / "notes.wav", empty = scratch.path / "empty.ogg";
  std::ofstream(text) << "these are not the samples you are looking for";
  std::ofstream{empty};
  for (const fs::path& bad : {text, empty, scratch.path / "missing.wav"}) {
    AudioClipLoad opened = openAudioClip(bad.string(), "Bad");
    EXPECT_FALSE(opened.clip) << bad;
    EXPECT_EQ(opened.error, loadAudioClip(bad.string(), "Bad").error);
  }
  const fs::path gone = scratch.path / "gone.wav";
  writeSine(gone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 100);
  AudioClipLoad opened = openAudioClip(gone.string(), "Gone");
  ASSERT_TRUE(opened.clip);
  // Removed between opening and first use, so the header was read but the samples can no longer
  // be.
  fs::remove(gone);
  EXPECT_TRUE(opened.clip->decodedSamples().empty());
  // Unlike a load error, the decode fault starts with the file's path, since by then the caller
  // that knew the path may be long done.
  EXPECT_EQ(opened.clip->decodeFault.rfind(gone.string() + ": not a readable WAV or OGG sound", 0), 0u)
      << opened.clip->decodeFault;
  // The length found on opening survives the failed decode: 100 frames at 22050 Hz are about 4.5
  // ms.
  EXPECT_NEAR(opened.clip->length, 100.0f / 22050, 1e-6);
}

}  // namespace
}  // namespace tf
