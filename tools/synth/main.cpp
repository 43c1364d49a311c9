// tidefire_synth FOLDER: writes every clip of the game into FOLDER as NAME.wav, and lists them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/synth/clip_catalogue.h"
#include "tools/synth/wav_file.h"

// Returns 2 for wrong usage and 1 at the first failure, which leaves the clips already written in
// place.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n  writes every clip of the game into FOLDER as NAME.wav\n", argv[0]);
    return 2;
  }
  const fs::path folder = argv[1];
  // With an error_code a failure is reported below and not thrown; a folder that already exists is
  // no error.
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot make the folder: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  uintmax_t total = 0;
  for (const tf::synth::ClipRecipe& recipe : tf::synth::clipCatalogue()) {
    // Each sound lives for one turn of the loop, so only one clip is held in memory at a time.
    const tf::synth::Sound sound = recipe.make();
    const fs::path path = folder / (recipe.name + ".wav");
    if (!tf::synth::writeWav(path, sound)) {
      std::fprintf(stderr, "%s: cannot write the clip\n", path.c_str());
      return 1;
    }
    const uintmax_t bytes = fs::file_size(path);
    total += bytes;
    // %ju is the format for uintmax_t, so `bytes` and `total` must keep that type.
    std::printf("%-12s %6.3f s %8ju bytes\n", recipe.name.c_str(), sound.seconds(), bytes);
  }
  std::printf("%-12s %8s %8ju bytes\n", "total", "", total);
  return 0;
}
