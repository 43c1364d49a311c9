#pragma once
// The one seeded random generator of the world, so that a seed replays a run exactly.
#include <cstdint>
#include <random>

namespace tf {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void seed(uint64_t seed) { engine_.seed(seed); }

  // From a inclusive to b exclusive, in either direction: range(0, 3) is 0, 1 or 2; range(5, 2) is
  // 5, 4 or 3; equal bounds yield a.
  int range(int a, int b);
  // From a to b with both ends included.
  float range(float a, float b);
  // An index into a list of `count` entries, [0, count); 0 for an empty list.
  int index(int count) { return range(0, count); }

  uint64_t next64() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace tf
