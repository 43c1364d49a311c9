// The committed clips: what the synthesizer makes today, byte for byte, and sounds that a player
// can use: the lengths the game expects, no clipping, no offset, no clicks at the edges or the
// loop point. Every clip is read back through the engine's clip loader, as the game reads it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "engine/audio/audio_clip.h"
#include "tools/synth/clip_catalogue.h"
#include "tools/synth/wav_file.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// Holds the committed WAV files against the recipes that make them, a table of names and lengths,
// and rules for level, offset and edges. The table feeds both the check of names and one
// parameterised test per clip, and clips are loaded through the engine's loader where their sound
// is judged. Recipes are also run again and compared as raw bytes, so a change in the
// synthesizer's output needs the clips written anew. Paths are relative, so the tests must run
// from the folder that holds content. The last test writes a sound of its own to check the WAV
// writer.
const fs::path kClipFolder = "content/clips";

struct ExpectedClip {
  const char* name;
  double shortest;  // s
  double longest;   // s
  bool loop;
};

// A new clip needs a row here, a recipe in the catalogue and a committed file, since the first
// test wants all three sets of names equal.
constexpr ExpectedClip kExpected[] = {
    {"blast", 0.10, 0.20, false},    {"kick1", 0.08, 0.16, false},    {"kick2", 0.08, 0.16, false},
    {"kick3", 0.08, 0.16, false},    {"explosion1", 0.6, 1.0, false}, {"explosion2", 0.6, 1.0, false},
    {"explosion3", 0.6, 1.0, false}, {"break", 1.2, 1.8, false},      {"streak1", 0.6, 1.0, false},
    {"streak2", 0.6, 1.0, false},    {"streak3", 0.6, 1.0, false},    {"ambient", 5.0, 7.0, true},
    {"click", 0.03, 0.08, false},    {"bubbles", 0.3, 0.5, false},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExpectedClip; without it the parameter would be printed as raw bytes.
void PrintTo(const ExpectedClip& e, std::ostream* out) { *out << e.name; }

std::string readBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::shared_ptr<AudioClip> loadCommitted(const std::string& name) {
  AudioClipLoad load = loadAudioClip((kClipFolder / (name + ".wav")).string(), name);
  // EXPECT records the failure but does not stop, and a null pointer is still returned, so callers
  // assert on it before use.
  EXPECT_TRUE(load.clip) << load.error;
  return load.clip;
}

class ScratchFolder {
 public:
  // The process id in the name keeps test processes that run side by side from removing each
  // other's files.
  ScratchFolder() : path_(fs::temp_directory_path() / ("tidefire_synth_" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(Clips, CatalogueAndCommittedFolderHoldExactlyTheGamesClips) {
  std::set<std::string> expected;
  for (const ExpectedClip& e : kExpected) expected.insert(e.name);
  std::set<std::string> made;
  for (const synth::ClipRecipe& r : synth::clipCatalogue()) made.insert(r.name);
  EXPECT_EQ(made, expected);

  std::set<std::string> committed;
  for (const fs::directory_entry& entry : fs::directory_iterator(kClipFolder))
    committed.insert(entry.path().filename().string());
  std::set<std::string> files;
  for (const std::string& name : expected) files.insert(name + ".wav");
  // Whole file names are compared, so a stray file of another type in the folder fails the test as
  // well.
  EXPECT_EQ(committed, files);
}

TEST(Clips, RegenerateByteForByteAsCommitted) {
  ScratchFolder scratch;
  for (const synth::ClipRecipe& recipe : synth::clipCatalogue()) {
    const fs::path fresh = scratch.path() / (recipe.name + ".wav");
    ASSERT_TRUE(synth::writeWav(fresh, recipe.make())) << fresh;
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a mismatch from printing the bytes of
    // whole clips.
    EXPECT_TRUE(readBytes(fresh) == readBytes(kClipFolder / (recipe.name + ".wav")))
        << recipe.name << " differs from the committed clip; run tidefire_synth content/clips";
  }
}

class ClipSounds : public ::testing::TestWithParam<ExpectedClip> {};

TEST_P(ClipSounds, FitTheGame) {
  const ExpectedClip& e = GetParam();
  std::shared_ptr<AudioClip> clip = loadCommitted(e.name);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_TRUE(clip->sampleRate == 22050 || clip->sampleRate == 44100) << clip->sampleRate;
  EXPECT_GE(clip->length, e.shortest);
  EXPECT_LE(clip->length, e.longest);

  const std::vector<float>& x = clip->samples;
  ASSERT_GE(x.size(), 2u);
  float peak = 0;
  // Summed in double: 5 s at 22050 Hz is already 110,250 samples, and float rounding could build
  // up against the small limit below.
  double sum = 0;
  float steepest = 0;  // largest change between neighbouring samples
  for (size_t i = 0; i < x.size(); ++i) {
    peak = std::max(peak, std::abs(x[i]));
    sum += x[i];
    if (i > 0) steepest = std::max(steepest, std::abs(x[i] - x[i - 1]));
  }
  // 20 log10(0.89) is about -1.01 and 20 log10(0.5) about -6.02, which gives the two levels in the
  // messages.
  EXPECT_LT(peak, 0.89f) << "peak above -1 dBFS";
  EXPECT_GT(peak, 0.5f) << "peak below -6 dBFS";
  // The mean of the samples is the offset; a wave centred on zero has a mean near 0.
  EXPECT_LT(std::abs(sum / static_cast<double>(x.size())), 0.002) << "DC offset";

  // A loop may start and end away from zero as long as its seam is no steeper than the steepest
  // step inside it. The other clips start from and return to silence, so their edges must be near
  // zero.
  if (e.loop) {
    // Played round, the last sample leads into the first: that step must look like any other.
    EXPECT_LE(std::abs(x.front() - x.back()), steepest);
  } else {
    EXPECT_LT(std::abs(x.front()), 0.001f) << "starts with a click";
    EXPECT_LT(std::abs(x.back()), 0.001f) << "ends with a click";
  }
}

INSTANTIATE_TEST_SUITE_P(Committed, ClipSounds, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<ExpectedClip>& info) {
                           // Test names may hold only letters, digits and underscores, so clip
                           // names must keep to those.
                           return std::string(info.param.name);
                         });

// Zero crossings per second once the first strike has passed: a rough pitch.
double crossingsPerSecond(const AudioClip& clip, double from) {
  int crossings = 0;
  // Turns seconds into a sample index: 0.02 s at 44100 Hz is sample 882. This holds for one
  // channel only, which FitTheGame requires of the clips.
  const size_t first = static_cast<size_t>(from * clip.sampleRate);
  for (size_t i = first + 1; i < clip.samples.size(); ++i)
    crossings += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
  // Divides by the time actually counted, so from must be less than the length. A pure tone
  // crosses zero twice a cycle, 200 Hz giving about 400; the caller compares ratios, so the factor
  // of two drops out.
  return crossings / (clip.length - from);
}

TEST(Clips, KicksRiseInPitchFromOneToThree) {
  std::shared_ptr<AudioClip> kicks[] = {loadCommitted("kick1"), loadCommitted("kick2"), loadCommitted("kick3")};
  for (const auto& k : kicks) ASSERT_TRUE(k);
  const double low = crossingsPerSecond(*kicks[0], 0.02);
  const double mid = crossingsPerSecond(*kicks[1], 0.02);
  const double high = crossingsPerSecond(*kicks[2], 0.02);
  // The factor asks for a rise of more than a fifth at each step, so a slight difference does not
  // pass.
  EXPECT_LT(low * 1.2, mid);
  EXPECT_LT(mid * 1.2, high);
}

TEST(WavFile, HoldsSamplesToFullScaleAndKeepsChannelsApart) {
  synth::Sound stereo;
  stereo.channels = 2;
  // The values 3.0 and -3.0 lie beyond full scale and must come back as 1 and -1, not wrapped to
  // the other sign.
  stereo.samples = {0.0, 0.5, 1.0, -1.0, 3.0, -3.0, -0.25, 0.999};  // frames of left, right
  ScratchFolder scratch;
  const fs::path path = scratch.path() / "stereo.wav";
  ASSERT_TRUE(synth::writeWav(path, stereo));
  // A 44-byte header and two bytes a sample: the eight samples here make 60 bytes.
  EXPECT_EQ(fs::file_size(path), 44u + 2 * stereo.samples.size());

  AudioClipLoad load = loadAudioClip(path.string(), "stereo");
  ASSERT_TRUE(load.clip) << load.error;
  EXPECT_EQ(load.clip->channels, 2);
  EXPECT_EQ(load.clip->sampleRate, synth::kSampleRate);
  const float expected[] = {0.0f, 0.5f, 1.0f, -1.0f, 1.0f, -1.0f, -0.25f, 0.999f};
  ASSERT_EQ(load.clip->samples.size(), std::size(expected));
  // The tolerance of 1/16384 is two steps of 16-bit sound, which leaves room for rounding on the
  // way out and back.
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_NEAR(load.clip->samples[i], expected[i], 1.0f / 16384) << "sample " << i;
}

}  // namespace
}  // namespace tf
