#pragma once
// The options of a headless run of one --quick match, its data folder inside `folder`.
#include "app/game.h"
#include "tests/online/temp_folder.h"

namespace tf {

inline GameOptions quickMatch(const TempFolder& folder, uint64_t seed) {
  GameOptions options;
  options.quick = true;
  options.seed = seed;
  options.dataDir = folder / "data";
  return options;
}

}  // namespace tf
