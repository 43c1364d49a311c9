/*
 * Keeps a renderer's material changes apart from the shared assets by copying on the first write.
 * Reads go through material(), which picks the own copy or the asset; writes go through ownCopy(),
 * which makes sure a current copy exists before handing it out. A slot's `used` flag is separate
 * from its allocated material, so prepare() can allocate early and assignment can drop changes
 * without freeing anything.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

const Material& Renderer::shared(int index) const {
  // Tested before the cast, because -1 turned into size_t would be a huge index.
  if (index < 0) throw SceneError("materials has no entry " + std::to_string(index));
  return at(materials, static_cast<size_t>(index), "materials").require();
}

const Material& Renderer::material(int index) const {
  if (hasOwnCopy(index)) return *ownCopies_[static_cast<size_t>(index)].material;
  return shared(index);
}

bool Renderer::hasOwnCopy(int index) const {
  return index >= 0 && static_cast<size_t>(index) < ownCopies_.size() && ownCopies_[static_cast<size_t>(index)].used;
}

Material& Renderer::ownCopy(int index) {
  if (hasOwnCopy(index)) return *ownCopies_[static_cast<size_t>(index)].material;
  // Fetched first, so a bad index or an empty entry throws before ownCopies_ is touched.
  const Material& source = shared(index);
  // Covers a renderer that was not prepared, or whose `materials` grew since. Growing moves the
  // pointers, not the Material objects, so references to existing copies stay good.
  if (ownCopies_.size() < materials.size()) ownCopies_.resize(materials.size());
  OwnCopy& copy = ownCopies_[static_cast<size_t>(index)];
  if (copy.material)
    *copy.material = source;  // into the room made ahead: the same sizes, no allocation
  else
    copy.material = std::make_unique<Material>(source);
  copy.used = true;
  return *copy.material;
}

// Leaves `used` false, so material() still returns the shared asset. An empty entry gets no room,
// and a slot that already has some keeps it.
void Renderer::prepare() {
  ownCopies_.resize(materials.size());
  for (size_t i = 0; i < materials.size(); ++i)
    if (const Material* m = materials[i].get(); m && !ownCopies_[i].material)
      ownCopies_[i].material = std::make_unique<Material>(*m);
}

Renderer& Renderer::operator=(const Renderer& other) {
  materials = other.materials;
  shape = other.shape;
  size = other.size;
  // The old contents stay in memory but cannot show: material() looks at `used` first, and
  // ownCopy() overwrites them from the asset at the next change.
  for (OwnCopy& copy : ownCopies_) copy.used = false;
  return *this;
}

void Renderer::setColor(std::string_view property, Color value, int materialIndex) {
  ownCopy(materialIndex).setColor(property, value);
  // The event's path and JSON values are built only while events are on, so an unwatched write
  // skips that work. The material has already changed when the event goes out.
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
