// Files: opening the engine's own files by name (parameters, settings, book,
// learning file, logs, tool files), where only regular files are opened, so
// that a FIFO, a device or a directory under one of those names can neither
// block the engine nor be taken for the file; reads and writes at an offset,
// sizes, names, and the locks that let several engines share a file.
#pragma once
#include <cstdint>
#include <cstdio>

// Opens path like fopen with mode ("r", "r+", "w", "a", each with or without
// "b"; "w" and "a" create a missing file), but never waits on the open and
// keeps the stream only when path is a regular file. Returns nullptr when the
// file cannot be opened (errno as set by the failing call, ENOENT for a
// missing file) or names anything else; in that case the line
// "\"<path>\" is not a regular file; ignored" is printed (unless quiet is set)
// and errno is EINVAL, so that callers treat it as a file that is missing.
std::FILE* OpenRegularFile(const char* path, const char* mode, bool quiet = false);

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

// Sets the stream of the open file to offset pos from its start, with
// 64-bit offsets in the 32-bit program too (a file past 2 GB); returns 1
// when it stands there.
int SeekFile(std::FILE* file, int64_t pos);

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
// 0 when the file system keeps no locks, and the caller goes on without. It
// returns 0 too when the stream was not opened for the access the lock
// stands for (an exclusive lock on a stream opened for reading only): a
// caller that will not write takes none.
// The lock belongs to the process and ends with UnlockFile, or when the
// process closes any stream or descriptor of that file.
int LockFile(std::FILE* file, int exclusive);
void UnlockFile(std::FILE* file);

// Waits until what was written to the open file (its stream's buffer
// included) is on the disk; returns 0, else the errno value of the failure.
int SyncFile(std::FILE* file);

// Waits until the names in the folder that holds path (a file just renamed
// into it) are on the disk; returns 0, else the errno value of the failure.
// A file system that cannot sync a folder (EINVAL) and a folder that this
// process may not open (EACCES, EPERM: it lacks the read permission, which
// the rename did not need) leave no way to wait: both return 0.
int SyncFolderOf(const char* path);
