#pragma once
// Reads and writes the profile record as a whole, in cereal's portable binary form (the same bytes
// on every machine).
#include <stdexcept>
#include <string>

#include "scores/save_data.h"

namespace tf {

// A profile file that could not be written or read; what() says which file and why.
class ProfileFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SerializatorBinary {
 public:
  // Replaces the file at `dataPath` as one step: the record goes to a new file in the same
  // folder, is flushed to the disk and then renamed over the old one. A crash or a full disk in
  // the middle leaves the old file as it was. Throws ProfileFileError when it fails.
  static void SaveBinary(const DataState& state, const std::string& dataPath);

  // Throws ProfileFileError when the file cannot be opened or does not hold exactly one record.
  static DataState LoadBinary(const std::string& dataPath);
};

}  // namespace tf
