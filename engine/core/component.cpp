/*
 * Gives component classes their numbers, and passes enabling changes and delayed routines on to
 * the component's world.
 */
#include "engine/core/component.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tf {

int typeNumber(const std::type_info& type) {
  static std::mutex guard;  // worlds may live on several threads (tests)
  static std::unordered_map<std::type_index, int> numbers;
  const std::lock_guard lock(guard);
  // The size is taken before the insertion, so the first type gets 0 + 1 = 1 and 0 stays free.
  return numbers.try_emplace(type, static_cast<int>(numbers.size()) + 1).first->second;
}

Transform& Component::transform() const { return object_->transform(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is already changed here, so isActiveAndEnabled gives the new answer during this call.
  world().tell(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && !removed_ && object_->activeInHierarchy(); }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "Component"; }

void Component::startRoutine(const char* name, float waitSeconds, std::function<void()> action) {
  world().startRoutine(*this, name, waitSeconds, std::move(action));
}

}  // namespace tf
