/*
 * Maps raw 64-bit engine draws onto ranges by remainder; equal integer bounds return at once and
 * leave the engine's sequence unmoved.
 */
#include "engine/core/random.h"

namespace tf {

int Random::range(int a, int b) {
  if (a == b) return a;
  // Widened first: b - a can exceed an int, as from -2000000000 to 2000000000.
  if (a < b) return static_cast<int>(a + static_cast<int64_t>(engine_() % static_cast<uint64_t>(int64_t(b) - a)));
  return static_cast<int>(a - static_cast<int64_t>(engine_() % static_cast<uint64_t>(int64_t(a) - b)));
}

float Random::range(float a, float b) {
  // 2^24 + 1 evenly spaced steps, both ends among them.
  constexpr uint64_t kSteps = 1u << 24;
  const uint64_t k = engine_() % (kSteps + 1);
  const float t = static_cast<float>(static_cast<double>(k) / kSteps);
  // Returns b itself at the top step, as a + (b - a) may round off it.
  return t >= 1.0f ? b : a + (b - a) * t;
}

}  // namespace tf
