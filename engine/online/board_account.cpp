/*
 * Finds and saves score server accounts in one JSON file, keyed by server. Nothing is cached: find
 * and save both start from readAll, so each works on what the file holds at that moment. save
 * changes one server's entry in that content, writes the result to a temporary file and renames it
 * over the old one.
 */
#include "engine/online/board_account.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tf {

namespace {

constexpr size_t kMaxFileBytes = 1 << 20;

// Gives an empty object for a file that is missing, not a regular file, larger than 1 MiB or not a
// JSON object, so callers need no error path of their own.
nlohmann::json readAll(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kMaxFileBytes)
    return nlohmann::json::object();
  if (st.st_mode & (S_IRWXG | S_IRWXO)) chmod(path.c_str(), S_IRUSR | S_IWUSR);
  std::ifstream in(path, std::ios::binary);
  // With exceptions off, a syntax error gives a discarded value, which the is_object test below
  // turns into an empty object.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

}  // namespace

std::optional<BoardAccount> BoardAccounts::find(const std::string& server) const {
  const nlohmann::json all = readAll(path_);
  const auto it = all.find(server);
  if (it == all.end() || !it->is_object()) return std::nullopt;
  const auto id = it->find("id"), name = it->find("name"), token = it->find("token");
  // An entry counts only when all three fields have the right kind; a negative or fractional id
  // makes it no account at all.
  if (id == it->end() || !id->is_number_unsigned() || name == it->end() || !name->is_string() || token == it->end() ||
      !token->is_string())
    return std::nullopt;
  return BoardAccount{id->get<uint64_t>(), name->get<std::string>(), token->get<std::string>()};
}

std::string BoardAccounts::save(const std::string& server, const BoardAccount& account) const {
  nlohmann::json all = readAll(path_);
  all[server] = {{"id", account.id}, {"name", account.name}, {"token", account.token}};
  const std::string text = all.dump(2) + "\n";
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  // An error here is not looked at, since the open below then fails and gives the reason.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const std::string temp = path_ + ".tmp";
  // Made with the user's permissions alone from the start: the token is never readable by others.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return "cannot write " + temp + ": " + std::strerror(errno);
  fchmod(fd, S_IRUSR | S_IWUSR);  // an older file of that name may have had others' permissions
  // The data is forced to disk before the rename, so the real name does not come to stand for
  // content that is still unwritten.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  ::close(fd);
  if (!written || std::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
    return "cannot write " + path_;
  }
  return {};
}

}  // namespace tf
