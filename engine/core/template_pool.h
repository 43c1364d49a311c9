#pragma once
// Template pools: copies of a template built ahead (when a scene loads), so that a clone in the
// middle of a match allocates nothing. A copy is an object tree built from the template with its
// fields read, plus a copy of every component's state as it stood then; a clone puts all of it
// back (names, flags, poses, every component's state, references moved onto the copy's new
// handles) and then runs the handlers a fresh clone runs, so nothing can tell the two apart.
// Removing the clone returns the copy. The world owns the pools (World::makePool).
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object_desc.h"
#include "engine/core/ref.h"

namespace tf {

struct TemplatePool;

struct PooledCopy {
  TemplatePool* pool = nullptr;
  std::vector<std::unique_ptr<GameObject>> objects;  // the template's objects depth first, the root first
  std::vector<Component*> components;                // in the same order, each object's in its order
  std::vector<std::unique_ptr<Component>> built;     // each component's state when first built
  std::vector<SceneThing*> things;                   // objects, then components
  std::vector<Handle> builtHandles;                  // their handles when first built
};

struct TemplatePool {
  const Template* source = nullptr;
  bool poolable = true;                  // every component type can be put back by copying (TypeInfo::assign)
  std::vector<const ObjectDesc*> descs;  // of `objects`, depth first
  std::vector<int> parents;              // index of each object's parent in `descs`; -1: the root
  std::vector<std::unique_ptr<PooledCopy>> copies;
  std::vector<PooledCopy*> ready;  // not in the scene
};

}  // namespace tf
