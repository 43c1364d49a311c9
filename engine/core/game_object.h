#pragma once
// A scene object: name, tag, layer, active flag, transform and components. Objects are made by
// the world (createObject, clone, scene loads) and owned by it; hold them through Ref<GameObject>.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace tf {

struct PooledCopy;

class GameObject : public SceneThing {
 public:
  GameObject();
  ~GameObject() override;

  std::string name;
  std::string tag;

  int layer() const { return layer_; }
  void setLayer(int layer);  // 0..31; other values are clamped into range

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return activeInHierarchy_ && !removed_; }  // kept up to date: no walk
  void setActive(bool active);
  bool removed() const { return removed_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const;

  // Components, in the order they were added; skip removed() ones (a pooled clone keeps those
  // for its next use, flagged, past the end of the frame).
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* get(int nth = 0) const {  // the nth live component of type T (or derived), or nullptr
    for (auto& c : components_)
      if (!c->removed())
        if (auto* t = as<T>(*c))
          if (nth-- == 0) return t;
    return nullptr;
  }
  template <class T>
  T& require() const {  // like get, but a missing component is a scene error
    if (T* t = get<T>()) return *t;
    throw SceneError("object " + path() + " has no " + componentName<T>());
  }
  template <class T>
  T* getInChildren() const;  // this object first, then its subtree depth first
  Component* getByTypeName(std::string_view type, int nth = 0) const;

  // Adds a component; `configure` (optional) sets its fields before it learns it exists, as
  // scene data would (onCreate and onEnabled run inside add when the object is active).
  template <class T>
  T& add() {
    return add<T>([](T&) {});
  }
  template <class T, class F>
  T& add(F&& configure) {
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    configure(ref);
    attach(std::move(owned), typeInfoFor<T>());
    return ref;
  }
  // Adds a component made elsewhere (by the type registry).
  Component& attach(std::unique_ptr<Component> component, const TypeInfo* type);

  // "/Root/Child/Grandchild"
  std::string path() const;

 private:
  friend class World;
  friend class Transform;
  // `c` as a T, or nullptr, told by its class's number (typeNumber) instead of a dynamic_cast
  // each time (get runs on every-frame paths): a final T by comparing numbers; another by what
  // dynamic_cast answered the first time it was asked about a component of that class.
  template <class T>
  static T* as(Component& c) {
    const int number = c.typeNumber_;
    if constexpr (std::is_final_v<T>) {
      if (number != 0) return number == typeNumberOf<T>() ? static_cast<T*>(&c) : nullptr;
      return typeid(c) == typeid(T) ? static_cast<T*>(&c) : nullptr;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      if (number <= 0 || number >= kKnownClasses) return dynamic_cast<T*>(&c);
      std::atomic<signed char>& known = classIsA<T>[number];
      signed char is = known.load(std::memory_order_relaxed);
      if (is == 0) {
        is = dynamic_cast<T*>(&c) ? 1 : -1;
        known.store(is, std::memory_order_relaxed);
      }
      return is > 0 ? static_cast<T*>(&c) : nullptr;
    } else {
      return dynamic_cast<T*>(&c);  // an interface beside Component
    }
  }
  // For each class number below kKnownClasses: 0 not asked yet, 1 a T, -1 not a T.
  static constexpr int kKnownClasses = 512;
  template <class T>
  static inline std::atomic<signed char> classIsA[kKnownClasses] = {};
  template <class T>
  static const TypeInfo* typeInfoFor();
  template <class T>
  static std::string componentName();
  void hierarchyChanged();          // re-tells components whose active state changed
  void refreshActiveInHierarchy();  // from its parent's, for this object and its subtree

  int layer_ = 0;
  bool active_ = true;
  bool activeInHierarchy_ = true;  // active_ here and on every ancestor
  bool removed_ = false;
  bool removeAtEndOfFrame_ = false;
  bool survivesLoads_ = false;
  PooledCopy* pooledIn_ = nullptr;  // the template copy this object belongs to, owned by its pool
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace tf

#include "engine/core/type_registry.h"

namespace tf {

template <class T>
const TypeInfo* GameObject::typeInfoFor() {
  return registry().find(std::type_index(typeid(T)));
}
template <class T>
std::string GameObject::componentName() {
  const TypeInfo* info = typeInfoFor<T>();
  return info ? info->name : std::string("component");
}
template <class T>
T* GameObject::getInChildren() const {
  if (T* t = get<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->object().getInChildren<T>()) return t;
  return nullptr;
}

}  // namespace tf
