#pragma once
// The one base of every component, engine or game, and its handler set.
//
// The world calls the handlers on the frame thread, in creation order, only while the component
// is enabled and its object active in the hierarchy:
//   onCreate          once, when the component first becomes active (after its fields are set)
//   onEnabled         each time it becomes active and enabled, right after onCreate the first time
//   beforeFirstFrame  once, in the frame step before every-frame handlers, before its first everyFrame
//   everyFrame        once per frame
//   afterEveryFrame   once per frame, after animation has advanced
//   triggerContact    when a body's path enters a trigger volume (both sides are told)
//   collisionContact  when a body strikes a solid collider
//   applicationPause  when the application is paused (true) or resumed (false)
//   applicationQuit   when the application quits
//   onDisabled        each time it stops being active and enabled, and on removal
// A SceneError thrown by a handler is logged by the world and abandons just that handler.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"

namespace tf {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public SceneThing {
 public:
  GameObject& object() const { return *object_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool removed() const { return removed_; }
  // The order the world made components in: every-frame handlers run in it.
  uint64_t creationOrder() const { return creationOrder_; }

  const TypeInfo* type() const { return type_; }
  std::string_view typeName() const;

  // Starts a delayed routine of this component: `action` runs once, in the first frame in which
  // `waitSeconds` of game time have passed since this frame. Each call is an independent instance;
  // none can be cancelled; all are dropped without acting when this object is removed.
  // Keep the capture small (a pointer or two) so the start does not allocate.
  void startRoutine(const char* name, float waitSeconds, std::function<void()> action);

  // Called once when the component is built, after its fields are read and before onCreate
  // (a template's pooled copies are built when their scene loads): set up here what the first
  // use would otherwise allocate in the middle of a match.
  virtual void prepare() {}
  virtual void onCreate() {}
  virtual void onEnabled() {}
  virtual void beforeFirstFrame() {}
  // The base versions only note that the component has no such handler, so that the world
  // stops calling it: a frame costs what has work to do in it.
  virtual void everyFrame() { hasEveryFrame_ = false; }
  virtual void afterEveryFrame() { hasAfterEveryFrame_ = false; }
  virtual void triggerContact(Collider& /*other*/) {}
  virtual void collisionContact(const Collision& /*contact*/) {}
  virtual void applicationPause(bool /*paused*/) {}
  virtual void applicationQuit() {}
  virtual void onDisabled() {}

 protected:
  Component() = default;
  // A pooled copy is put back to its template's state by copy-assigning its component types:
  // that copies what a type declares and leaves the engine's bookkeeping below alone.
  Component& operator=(const Component&) { return *this; }

 private:
  friend class World;
  friend class GameObject;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool removed_ = false;
  bool created_ = false;  // onCreate has run
  bool started_ = false;  // beforeFirstFrame has run
  bool live_ = false;     // last state told through onEnabled / onDisabled
  uint64_t creationOrder_ = 0;
  int typeNumber_ = 0;              // of its own class (typeNumber), set when the world takes it; 0 until then
  bool hasEveryFrame_ = true;       // until the base everyFrame has run
  bool hasAfterEveryFrame_ = true;  // until the base afterEveryFrame has run
};

// A number for each C++ type asked about, the same for the same type however often asked: a
// component's class or a system's is told by comparing numbers, without the name compares that
// typeid and dynamic_cast may make.
int typeNumber(const std::type_info& type);
template <class T>
int typeNumberOf() {
  static const int number = typeNumber(typeid(T));
  return number;
}

// Puts `component` on `list` (on = true) or takes it off, keeping the list in creation order; a
// component already where it should be is left alone. Cost: a binary search, and the shift of
// what follows it on a change.
template <class T>
void listInCreationOrder(std::vector<T*>& list, T& component, bool on) {
  auto at = std::lower_bound(list.begin(), list.end(), &component,
                             [](const T* a, const T* b) { return a->creationOrder() < b->creationOrder(); });
  const bool listed = at != list.end() && *at == &component;
  if (on && !listed) list.insert(at, &component);
  if (!on && listed) list.erase(at);
}

}  // namespace tf
