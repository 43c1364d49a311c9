#pragma once
// A material: how a surface looks, as named properties that the picture backend hands to its
// shader. Colours by name ("_Color", "_TintColor", "_OutlineColor") and texture offsets by name
// ("_MainTex", in texture repeats). Materials are shared assets; a renderer changes only its own
// copy (renderer.h), never the asset.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/core/type_registry.h"

namespace tf {

struct Material {
  struct ColorProperty {
    std::string name;
    Color value;
  };
  struct OffsetProperty {
    std::string name;
    Vec2 value{0, 0};
  };

  std::string name;
  std::vector<ColorProperty> colors;  // a handful at most: looked up in order
  std::vector<OffsetProperty> textureOffsets;

  std::optional<Color> color(std::string_view property) const;
  std::optional<Vec2> textureOffset(std::string_view property) const;
  // A property the material does not have yet is added (the shader may simply ignore it).
  void setColor(std::string_view property, Color value);
  void setTextureOffset(std::string_view property, Vec2 offset);
};

template <>
inline std::string assetKindName<Material>() {
  return "material";
}
using MaterialRef = AssetRef<Material>;

}  // namespace tf
