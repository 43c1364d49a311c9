#pragma once
// A data file that does not load: names the file, the place in it (a JSON pointer such as
// /objects/0/components/1/fields/Player) and what was expected there.
#include <stdexcept>
#include <string>

namespace tf {

class DataError : public std::runtime_error {
 public:
  DataError(const std::string& file, const std::string& place, const std::string& what)
      : std::runtime_error(file + (place.empty() ? "" : ": " + place) + ": " + what), place_(place), detail_(what) {}

  const std::string& place() const { return place_; }
  const std::string& detail() const { return detail_; }  // what() without the file and the place

 private:
  std::string place_, detail_;
};

}  // namespace tf
