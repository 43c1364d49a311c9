#pragma once
// tidefire types [--json]: every component type that scene data can name, with its configured
// fields (name, kind, default value), the values only the runner watches, and its operations
// (name, argument), so that a scene author never has to read the C++.
#include <string>
#include <vector>

namespace tf {

// The listing of every registered type: text, or one JSON array with --json.
std::string describeTypes(bool json);
int typesCommand(const std::vector<std::string>& args);

}  // namespace tf
