// Small helpers shared by the book, learning and tool tests.
#pragma once
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "shell/game_state.h"
#include "shell/settings.h"

// Sets up a FEN position.
inline void SetPosition(const char* fen) { SetUpPosition(fen); }

inline std::string MoveText(Move m) {
  char buffer[16];
  return MoveToString(buffer, m);
}

// Plays a move given in coordinate notation.
inline void PlayMove(const char* text) { make_move(ParseMoveText(text), 1); }

inline bool IsLegal(Move m) { return IsLegalMove(m) != 0; }

// A fresh directory to work in for the life of the object: the engine
// writes files with fixed names ("learn.log", "out.epd") into the working
// directory, and test shards run side by side.
class ScratchDir {
 public:
  ScratchDir() {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here)) home_ = here;
    char name[] = "scratchXXXXXX";
    if (mkdtemp(name)) {
      path_ = home_ + "/" + name;
      if (chdir(path_.c_str()) != 0) path_.clear();
    }
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    if (chdir(home_.c_str()) == 0) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  std::string home_, path_;
};
