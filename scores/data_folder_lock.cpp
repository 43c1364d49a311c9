/*
 * Takes an exclusive lock on a file in the data folder and holds it through the open descriptor;
 * `fd_` is set only on success.
 */
#include "scores/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tf {

DataFolderLock::DataFolderLock(const std::string& folder) {
  std::error_code ec;
  // An error here is not examined, since the open below then fails and gives the reason.
  std::filesystem::create_directories(folder, ec);  // a first start finds no folder yet
  const std::string path = folder + "/" + kFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    why_ = path + " cannot be made: " + std::strerror(errno);
    return;
  }
  int rc;
  do {
    // LOCK_NB returns at once when the lock is taken; only an interrupting signal leads to another
    // try.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // The reason is built before close, which may change errno.
    why_ = errno == EWOULDBLOCK ? "another game is using the data folder " + folder
                                : path + " cannot be locked: " + std::strerror(errno);
    ::close(fd);
    return;
  }
  fd_ = fd;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

}  // namespace tf
