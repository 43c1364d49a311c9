// The window's choice of samples a pixel.
#include <gtest/gtest.h>

#include "engine/render_gl/antialiasing.h"

namespace tf::testing {
namespace {

// Auto judges by the renderer's name: software renderers get one sample, others four, even an
// empty name. The AMD name also contains "LLVM", so that word alone can't mark a software
// renderer.
TEST(Antialiasing, AutoSmoothsOnAGpuOnlyAndTheSettingDecidesOtherwise) {
  struct Case {
    const char* renderer;
    int automatic;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
      {"softpipe", 1},
      {"Mesa X11 swrast", 1},
      {"Google SwiftShader", 1},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 4},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", 4},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", 4},
      {"", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowSamples(Antialiasing::Auto, c.renderer), c.automatic) << c.renderer;
    // On and Off must give the same answer for every name, software renderers included.
    EXPECT_EQ(windowSamples(Antialiasing::On, c.renderer), kSmoothSamples) << c.renderer;
    EXPECT_EQ(windowSamples(Antialiasing::Off, c.renderer), 1) << c.renderer;
  }
}

}  // namespace
}  // namespace tf::testing
