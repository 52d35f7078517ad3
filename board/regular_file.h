// Opening the engine's own files by name (parameters, settings, book,
// learning file, logs, tool files): only regular files are opened, so that a
// FIFO, a device or a directory under one of those names can neither block
// the engine nor be taken for the file.
#pragma once
#include <cstdio>

// Opens path like fopen with mode ("r", "r+", "w", "a", each with or without
// "b"; "w" and "a" create a missing file), but never waits on the open and
// keeps the stream only when path is a regular file. Returns nullptr when the
// file cannot be opened (errno as set by the failing call, ENOENT for a
// missing file) or names anything else; in that case the line
// "\"<path>\" is not a regular file; ignored" is printed (unless quiet is set)
// and errno is EINVAL, so that callers treat it as a file that is missing.
std::FILE* OpenRegularFile(const char* path, const char* mode, bool quiet = false);
