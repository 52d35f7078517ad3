// The few operating-system services the engine needs: a millisecond clock,
// the calendar time, the engine's own 15-bit random generator (so every
// build and every C library plays alike), the file-size signal, and the
// reading of file paths typed in Windows form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Milliseconds of a monotonic wall clock (not processor time); only
// differences are meaningful.
int64_t GetClock();

// Calendar time in seconds; used only to seed EngineRand.
int64_t GetTime();

// 15-bit pseudo-random numbers: x = x * 214013 + 2531011, result
// (x >> 16) & 0x7fff.
void EngineSrand(uint32_t seed);
int32_t EngineRand();

// A write past the process's file-size limit then fails instead of ending
// the engine.
void IgnoreFileSizeSignal();

// Reads n bytes at offset pos of the open file, by offset on its
// descriptor (past the stream's buffer, so a read sees the last write);
// returns 1 when all of them were read.
int ReadFileAt(std::FILE* file, int64_t pos, uint8_t* buffer, int64_t n);

// Writes n bytes at offset pos of the open file, by offset on its
// descriptor; returns 0 when all of them were written, else the errno value
// of the failure (ENOSPC for a write that wrote nothing).
int WriteFileAt(std::FILE* file, int64_t pos, const uint8_t* buffer, int64_t n);

// Cuts the open file to size bytes; returns 1 when it was cut.
int ResizeFile(std::FILE* file, int64_t size);

// Size in bytes of the open file; -1 when it is no regular file.
int64_t OpenFileSize(std::FILE* file);

// 1 when something exists under path.
int PathExists(const char* path);

// 1 when path names the open file itself (not another file that took the
// name since it was opened).
int IsFileNamed(std::FILE* file, const char* path);

// Advisory lock on the whole open file, seen by every process that locks
// the same file: LockFile waits until it holds a shared lock (exclusive 0,
// for reading) or an exclusive one (for writing), and returns 1; it returns
// 0 when the file system keeps no locks, and the caller goes on without.
// The lock belongs to the process and ends with UnlockFile, or when the
// process closes any stream or descriptor of that file.
int LockFile(std::FILE* file, int exclusive);
void UnlockFile(std::FILE* file);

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

// The folder of the running program (from /proc/self/exe, links resolved),
// without a trailing '/'; empty when the system does not tell.
std::string ProgramFolder();
