// Huge-page hints and read-only file views.
#include "os/memory.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

void AdviseHugePages([[maybe_unused]] void* start, [[maybe_unused]] uint64_t bytes) {
#ifdef MADV_HUGEPAGE
  madvise(start, size_t(bytes), MADV_HUGEPAGE);
#endif
}

// Descriptor of the regular file under path, opened for reading, or -1. The
// name is tested first, since opening a FIFO waits for a writer; the open
// itself does not wait either, for a FIFO put there after the test.
static int OpenRegularForReading(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int CanReadRegularFile(const char* path) {
  const int fd = OpenRegularForReading(path);
  if (fd < 0) return 0;
  close(fd);
  return 1;
}

int MapReadOnlyFile(const char* path, const uint8_t** view, uint64_t* size, int* error) {
  *view = nullptr;
  *size = 0;
  *error = 0;
  // 1. Open.
  const int fd = OpenRegularForReading(path);
  if (fd < 0) return MAP_NO_FILE;
  // 2. Size; the file must still be a regular one, and fit the address space.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > uint64_t(SIZE_MAX)) {
    close(fd);
    return MAP_NO_SIZE;
  }
  // 3. The view; an empty file cannot be mapped and needs none.
  const uint64_t bytes = uint64_t(st.st_size);
  if (bytes > 0) {
    void* mapped = mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
      *error = errno;
      close(fd);
      return MAP_NO_VIEW;
    }
    *view = static_cast<const uint8_t*>(mapped);
  }
  // 4. The descriptor is not needed once the view exists.
  close(fd);
  *size = bytes;
  return MAP_DONE;
}

void UnmapFile(const uint8_t* view, uint64_t size) {
  if (view && size > 0) munmap(const_cast<uint8_t*>(view), size_t(size));
}
