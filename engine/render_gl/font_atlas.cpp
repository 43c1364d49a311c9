/*
 * Rasterises a font through FreeType into one coverage sheet during construction; afterwards text
 * is measured and laid out from the stored glyph table alone. The constructor packs the bitmaps
 * row by row and works out texture coordinates last, because they depend on the final sheet
 * height. Measuring and layout decode the text with the same function and read the same advances,
 * so widths and placed quads agree. Layout measures the whole block first, since centring needs
 * its size before the first quad.
 */
#include "engine/render_gl/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

namespace tf {

namespace {

constexpr int kPadding = 4;    // texels around each glyph, so that mipmaps do not bleed
constexpr int kSolidSize = 8;  // texels of the fully covered patch
constexpr uint32_t kMissing = '?';

bool hasGlyph(uint32_t c) { return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff); }

// The next code point of `text` from `i` (which it moves on); a broken sequence reads as '?'.
uint32_t nextCodepoint(std::string_view text, size_t& i) {
  // Unsigned, because plain char may be signed and bytes from 0x80 up would then compare as
  // negative.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
  if (extra < 0) return kMissing;
  // Keeps the lead byte's payload bits: 0x1f, 0x0f or 0x07 for one, two or three following bytes.
  // For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
  uint32_t c = lead & (0x3f >> extra);
  for (; extra > 0; --extra) {
    // The offending byte is not consumed, so the next call starts on it: C3 41 reads as '?' and
    // then 'A'.
    if (i >= text.size() || (byte(i) & 0xc0) != 0x80) return kMissing;
    c = (c << 6) | (byte(i++) & 0x3f);
  }
  return c;
}

// Releases the face before the library that owns it, also when the atlas constructor throws
// halfway.
struct FreeType {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeType() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace

const std::string& FontAtlas::defaultFontFile() {
  static const std::string file = TIDEFIRE_FONT;
  return file;
}

FontAtlas::FontAtlas(const std::string& fontFile, int pixelsPerEm) {
  FreeType ft;
  if (FT_Init_FreeType(&ft.library) != 0) throw std::runtime_error("FreeType does not start");
  if (FT_New_Face(ft.library, fontFile.c_str(), 0, &ft.face) != 0)
    throw std::runtime_error("cannot read the font " + fontFile);
  FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixelsPerEm));
  const float em = static_cast<float>(pixelsPerEm);
  const FT_Size_Metrics& metrics = ft.face->size->metrics;
  // FreeType gives these in 1/64 pixel, hence the division by 64 before the one by the em size.
  ascender_ = static_cast<float>(metrics.ascender) / 64 / em;
  descender_ = static_cast<float>(metrics.descender) / 64 / em;
  lineHeight_ = static_cast<float>(metrics.height) / 64 / em;

  // Shelf packing into rows of the tallest glyph; the height is trimmed afterwards.
  std::vector<uint8_t> sheet(static_cast<size_t>(width_) * static_cast<size_t>(width_), 0);
  int x = kPadding, y = kPadding, rowHeight = kSolidSize;
  for (int r = 0; r < kSolidSize; ++r) std::fill_n(sheet.begin() + (y + r) * width_ + x, kSolidSize, 255);
  // With the patch starting at 4 and 8 texels wide, the centre is 8: the corner where four covered
  // texels meet, so filtering there still reads full coverage.
  const glm::vec2 solidCentre{static_cast<float>(x) + kSolidSize / 2.0f, static_cast<float>(y) + kSolidSize / 2.0f};
  x += kSolidSize + kPadding;

  std::vector<std::pair<uint32_t, glm::ivec4>> placed;  // code point, texel box x0 y0 x1 y1
  for (uint32_t c = 0; c < glyphs_.size(); ++c) {
    if (!hasGlyph(c) || FT_Load_Char(ft.face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = ft.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    if (x + w + kPadding > width_) {
      x = kPadding;
      y += rowHeight + kPadding;
      rowHeight = 0;
    }
    if (y + h + kPadding > width_) throw std::runtime_error("the glyphs do not fit the font atlas");
    for (int r = 0; r < h; ++r) std::copy_n(bitmap.buffer + r * bitmap.pitch, w, sheet.begin() + (y + r) * width_ + x);
    // Reached only when the glyph loaded; a failed one keeps its zero advance and empty box, and
    // so takes no room in a line.
    Glyph& g = glyphs_[c];
    g.advance = static_cast<float>(slot->advance.x) / 64 / em;
    const float left = static_cast<float>(slot->bitmap_left), top = static_cast<float>(slot->bitmap_top);
    g.box = {left / em, (top - static_cast<float>(h)) / em, (left + static_cast<float>(w)) / em, top / em};
    placed.push_back({c, {x, y, x + w, y + h}});
    x += w + kPadding;
    rowHeight = std::max(rowHeight, h);
  }
  // The height becomes a power of two, so 300 used rows give 512. The fit check above keeps it
  // within the width, so the resize only cuts off unused rows.
  height_ = 1;
  while (height_ < y + rowHeight + kPadding) height_ *= 2;
  sheet.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  coverage_ = std::move(sheet);

  const glm::vec2 texel{1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_)};
  solid_ = solidCentre * texel;
  // Bitmap rows run downwards while quads have y up, so v0 takes the box's bottom row and v1 its
  // top.
  for (auto& [c, box] : placed)
    glyphs_[c].uv = {static_cast<float>(box.x) * texel.x, static_cast<float>(box.w) * texel.y,
                     static_cast<float>(box.z) * texel.x, static_cast<float>(box.y) * texel.y};
}

const FontAtlas::Glyph& FontAtlas::glyph(uint32_t codepoint) const {
  return glyphs_[hasGlyph(codepoint) ? codepoint : kMissing];
}

float FontAtlas::lineWidth(std::string_view line) const {
  float width = 0;
  for (size_t i = 0; i < line.size();) width += glyph(nextCodepoint(line, i)).advance;
  return width;
}

glm::vec2 FontAtlas::measure(std::string_view text) const {
  float widest = 0;
  int lines = 0;
  // The `<=` gives an empty text one line, and a final '\n' an empty line after it.
  for (size_t start = 0; start <= text.size(); ++lines) {
    const size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, lineWidth(text.substr(start, end - start)));
    start = end + 1;
  }
  return {widest, ascender_ - descender_ + static_cast<float>(lines - 1) * lineHeight_};
}

void FontAtlas::layout(std::string_view text, std::vector<GlyphQuad>& out) const {
  const float blockHeight = measure(text).y;
  // With ascender 0.9 and descender -0.2, one line is 1.1 high and its baseline lies at 0.55 - 0.9
  // = -0.35.
  float baseline = blockHeight / 2 - ascender_;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    float pen = -lineWidth(line) / 2;
    for (size_t i = 0; i < line.size();) {
      const Glyph& g = glyph(nextCodepoint(line, i));
      // Glyphs without a bitmap, such as the space, only move the pen.
      if (g.box.z > g.box.x)
        out.push_back({{pen + g.box.x, baseline + g.box.y, pen + g.box.z, baseline + g.box.w}, g.uv});
      pen += g.advance;
    }
    baseline -= lineHeight_;
    start = end + 1;
  }
}

}  // namespace tf
