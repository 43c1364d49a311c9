#pragma once
// Every sound of the game and how it is made. Scene data names the clips by these names; each
// is written as NAME.wav into content/clips.
#include <string>
#include <vector>

#include "tools/synth/sound.h"

namespace tf::synth {

struct ClipRecipe {
  std::string name;  // asset name, and the file name without ".wav"
  Sound (*make)();
};

// The clips in a fixed order. Each recipe seeds its own noise, so its output never depends on
// which clips are made before it.
const std::vector<ClipRecipe>& clipCatalogue();

}  // namespace tf::synth
