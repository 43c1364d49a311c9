#pragma once
// The profile record: key/value text pairs in the order their keys were first stored. Values are
// kept scrambled (SaveSystem::Crypt); keys are in clear. The profile file is this record and
// nothing else, written by SerializatorBinary.
#include <string>
#include <utility>
#include <vector>

namespace tf {

struct SaveData {
  std::u16string Key;
  std::u16string Value;

  SaveData() = default;
  SaveData(std::u16string key, std::u16string value) : Key(std::move(key)), Value(std::move(value)) {}

  bool operator==(const SaveData&) const = default;
};

struct DataState {
  std::vector<SaveData> items;

  void AddItem(SaveData item) { items.push_back(std::move(item)); }

  bool operator==(const DataState&) const = default;
};

}  // namespace tf
