/*
 * Keeps each object's cached active state and tells the world when components join or activity
 * changes. A changed flag first refreshes the cache down the subtree, then the world is told.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace tf {

GameObject::GameObject() : transform_(*this) {}
GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
  layer_ = std::clamp(layer, 0, 31);
  transform_.markChanged();  // colliders take the layer with the pose
}

void GameObject::setActive(bool active) {
  if (active_ == active || removed_) return;
  active_ = active;
  if (world().events().on())
    world().events().emit(world().time().frame, active ? "activated" : "deactivated", {{"object", path()}});
  hierarchyChanged();
}

GameObject* GameObject::parent() const { return transform_.parent() ? &transform_.parent()->object() : nullptr; }

Component* GameObject::getByTypeName(std::string_view type, int nth) const {
  for (auto& c : components_)
    if (!c->removed() && c->typeName() == type)
      if (nth-- == 0) return c.get();
  return nullptr;
}

Component& GameObject::attach(std::unique_ptr<Component> component, const TypeInfo* type) {
  Component& c = *component;
  // Set before registering, since transform() and isActiveAndEnabled() follow this pointer
  // unchecked.
  c.object_ = this;
  c.type_ = type;
  components_.push_back(std::move(component));
  world().registerComponent(c);
  world().tell(c);
  return c;
}

std::string GameObject::path() const {
  std::string p;
  // Climbs from leaf to root, so each name goes in front: "/Child", then "/Root/Child".
  for (const Transform* t = &transform_; t; t = t->parent()) p.insert(0, "/" + t->object().name);
  return p;
}

void GameObject::refreshActiveInHierarchy() {
  const GameObject* up = parent();
  // Reads the parent's cached flag, so parents must be refreshed before their children.
  activeInHierarchy_ = active_ && (!up || up->activeInHierarchy_);
  for (Transform* child : transform_.children()) child->object().refreshActiveInHierarchy();
}

void GameObject::hierarchyChanged() {
  refreshActiveInHierarchy();  // the whole subtree first: handlers told below may look anywhere in it
  world().tellTree(*this);
}

}  // namespace tf
