// Test support: the writer of "values.txt" driven by the same row table as
// the reader.
#include "values_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "board/types.h"
#include "eval/params.h"
#include "eval/values_file.h"

std::string WriteTextFile(const std::string& name, const std::string& text) {
  // The process id in the name keeps test processes that run at the same time from writing to the
  // same file.
  const std::string path = ::testing::TempDir() + "vmx_" + name + "_" + std::to_string(getpid()) + ".txt";
  // Binary mode writes the text byte for byte, with no newline translation.
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

std::string WriteNumbersFile(const std::string& name, const std::vector<int64_t>& numbers) {
  std::string text;
  text.reserve(numbers.size() * 8);
  for (int64_t v : numbers) {
    text += std::to_string(v);
    text += '\n';
  }
  return WriteTextFile(name, text);
}

int ReadValuesQuietly(const std::string& path) {
  int n = 0;
  // Calls the reader directly, with the work tables and without the clean-up pass, and discards
  // what it prints.
  CaptureOutput([&] { n = ReadValuesFile(path.c_str(), ImbalanceTable, PawnImbalanceTable, TimeScaleTable); });
  return n;
}

std::string LoadValuesQuietly(const std::string& path) {
  // Runs the full load and returns its printed report for tests to inspect.
  return CaptureOutput([&] { LoadValuesFrom(path.c_str()); });
}

std::string LoadNumbersFile(const std::string& name, const std::vector<int64_t>& numbers) {
  const std::string path = WriteNumbersFile(name, numbers);
  std::string printed = LoadValuesQuietly(path);
  std::remove(path.c_str());
  return printed;
}

ParameterSnapshot::ParameterSnapshot() {
  // Stores the current parameters in the reader's own layout. The destructor loads them back
  // through the full load and then deletes the file.
  path_ = WriteNumbersFile("snapshot", CurrentValuesFileNumbers());
}

ParameterSnapshot::~ParameterSnapshot() {
  LoadValuesQuietly(path_);
  std::remove(path_.c_str());
}
