// Clock, calendar time, the 15-bit random generator, the file-size signal,
// file access and locks, and Windows-form paths.
#define _FILE_OFFSET_BITS 64
#include "shell/platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int64_t GetClock() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t GetTime() { return int64_t(std::time(nullptr)); }

static uint32_t RandState = 1;

void EngineSrand(uint32_t seed) { RandState = seed; }

int32_t EngineRand() {
  RandState = RandState * 214013u + 2531011u;
  return int32_t((RandState >> 16) & 0x7fff);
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

// 1 when the path begins with a drive ("c:", "c:\", "c:/") or a network
// share ("\\server").
static int NamesWindowsRoot(const char* p) {
  const char letter = char(p[0] | 0x20);
  const bool drive = letter >= 'a' && letter <= 'z' && p[1] == ':' && (p[2] == 0 || p[2] == '\\' || p[2] == '/');
  return drive || (p[0] == '\\' && p[1] == '\\');
}

int NativePath(char* out, size_t size, const char* path) {
  const size_t n = std::strlen(path);
  if (n >= size) return -1;
  // A name that exists as typed is what the user meant, backslashes and all.
  const bool windowsForm = std::strchr(path, '\\') != nullptr || NamesWindowsRoot(path);
  if (windowsForm && !PathExists(path)) {
    if (NamesWindowsRoot(path)) return 0;
    for (size_t i = 0; i <= n; i++) out[i] = path[i] == '\\' ? '/' : path[i];
    return 1;
  }
  std::memcpy(out, path, n + 1);
  return 1;
}

int NativePathList(char* out, size_t size, const char* list, char* refused, size_t refusedSize) {
  const size_t n = std::strlen(list);
  if (n >= size) return -1;
  // Each entry is converted alone; a conversion never lengthens it. A
  // refused entry is left out with its separator, the others keep their order.
  std::string result, dropped, entry;
  bool first = true, kept = false;
  for (size_t i = 0; i <= n; i++) {
    if (list[i] != ';' && list[i] != 0) {
      entry += list[i];
      continue;
    }
    std::string native(entry.size() + 1, '\0');
    if (!entry.empty() && NativePath(native.data(), native.size(), entry.c_str()) == 0) {
      dropped += (dropped.empty() ? "" : ";") + entry;
    } else {
      result += (first ? "" : ";") + std::string(native.c_str());
      first = false;
      kept = kept || !entry.empty();
    }
    entry.clear();
  }
  if (refused && refusedSize > 0) std::snprintf(refused, refusedSize, "%s", dropped.c_str());
  // Nothing left to look in: the list stays as it was.
  if (!dropped.empty() && !kept) return 0;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 1;
}

std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // A result that fills the buffer may have been cut short.
  if (n <= 0 || size_t(n) >= path.size()) return "";
  path.resize(size_t(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}
