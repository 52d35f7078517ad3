// Windows-form paths read as paths of this system; the working folder and
// the program's folder.
#include "os/paths.h"

#include "os/files.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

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
      if (!dropped.empty()) dropped += ';';
      dropped += entry;
    } else {
      if (!first) result += ';';
      result += native.c_str();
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

std::string WorkingFolder() {
  std::string cwd(4096, '\0');
  if (!getcwd(cwd.data(), cwd.size())) return "";
  return cwd.c_str();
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
