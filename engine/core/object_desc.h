#pragma once
// Descriptions of object trees, checked when their file was loaded: what a scene or a template
// holds before it is built into live objects. Field values are kept as JSON and read into the
// components when the tree is built; references in them name objects by path from the file's root.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/type_registry.h"

namespace tf {

struct FieldDesc {
  const FieldInfo* field = nullptr;
  Json value;
  std::string place;  // where in its file the value stands (a JSON pointer), for messages
};

struct ComponentDesc {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::vector<FieldDesc> fields;
};

struct ObjectDesc {
  std::string name;
  std::string tag;
  int layer = 0;
  bool active = true;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
};

// An object template: one stored tree, cloned into the scene at a position and rotation.
struct Template {
  std::string name;
  std::string file;
  ObjectDesc root;
};

// Copies of a template made ready when a scene loads, for the clones its match makes.
struct PoolDesc {
  const Template* source = nullptr;
  int count = 0;
};

// A scene: its root objects, built when the scene loads, and its template pools.
struct SceneDesc {
  std::string name;
  std::string file;
  std::vector<ObjectDesc> roots;
  std::vector<PoolDesc> pools;
};

template <>
inline std::string assetKindName<Template>() {
  return "template";
}
using TemplateRef = AssetRef<Template>;

}  // namespace tf
