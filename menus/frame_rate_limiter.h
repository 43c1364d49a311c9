#pragma once
// Caps the application's target frame rate at 60 frames per second before the first frame: an
// unset rate (0 or less) or one above 60 becomes 60; 1 to 60 stays as it is.
#include "engine/core/component.h"

namespace tf {

class Registry;

class FrameRateLimiter : public Component {
 public:
  static constexpr int kCap = 60;  // frames per second

  void beforeFirstFrame() override;
};

// Registers FrameRateLimiter for scene data: names, configured fields, operations.
void describeFrameRateLimiter(Registry& types);

}  // namespace tf
