#pragma once
// A rendered frame read back from the GPU: 8-bit RGBA, top row first (as images are stored).
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace tf {

struct FramePixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4 bytes

  // The pixel at column x, row y (row 0 at the top).
  glm::u8vec4 at(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Writes the frame as a PNG file; false when the file cannot be written.
bool writePng(const FramePixels& frame, const std::string& path);

}  // namespace tf
