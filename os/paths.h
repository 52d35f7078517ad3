// Paths: the forms GUIs type them in, the working folder and the folder of
// the running program.
#pragma once
#include <cstddef>
#include <string>

// Paths typed in Windows form ("c:\tablebases\", ".\book.vxb"), which GUIs
// and settings files written for that system still carry. NativePath copies
// path into out (size bytes) as a path of this system and returns 1: a name
// that exists as typed is kept, otherwise every backslash becomes a '/'.
// It returns 0 when the path names a drive ("c:\...", "c:/...", "c:") or a
// network share ("\\server\..."), which no path here stands for, and -1
// when it does not fit; out is then unchanged.
int NativePath(char* out, size_t size, const char* path);

// The same for a ';'-separated list of directories, entry by entry: an
// entry that names a drive or a share is left out and the others are kept
// (1). refused (refusedSize bytes, may be null) receives the entries left
// out, joined by ';', or the empty text. 0 when entries were refused and no
// other one (not empty) is left, -1 when the list does not fit; out is then
// unchanged.
int NativePathList(char* out, size_t size, const char* list, char* refused, size_t refusedSize);

// The working folder (absolute), empty when the system does not tell.
std::string WorkingFolder();

// The folder of the running program (from /proc/self/exe, links resolved),
// without a trailing '/'; empty when the system does not tell.
std::string ProgramFolder();
