#pragma once
// One game at a time writes a data folder. The game that opens the profile first holds an
// exclusive lock (flock) on "tidefire.lock" in the folder for as long as it runs; a second game
// on the same folder does not get it and plays without writing the profile, so neither can
// overwrite the other's better result. The system drops the lock with the process however it
// ends, so a crash leaves no stale lock behind.
#include <string>

namespace tf {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "tidefire.lock";

  // Tries once and does not wait. Makes the folder when it is missing.
  explicit DataFolderLock(const std::string& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Why the lock is not held: another game has it, or the lock file could not be made.
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  std::string why_;
};

}  // namespace tf
