/*
 * Lists the registered component types for scene authors. The JSON array is built first in either
 * mode, and the text form is printed from that array, so both show the same fields, defaults and
 * operations.
 */
#include "app/types_command.h"

#include <iostream>
#include <memory>

#include "app/setup.h"
#include "app/watch.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace tf {

namespace {

// Goes by the end of the kind text: "bool, read-only" matches, but a kind with anything after that
// suffix does not.
bool readOnly(const FieldInfo& field) { return field.kind().ends_with(", read-only"); }

// A type's fields and operations as JSON; a fresh component gives the defaults.
nlohmann::ordered_json describeType(const TypeInfo& info) {
  // This instance exists only to have its initial values read, and is freed on return.
  const std::unique_ptr<Component> fresh = info.make();
  nlohmann::ordered_json type{{"type", info.name},
                              {"fields", nlohmann::ordered_json::array()},
                              {"operations", nlohmann::ordered_json::array()}};
  for (const FieldInfo& field : info.fields) {
    nlohmann::ordered_json f{{"name", field.name}, {"kind", field.kind()}};
    if (!readOnly(field)) f["default"] = field.write(*fresh);  // read-only values need a live scene
    type["fields"].push_back(f);
  }
  // Keyed watches are matched by type name and get no default, so the text listing prints no " = "
  // for them.
  for (const KeyedWatch& w : keyedWatches())
    if (info.name == w.type) type["fields"].push_back({{"name", w.path}, {"kind", w.kind}});
  for (const OpInfo& op : info.ops)
    type["operations"].push_back({{"name", op.name}, {"argument", argKindName(op.arg)}});
  return type;
}

}  // namespace

std::string describeTypes(bool json) {
  // Registration has to come before the registry is walked; no world is needed.
  registerAllTypes();
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const std::string& name : registry().names()) all.push_back(describeType(*registry().find(name)));
  if (json) return all.dump(2) + "\n";
  std::string text;
  for (const auto& type : all) {
    text += type["type"].get<std::string>() + "\n";
    for (const auto& f : type["fields"]) {
      text += "  " + f["name"].get<std::string>() + "  (" + f["kind"].get<std::string>() + ")";
      if (f.contains("default")) text += " = " + f["default"].dump();
      text += "\n";
    }
    for (const auto& op : type["operations"])
      text += "  " + op["name"].get<std::string>() + "()  operation, " + op["argument"].get<std::string>() + "\n";
  }
  return text;
}

int typesCommand(const std::vector<std::string>& args) {
  // Accepts no argument or exactly one --json; anything else prints the usage and returns 2.
  const bool json = args.size() == 1 && args[0] == "--json";
  if (!args.empty() && !json) {
    std::cerr << "usage: tidefire types [--json]\n";
    return 2;
  }
  std::cout << describeTypes(json);
  return 0;
}

}  // namespace tf
