#pragma once
// Reads and writes the profile record as a whole. The bytes (the layout that cereal's portable
// binary archive gives this record, which profiles have always had):
//
//   u8    1: every number and character below is little-endian; 0: big-endian
//   u64   number of entries
//   each entry: u64 key length in 16-bit characters, the characters; then the value the same way
//
// Reading trusts no length in the file: each is checked against the bytes that remain before
// anything is allocated, and a file larger than any real profile is refused unread.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "scores/save_data.h"

namespace tf {

// A profile file that could not be written or read; what() says which file and why.
class ProfileFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SerializatorBinary {
 public:
  // A profile holds a few keys of a few characters: a few hundred bytes.
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;

  // Replaces the file at `dataPath` as one step: the record goes to a new file in the same
  // folder (`dataPath` + ".tmp-" and six characters), is flushed to the disk and then renamed over
  // the old one. A crash or a full disk in the middle leaves the old file as it was.
  // Throws ProfileFileError when it fails.
  static void SaveBinary(const DataState& state, const std::string& dataPath);

  // Throws ProfileFileError when the file cannot be opened, is larger than kMaxFileBytes, or does
  // not hold exactly one record.
  static DataState LoadBinary(const std::string& dataPath);

  // The record as the file's bytes, and back. FromBytes throws ProfileFileError naming `source`.
  static std::string ToBytes(const DataState& state);
  static DataState FromBytes(std::string_view bytes, const std::string& source);
};

}  // namespace tf
