/*
 * Reads and writes a material's named properties by walking small vectors in order; getters and
 * setters share one search, and a setter appends when that search finds nothing.
 */
#include "engine/render/material.h"

namespace tf {

namespace {
// The return type follows the list's constness: a const list yields a pointer to const, so the
// const getters and the setters can use the same template.
template <class List>
auto findProperty(List& list, std::string_view name) -> decltype(list.data()) {
  for (auto& p : list)
    if (p.name == name) return &p;
  return nullptr;
}
}  // namespace

// An absent property gives nullopt rather than a default colour, so the caller can tell it from
// one set to black.
std::optional<Color> Material::color(std::string_view property) const {
  if (auto* p = findProperty(colors, property)) return p->value;
  return std::nullopt;
}

std::optional<Vec2> Material::textureOffset(std::string_view property) const {
  if (auto* p = findProperty(textureOffsets, property)) return p->value;
  return std::nullopt;
}

// Overwrites in place, so setting one name twice leaves one entry.
void Material::setColor(std::string_view property, Color value) {
  if (auto* p = findProperty(colors, property))
    p->value = value;
  else
    colors.push_back({std::string(property), value});
}

void Material::setTextureOffset(std::string_view property, Vec2 offset) {
  if (auto* p = findProperty(textureOffsets, property))
    p->value = offset;
  else
    textureOffsets.push_back({std::string(property), offset});
}

}  // namespace tf
