// Memory beyond the allocator: the huge-page hint for large tables, and
// whole files mapped read-only (the tablebase files).
#pragma once
#include <cstdint>

// Asks the system to back the bytes from start (page-aligned) with huge
// pages: tables that are read at random then miss the address-translation
// cache less often. Only a hint; where the system has no such pages nothing
// happens, and the memory is the same either way.
void AdviseHugePages(void* start, uint64_t bytes);

// 1 when path names a regular file that opens for reading. The open never
// waits, in case a FIFO took the name after the test.
int CanReadRegularFile(const char* path);

// What MapReadOnlyFile did.
constexpr int MAP_NO_FILE = 0;  // path names no regular file that opens
constexpr int MAP_DONE = 1;     // the view is there (null for an empty file)
constexpr int MAP_NO_SIZE = 2;  // the open file has no size this program can map
constexpr int MAP_NO_VIEW = 3;  // the mapping itself failed
// Maps the whole regular file under path read-only: *view and *size (0 and
// a null view for an empty file) when it returns MAP_DONE, else what went
// wrong, with the system's error number in *error for MAP_NO_VIEW. The file
// is opened as CanReadRegularFile opens it, and closed again: the view
// stays until UnmapFile.
int MapReadOnlyFile(const char* path, const uint8_t** view, uint64_t* size, int* error);

// Ends a view of size bytes from MapReadOnlyFile; a null view or size 0
// does nothing.
void UnmapFile(const uint8_t* view, uint64_t size);
