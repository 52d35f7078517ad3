// Test support: writes the current parameters in the layout of "values.txt"
// (the inverse of the reader) and restores them after a test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "eval/values_file.h"

// Writes numbers one per line; returns the path.
std::string WriteNumbersFile(const std::string& name, const std::vector<int64_t>& numbers);
std::string WriteTextFile(const std::string& name, const std::string& text);

// Reads a file into the parameters and the work tables without the clean-up
// pass, so that every number is seen as read; returns how many were read.
int ReadValuesQuietly(const std::string& path);

// Loads a file as "values.txt" is loaded (clean-up pass and work tables
// included); returns what the load printed.
std::string LoadValuesQuietly(const std::string& path);
// Writes numbers to a file, loads it as above and removes it; returns what
// the load printed.
std::string LoadNumbersFile(const std::string& name, const std::vector<int64_t>& numbers);

// Saves every parameter on construction and loads them back on destruction.
class ParameterSnapshot {
 public:
  ParameterSnapshot();
  ~ParameterSnapshot();
  ParameterSnapshot(const ParameterSnapshot&) = delete;
  ParameterSnapshot& operator=(const ParameterSnapshot&) = delete;

 private:
  std::string path_;
};

// Runs f with standard output captured; returns what it printed.
template <class F>
std::string CaptureOutput(F f);

#include <cstdio>
#include <unistd.h>
template <class F>
std::string CaptureOutput(F f) {
  std::fflush(stdout);
  char name[] = "/tmp/vmx_capture_XXXXXX";
  const int fd = mkstemp(name);
  const int saved = dup(1);
  dup2(fd, 1);
  f();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  close(fd);
  unlink(name);
  return text;
}
