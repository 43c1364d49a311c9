#pragma once
// The player's account on score servers: id, name and token per server, in the data folder's
// Board.json, a file only the user can read or write (0600). The token is the player's only key
// to their entries and is never logged.
//
//   {"https://board.example:8443": {"id": 123, "name": "ana", "token": "..."}}
#include <cstdint>
#include <optional>
#include <string>

namespace tf {

struct BoardAccount {
  uint64_t id = 0;
  std::string name;
  std::string token;
};

class BoardAccounts {
 public:
  static constexpr const char* kFileName = "Board.json";
  explicit BoardAccounts(std::string path) : path_(std::move(path)) {}

  // The account on `server`, if the file holds one. A file that does not read counts as none
  // (and is replaced on the next save); one that others could read is made the user's alone.
  std::optional<BoardAccount> find(const std::string& server) const;
  // Adds or replaces the account on `server`; the file is written whole, then moved into place.
  // Returns "" or why it could not be written.
  std::string save(const std::string& server, const BoardAccount& account) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tf
