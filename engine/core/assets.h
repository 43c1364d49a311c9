#pragma once
// Named assets of the content: object templates, audio clips, animation clips and whatever else a
// module stores by name. Each kind is keyed by its C++ type; assets live as long as the store.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/scene_error.h"

namespace tf {

class Assets {
 public:
  template <class T>
  T& add(std::string name, std::shared_ptr<T> asset) {
    T& ref = *asset;
    kinds_[std::type_index(typeid(T))][std::move(name)] = std::move(asset);
    return ref;
  }
  template <class T>
  T* find(std::string_view name) const {
    return static_cast<T*>(find(std::type_index(typeid(T)), name));
  }
  void* find(std::type_index kind, std::string_view name) const;
  std::vector<std::string> names(std::type_index kind) const;

 private:
  std::map<std::type_index, std::map<std::string, std::shared_ptr<void>, std::less<>>> kinds_;
};

// A configured reference to a named asset. Empty (none) is legal in data; using it is a scene error.
template <class T>
struct AssetRef {
  const T* asset = nullptr;
  std::string name;

  const T* get() const { return asset; }
  explicit operator bool() const { return asset != nullptr; }
  const T& operator*() const { return require(); }
  const T* operator->() const { return &require(); }
  const T& require() const {
    if (!asset) throw SceneError(name.empty() ? "asset reference is none" : "no asset named " + name);
    return *asset;
  }
};

}  // namespace tf
