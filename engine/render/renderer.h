#pragma once
// A renderer draws its object's shape with its materials, one material per part of the shape.
// It is hidden while it is not enabled (Component::setEnabled), whatever its object does.
//
// The materials are shared assets. The first change a renderer makes to one of them makes the
// renderer its own copy of that material, and every later read and write goes to the copy: so
// objects that share a material change independently, and the asset itself never changes.
// Copies are taken from `materials` as it is at the first change.
//
// Every property write is told to watchers as a "material-property" event.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_field.h"
#include "engine/render/material.h"

namespace tf {

class Registry;

// The shapes the picture backend can draw. Each fills the box `size` (scene units, before the
// object's scale) about the object's origin: a sphere of diameter 1 in a unit box, a capsule or
// cylinder standing along local y, a cone with its tip at +y, a plane lying in x-z facing +y, a
// quad standing in x-y facing -z.
enum class Shape { Sphere, Box, Capsule, Cone, Cylinder, Plane, Quad };
template <>
struct EnumNames<Shape> {
  static constexpr const char* names[] = {"sphere", "box", "capsule", "cone", "cylinder", "plane", "quad"};
};

class Renderer final : public Component {
 public:
  std::vector<MaterialRef> materials;
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};

  // Material `index` as it is drawn: the renderer's own copy once it has one, else the shared
  // asset. A missing entry (or an empty one) is a scene error.
  const Material& material(int index = 0) const;
  bool hasOwnCopy(int index) const;

  void setColor(std::string_view property, Color value, int materialIndex = 0);
  void setTextureOffset(std::string_view property, Vec2 offset, int materialIndex = 0);

  // Room for an own copy of each material is made when the renderer is built, so that its
  // first change in a match allocates nothing; until then it draws the shared asset.
  void prepare() override;
  // Takes `other`'s fields and drops its own changes, keeping their room (a pooled copy).
  Renderer& operator=(const Renderer& other);

 private:
  const Material& shared(int index) const;
  Material& ownCopy(int index);

  struct OwnCopy {
    std::unique_ptr<Material> material;
    bool used = false;  // changed since the renderer was built; else `material` is only room
  };
  std::vector<OwnCopy> ownCopies_;  // by material index
};

// Registers Renderer for scene data: names, configured fields, operations.
void describeRenderer(Registry& types);

}  // namespace tf
