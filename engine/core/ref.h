#pragma once
// Weak references to scene objects and components. A reference is a slot and a generation in the
// world's table: once its target is removed the generation moves on and the reference reads as
// none. Dereferencing a none reference throws a SceneError naming the field it came from.
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "engine/core/scene_error.h"

namespace tf {

class World;
class GameObject;
class Component;

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: none
  bool operator==(const Handle&) const = default;
};

// What scene objects and components share: their place in the world's table.
class SceneThing {
 public:
  SceneThing() = default;
  SceneThing(const SceneThing&) = delete;
  SceneThing& operator=(const SceneThing&) = delete;
  virtual ~SceneThing() = default;

  World& world() const { return *world_; }
  Handle handle() const { return handle_; }

 private:
  friend class World;
  World* world_ = nullptr;
  Handle handle_;
};

// Where the things of a reused template copy went: the handle each had when the copy was first
// built, and the thing now. References copied from that first build are moved onto the new
// handles; any other handle stays as it is.
struct HandleMoves {
  std::span<const Handle> built;
  std::span<SceneThing* const> now;
  Handle operator()(Handle h) const {
    for (size_t i = 0; i < built.size(); ++i)
      if (built[i] == h) return now[i]->handle();
    return h;
  }
};

// Resolves a handle; defined in world.cpp.
SceneThing* resolveHandle(const World* world, Handle handle);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: references are made from live pointers all the time
    if (target) {
      world_ = &target->world();
      handle_ = target->handle();
    }
  }

  Ref(const Ref&) = default;
  // Assigning a new target keeps the name of the field this reference lives in.
  Ref& operator=(const Ref& other) {
    world_ = other.world_;
    handle_ = other.handle_;
    if (other.field_) field_ = other.field_;
    return *this;
  }

  // The target, or nullptr when none.
  T* get() const { return static_cast<T*>(resolveHandle(world_, handle_)); }
  explicit operator bool() const { return get() != nullptr; }

  // The target; a none reference is a scene error.
  T& operator*() const { return require(); }
  T* operator->() const { return &require(); }
  T& require() const {
    if (T* t = get()) return *t;
    throw SceneError(std::string("reference ") + (field_ ? field_ : "") + (field_ ? " " : "") + "is none");
  }

  // The configured field this reference came from, for the error message.
  void setField(const char* field) { field_ = field; }
  void move(const HandleMoves& moves) { handle_ = moves(handle_); }
  bool operator==(const Ref& other) const { return get() == other.get(); }

 private:
  World* world_ = nullptr;
  Handle handle_;
  const char* field_ = nullptr;
};

}  // namespace tf
