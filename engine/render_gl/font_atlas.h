#pragma once
// The game's font (DejaVu Sans) rasterised once into a glyph atlas, and the layout of a text into
// glyph rectangles. Covers printable ASCII and Latin-1; any other character shows as '?'.
//
// Layout is in em units (the font size is 1): x to the right, y up, the text block centred on
// the origin, each line centred; '\n' starts a new line. Layout allocates nothing once the output
// list has grown to the longest text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace tf {

// One glyph on the screen: where (em units) and which part of the atlas (texture coordinates).
struct GlyphQuad {
  glm::vec4 rect;  // x0, y0, x1, y1
  glm::vec4 uv;    // u0, v0, u1, v1
};

class FontAtlas {
 public:
  // Rasterises the font at `pixelsPerEm`; throws std::runtime_error when the font cannot be read.
  explicit FontAtlas(const std::string& fontFile, int pixelsPerEm = 64);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& coverage() const { return coverage_; }  // one byte per texel, row 0 first

  // Texture coordinates of a fully covered patch, for solid rectangles drawn with the atlas.
  glm::vec2 solidTexel() const { return solid_; }

  // Appends the glyphs of `text` (UTF-8) to `out`.
  void layout(std::string_view text, std::vector<GlyphQuad>& out) const;
  // The width of the widest line and the height of the block, in em units.
  glm::vec2 measure(std::string_view text) const;

  static const std::string& defaultFontFile();

 private:
  struct Glyph {
    glm::vec4 box{0, 0, 0, 0};  // x0, y0, x1, y1 about the pen on the baseline, em units
    glm::vec4 uv{0, 0, 0, 0};
    float advance = 0;  // em units
  };
  const Glyph& glyph(uint32_t codepoint) const;
  float lineWidth(std::string_view line) const;

  int width_ = 1024;
  int height_ = 0;
  std::vector<uint8_t> coverage_;
  std::array<Glyph, 256> glyphs_{};
  glm::vec2 solid_{0, 0};
  float ascender_ = 0;    // em units above the baseline
  float descender_ = 0;   // em units below it (negative)
  float lineHeight_ = 1;  // em units from baseline to baseline
};

}  // namespace tf
