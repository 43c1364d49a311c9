/*
 * Turns a record into bytes and back, and moves those bytes to and from a file. The layout is a
 * byte-order byte, an 8-byte entry count, then a key and a value per entry, each an 8-byte length
 * followed by 2-byte characters. Saving fills a temporary file and renames it over the old one;
 * loading checks the file's type and size before RecordReader sees its bytes. Failures are thrown
 * as ProfileFileError.
 */
#include "scores/serializator_binary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace tf {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& why) { throw ProfileFileError(path + ": " + why); }
std::string lastError() { return std::strerror(errno); }

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal came before anything was written, so the same bytes are offered again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Lowest byte first, whatever the machine's own order: 258 in 2 bytes becomes 02 01.
void putNumber(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putText(std::string& out, const std::u16string& text) {
  // Counts 16-bit codes, not bytes: "ab" is stored as length 2 and 4 bytes of text, 12 bytes in
  // all.
  putNumber(out, text.size(), 8);
  for (char16_t c : text) putNumber(out, c, 2);
}

// Reads the record front to back; every length is weighed against what is left first.
class RecordReader {
 public:
  RecordReader(std::string_view bytes, const std::string& source) : bytes_(bytes), source_(source) {}

  DataState record() {
    if (bytes_.empty()) refuse("is empty");
    const uint8_t order = byte(0);
    if (order > 1) refuse("does not hold a profile record (it starts with " + std::to_string(order) + ", not 0 or 1)");
    littleEndian_ = order == 1;
    pos_ = 1;
    const uint64_t count = number(8, "the number of entries");
    // The smallest entry is two empty texts: two lengths of 8 bytes.
    if (count > remaining() / 16)
      refuse("does not hold a profile record (it says " + std::to_string(count) + " entries, but only " +
             std::to_string(remaining()) + " bytes follow)");
    DataState state;
    // The check above limits count to a sixteenth of the bytes left, so a damaged count cannot
    // demand a huge reservation.
    state.items.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
      SaveData item;
      // Separate statements keep the key ahead of the value; as arguments of one constructor call
      // they could be read in either order.
      item.Key = text("a key");
      item.Value = text("a value");
      state.items.push_back(std::move(item));
    }
    if (remaining() != 0) refuse("holds more than a profile record");
    return state;
  }

 private:
  [[noreturn]] void refuse(const std::string& why) const { fail(source_, why); }
  size_t remaining() const { return bytes_.size() - pos_; }
  uint8_t byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }

  uint64_t number(int size, const char* what) {
    if (remaining() < static_cast<size_t>(size))
      refuse(std::string("does not hold a profile record (it ends inside ") + what + ")");
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      // Bytes 01 02 give 513 with the low byte first (shifts 0, 8) and 258 with the high byte
      // first (shifts 8, 0).
      const int shift = littleEndian_ ? 8 * i : 8 * (size - 1 - i);
      value |= uint64_t{byte(pos_ + static_cast<size_t>(i))} << shift;
    }
    pos_ += static_cast<size_t>(size);
    return value;
  }

  std::u16string text(const char* what) {
    const uint64_t length = number(8, "the length of a text");
    if (length > remaining() / 2)
      refuse(std::string("does not hold a profile record (") + what + " of " + std::to_string(length) +
             " characters, but only " + std::to_string(remaining()) + " bytes follow)");
    std::u16string out(static_cast<size_t>(length), u'\0');
    for (char16_t& c : out) c = static_cast<char16_t>(number(2, what));
    return out;
  }

  std::string_view bytes_;
  // Only a reference, so the source text must outlive the reader, as it does in FromBytes.
  const std::string& source_;
  size_t pos_ = 0;
  bool littleEndian_ = true;
};

// Closes on every way out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string SerializatorBinary::ToBytes(const DataState& state) {
  std::string out;
  out.push_back(1);  // little-endian
  putNumber(out, state.items.size(), 8);
  for (const SaveData& item : state.items) {
    putText(out, item.Key);
    putText(out, item.Value);
  }
  return out;
}

DataState SerializatorBinary::FromBytes(std::string_view bytes, const std::string& source) {
  return RecordReader(bytes, source).record();
}

void SerializatorBinary::SaveBinary(const DataState& state, const std::string& dataPath) {
  const std::string bytes = ToBytes(state);
  // Made beside the target because a rename replaces a file in one step only within one file
  // system.
  std::string temp = dataPath + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) fail(dataPath, "cannot make a temporary file beside it: " + lastError());
  // Flushed before the rename; otherwise the new name could reach the disk ahead of the contents,
  // and a power cut could leave a partial profile.
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Read before close and unlink, which may overwrite errno.
  std::string why = ok ? std::string() : lastError();
  // close can report a delayed write error; an earlier failure keeps its own reason.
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
  const FileDescriptor file{::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) fail(dataPath, "cannot be opened: " + lastError());
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) fail(dataPath, "cannot be read: " + lastError());
  // A folder can be opened for reading too, so the open above does not rule it out.
  if (!S_ISREG(info.st_mode)) fail(dataPath, "is not a file");
  if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes)
    fail(dataPath, "is larger than any profile (" + std::to_string(info.st_size) + " bytes; at most " +
                       std::to_string(kMaxFileBytes) + "); not read");
  // One byte more than the size taken shows a file that grew meanwhile.
  std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
  size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(dataPath, "cannot be read: " + lastError());
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  // For a file of 100 bytes the buffer holds 101, and filling it means the file grew. One that
  // shrank passes here and is left to the record checks.
  if (size > static_cast<size_t>(info.st_size)) fail(dataPath, "changed while it was read");
  // Drops the spare byte, which would otherwise count as data after the record and get an intact
  // file refused.
  bytes.resize(size);
  return FromBytes(bytes, dataPath);
}

}  // namespace tf
