// Files: regular files only, reads and writes at an offset, sizes, names and
// locks.
#define _FILE_OFFSET_BITS 64
#include "os/files.h"

#include "os/messages.h"

#include <cerrno>
#include <csignal>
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

// With the signal's default action a file-size limit (ulimit -f) would end
// the process at the first write past it; ignored, that write fails with
// EFBIG and the writer reports it like any other failed write.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int ReadFileAt(std::FILE* file, int64_t pos, uint8_t* buffer, int64_t n) {
  int64_t done = 0;
  while (done < n) {
    ssize_t r = pread(fileno(file), buffer + done, size_t(n - done), off_t(pos + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 0;
    done += r;
  }
  return 1;
}

int WriteFileAt(std::FILE* file, int64_t pos, const uint8_t* buffer, int64_t n) {
  int64_t done = 0;
  while (done < n) {
    ssize_t w = pwrite(fileno(file), buffer + done, size_t(n - done), off_t(pos + done));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return ENOSPC;
    done += w;
  }
  return 0;
}

int SeekFile(std::FILE* file, int64_t pos) { return fseeko(file, off_t(pos), SEEK_SET) == 0; }

int ResizeFile(std::FILE* file, int64_t size) { return ftruncate(fileno(file), off_t(size)) == 0; }

int64_t OpenFileSize(std::FILE* file) {
  struct stat st;
  return fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

int PathExists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

int IsFileNamed(std::FILE* file, const char* path) {
  struct stat opened, named;
  return fstat(fileno(file), &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// One fcntl record lock over the whole file (length 0 reaches past its end,
// so the lock covers what is appended under it); a signal that interrupts
// the wait only restarts it.
static int SetFileLock(std::FILE* file, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  for (;;) {
    if (fcntl(fileno(file), F_SETLKW, &lock) == 0) return 1;
    if (errno != EINTR) return 0;
  }
}

int LockFile(std::FILE* file, int exclusive) { return SetFileLock(file, exclusive ? F_WRLCK : F_RDLCK); }

void UnlockFile(std::FILE* file) { SetFileLock(file, F_UNLCK); }

int SyncFile(std::FILE* file) {
  if (std::fflush(file) != 0) return errno ? errno : EIO;
  for (;;) {
    if (fsync(fileno(file)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// The folder is the part of path before its last '/', or "." when there is
// none; it is opened for reading only, as a folder cannot be opened to write.
// Opening it for reading needs read permission, which renaming a file into
// it does not: a folder that may be written and searched but not listed
// (mode 0333 for an ordinary user) cannot be synced at all, like a folder of
// a file system that does not sync folders.
int SyncFolderOf(const char* path) {
  char folder[4096] = ".";
  if (const char* slash = std::strrchr(path, '/')) {
    const size_t length = slash == path ? 1 : size_t(slash - path);
    if (length >= sizeof folder) return ENAMETOOLONG;
    std::memcpy(folder, path, length);
    folder[length] = 0;
  }
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES || errno == EPERM ? 0 : errno;
  int error = 0;
  while (fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL) error = errno;
    break;
  }
  close(fd);
  return error;
}
