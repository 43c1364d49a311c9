#pragma once
// Weak references to scene objects and components. A reference is a slot and a generation in the
// world's table: once its target is removed the generation moves on and the reference reads as
// none. Dereferencing a none reference throws a SceneError naming the field it came from.
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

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

class SceneThing;

// The world's table of things by handle: a reference reads it in place, without a call.
struct ThingTable {
  struct Entry {
    SceneThing* thing = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Entry> entries;  // by handle index

  SceneThing* find(Handle h) const {
    if (h.generation == 0 || h.index >= entries.size()) return nullptr;
    const Entry& e = entries[h.index];
    return e.generation == h.generation ? e.thing : nullptr;
  }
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
  template <class T>
  friend class Ref;
  World* world_ = nullptr;
  const ThingTable* table_ = nullptr;  // its world's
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

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: references are made from live pointers all the time
    if (target) {
      table_ = target->table_;
      handle_ = target->handle();
    }
  }

  Ref(const Ref&) = default;
  // Assigning a new target keeps the name of the field this reference lives in.
  Ref& operator=(const Ref& other) {
    table_ = other.table_;
    handle_ = other.handle_;
    if (other.field_) field_ = other.field_;
    return *this;
  }

  // The target, or nullptr when none.
  T* get() const { return table_ ? static_cast<T*>(table_->find(handle_)) : nullptr; }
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
  const ThingTable* table_ = nullptr;
  Handle handle_;
  const char* field_ = nullptr;
};

}  // namespace tf
