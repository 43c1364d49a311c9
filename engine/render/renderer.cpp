#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

const Material& Renderer::shared(int index) const {
  if (index < 0) throw SceneError("materials has no entry " + std::to_string(index));
  return at(materials, static_cast<size_t>(index), "materials").require();
}

const Material& Renderer::material(int index) const {
  if (hasOwnCopy(index)) return *ownCopies_[static_cast<size_t>(index)];
  return shared(index);
}

bool Renderer::hasOwnCopy(int index) const {
  return index >= 0 && static_cast<size_t>(index) < ownCopies_.size() && ownCopies_[static_cast<size_t>(index)];
}

Material& Renderer::ownCopy(int index) {
  if (hasOwnCopy(index)) return *ownCopies_[static_cast<size_t>(index)];
  const Material& source = shared(index);
  if (ownCopies_.size() < materials.size()) ownCopies_.resize(materials.size());
  auto& copy = ownCopies_[static_cast<size_t>(index)];
  copy = std::make_unique<Material>(source);
  return *copy;
}

void Renderer::setColor(std::string_view property, Color value, int materialIndex) {
  ownCopy(materialIndex).setColor(property, value);
  if (const Events& events = world().events(); events.on())
    events.emit(world().time().frame, "material-property",
                {{"object", object().path()},
                 {"material", materialIndex},
                 {"property", property},
                 {"color", FieldCodec<Color>::write(value)}});
}

void Renderer::setTextureOffset(std::string_view property, Vec2 offset, int materialIndex) {
  ownCopy(materialIndex).setTextureOffset(property, offset);
  if (const Events& events = world().events(); events.on())
    events.emit(world().time().frame, "material-property",
                {{"object", object().path()},
                 {"material", materialIndex},
                 {"property", property},
                 {"offset", FieldCodec<Vec2>::write(offset)}});
}

void describeRenderer(Registry& types) {
  types.type<Renderer>("Renderer").TF_FIELD(materials).TF_FIELD(shape).TF_FIELD(size);
}

}  // namespace tf
