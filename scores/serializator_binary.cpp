#include "scores/serializator_binary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tf {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& why) { throw ProfileFileError(path + ": " + why); }
std::string lastError() { return std::strerror(errno); }

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SerializatorBinary::SaveBinary(const DataState& state, const std::string& dataPath) {
  std::ostringstream buffer;
  {
    cereal::PortableBinaryOutputArchive archive(buffer);
    archive(state);
  }
  const std::string bytes = std::move(buffer).str();

  std::string temp = dataPath + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) fail(dataPath, "cannot make a temporary file beside it: " + lastError());
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  std::string why = ok ? std::string() : lastError();
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = lastError();
  }
  if (ok && ::rename(temp.c_str(), dataPath.c_str()) != 0) {
    ok = false;
    why = lastError();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    fail(dataPath, "cannot be written: " + why);
  }
  // The rename itself reaches the disk with the folder. The new file is in place whatever this
  // answers, so a failure here is not a failed save.
  const std::string folder = std::filesystem::path(dataPath).parent_path().string();
  if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

DataState SerializatorBinary::LoadBinary(const std::string& dataPath) {
  std::ifstream in(dataPath, std::ios::binary);
  if (!in) fail(dataPath, "cannot be opened");
  DataState state;
  try {
    cereal::PortableBinaryInputArchive archive(in);
    archive(state);
  } catch (const std::exception& e) {  // cereal's own errors, and sizes that do not fit in memory
    fail(dataPath, std::string("does not hold a profile record (") + e.what() + ")");
  }
  if (in.peek() != std::ifstream::traits_type::eof()) fail(dataPath, "holds more than a profile record");
  return state;
}

}  // namespace tf
