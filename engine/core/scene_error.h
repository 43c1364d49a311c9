#pragma once
// A scene error: the scene data left out something a handler needs (a reference that is none, a
// list too short). The engine catches it around every handler and delayed routine, logs it with
// the component and object, abandons that handler, and the frame goes on.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace tf {

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Entry `index` of a configured list; too short a list is a scene error naming the field.
template <class T>
T& at(std::vector<T>& list, std::size_t index, const char* field) {
  if (index >= list.size())
    throw SceneError(std::string(field) + " has " + std::to_string(list.size()) + " entries, needs entry " +
                     std::to_string(index));
  return list[index];
}
template <class T>
const T& at(const std::vector<T>& list, std::size_t index, const char* field) {
  return at(const_cast<std::vector<T>&>(list), index, field);
}

}  // namespace tf
