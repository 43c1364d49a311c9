/*
 * Looks assets up by C++ type first and then by name within that type, without creating entries
 * for unknown ones.
 */
#include "engine/core/assets.h"

namespace tf {

void* Assets::find(std::type_index kind, std::string_view name) const {
  auto k = kinds_.find(kind);
  if (k == kinds_.end()) return nullptr;
  auto a = k->second.find(name);
  return a == k->second.end() ? nullptr : a->second.get();
}

std::vector<std::string> Assets::names(std::type_index kind) const {
  std::vector<std::string> out;
  // An unknown kind gives an empty list.
  if (auto k = kinds_.find(kind); k != kinds_.end())
    for (auto& [name, asset] : k->second) out.push_back(name);
  return out;
}

}  // namespace tf
