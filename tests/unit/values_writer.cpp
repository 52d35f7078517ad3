// Test support: the writer of "values.txt" driven by the same row table as
// the reader.
#include "values_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "board/types.h"
#include "eval/params.h"
#include "eval/values_file.h"

std::vector<int64_t> CurrentValuesFileNumbers() {
  std::vector<int64_t> out;
  out.reserve(VALUES_FILE_NUMBERS);
  for (const ValueRow& row : ValueRows) {
    switch (row.mode) {
      case ValueMode::Plain:
      case ValueMode::Mirrored:
        for (int i = 0; i < row.count; i++) out.push_back(row.target[i]);
        break;
      case ValueMode::Skip:
        for (int i = 0; i < row.count; i++) out.push_back(0);
        break;
      case ValueMode::HalfBoard:
        for (int j = 0; j < 32; j++) out.push_back(row.target[(j >> 2) * 8 + (j & 3)]);
        break;
      case ValueMode::Alternate2:
        for (int i = 0; i < row.count / 2; i++) {
          out.push_back(row.target[i]);
          out.push_back(row.target2[i]);
        }
        break;
      case ValueMode::Alternate3:
        for (int i = 0; i < row.count / 3; i++) {
          out.push_back(row.target[i]);
          out.push_back(row.target2[i]);
          out.push_back(row.target3[i]);
        }
        break;
      case ValueMode::MaterialPairs:
        for (int code : MaterialPairCodes) {
          out.push_back(row.target[code]);
          out.push_back(row.target2[code]);
        }
        break;
      case ValueMode::PinPairs:
        for (const auto& pair : PinPairOrder) out.push_back(row.target[pair[0] * 8 + pair[1]]);
        break;
      case ValueMode::Imbalance:
        for (int wq = 0; wq < 2; wq++) for (int bq = 0; bq < 2; bq++)
        for (int wr = 0; wr < 3; wr++) for (int br = 0; br < 3; br++)
        for (int wb = 0; wb < 3; wb++) for (int bb = 0; bb < 3; bb++)
        for (int wn = 0; wn < 3; wn++) for (int bn = 0; bn < 3; bn++)
          out.push_back(ImbalanceTable[27 * wq + 9 * wr + 3 * wb + wn][27 * bq + 9 * br + 3 * bb + bn]);
        break;
      case ValueMode::PawnImbalance:
        for (int wq = 0; wq < 2; wq++) for (int bq = 0; bq < 2; bq++)
        for (int wr = 0; wr < 3; wr++) for (int br = 0; br < 3; br++)
        for (int wb = 0; wb < 3; wb++) for (int bb = 0; bb < 3; bb++)
        for (int wn = 0; wn < 3; wn++) for (int bn = 0; bn < 3; bn++)
        for (int wp = 0; wp < 3; wp++) for (int bp = 0; bp < 3; bp++)
          out.push_back(PawnImbalanceTable[243 * wq + 81 * wr + 27 * wb + 9 * wn + wp]
                                          [243 * bq + 81 * br + 27 * bb + 9 * bn + bp]);
        break;
      case ValueMode::PrunePairs: {
        for (int side = 0; side < 2; side++) for (int code : PruneStatCodes)
        for (int from = 0; from < 64; from++) for (int to = 0; to < 64; to++) {
          out.push_back(PruneStatsHits[side][code][from][to]);
          out.push_back(PruneStatsTotal[side][code][from][to]);
        }
        break;
      }
    }
  }
  return out;
}

std::string WriteTextFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "vmx_" + name + "_" + std::to_string(getpid()) + ".txt";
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
  CaptureOutput([&] { n = ReadValuesFile(path.c_str(), ImbalanceTable, PawnImbalanceTable, TimeScaleTable); });
  return n;
}

std::string LoadValuesQuietly(const std::string& path) {
  return CaptureOutput([&] { LoadValuesFrom(path.c_str()); });
}

std::string LoadNumbersFile(const std::string& name, const std::vector<int64_t>& numbers) {
  const std::string path = WriteNumbersFile(name, numbers);
  std::string printed = LoadValuesQuietly(path);
  std::remove(path.c_str());
  return printed;
}

ParameterSnapshot::ParameterSnapshot() {
  path_ = WriteNumbersFile("snapshot", CurrentValuesFileNumbers());
}

ParameterSnapshot::~ParameterSnapshot() {
  LoadValuesQuietly(path_);
  std::remove(path_.c_str());
}
