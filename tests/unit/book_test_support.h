// Small helpers shared by the book, learning and tool tests.
#pragma once
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

// Runs report() in a child process that cannot write read-only files: as
// root it drops to the user nobody first, since file permissions do not
// bind root. Returns the report's text, or a line saying why there is none.
inline std::string ReportWithoutWriteAccess(const std::function<std::string()>& report) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string text;
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      uid_t uid = nobody ? nobody->pw_uid : 65534;
      gid_t gid = nobody ? nobody->pw_gid : 65534;
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) text = "privileges not dropped";
    }
    if (text.empty()) text = report();
    ssize_t ignored = write(channel[1], text.data(), text.size());
    (void)ignored;
    _exit(0);
  }
  close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (child < 0 || !WIFEXITED(status)) return "child failed";
  return text;
}
