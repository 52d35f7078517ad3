// Opening the engine's files by name, regular files only.
#include "board/regular_file.h"

#include "board/messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Refuses what is not a regular file: the message, then errno EINVAL.
static std::FILE* Refuse(const char* path, bool quiet) {
  if (!quiet) PrintMessage("\"%s\" is not a regular file; ignored", path);
  errno = EINVAL;
  return nullptr;
}

std::FILE* OpenRegularFile(const char* path, const char* mode, bool quiet) {
  int flags;
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  // 1. A name that is there but no regular file is not opened at all:
  //    opening a FIFO for reading waits for a writer, and opening a device
  //    may do anything.
  struct stat st;
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return Refuse(path, quiet);
  // 2. The open itself never waits (the name may have changed since the
  //    test), and the open file is tested again.
  const int fd = open(path, flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    // A FIFO without a reader that appeared after the test refuses a write.
    if (errno == ENXIO || errno == EISDIR) return Refuse(path, quiet);
    return nullptr;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Refuse(path, quiet);
  }
  // 3. A regular file: blocking reads and writes as with fopen.
  const int status = fcntl(fd, F_GETFL);
  if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}
