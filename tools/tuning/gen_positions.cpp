// Position generator for fitting values.txt: plays games at a low node count
// and writes the quiet positions of each game with the game's result.
//
//   gen_positions --out DIR --worker W [--seed S] [--chunks C] [--games G]
//                 [--openings EPD] [--values FILE] [--nodes LO-HI]
//                 [--peer PROGRAM[:LIMIT]]... [--peer-share P]
//
// The engine plays in this process, linked with its library, driven by the
// same UCI commands a GUI sends ("position fen ... moves ...", "go nodes N"),
// so nothing but the search's own cost is paid per move. A share of the
// games (--peer-share) is played against a Debian program over UCI, for
// positions the engine would not reach against itself.
//
// Each game starts from a random line of the openings file and 2 to 9
// random legal plies. It ends by mate, stalemate, repetition, the fifty-move
// rule, bare material, five men or fewer (judged by the engine's last score),
// a score beyond 10 pawns held by the engine for 8 of its moves, or 400
// plies (a draw).
//
// Quiet positions are kept: the side to move is not in check and the move
// played (the engine's choice at its node count, or the peer's) is neither
// a capture nor a promotion, so no exchange is pending; positions with five
// men or fewer and engine scores beyond 20 pawns are left out.
//
// Output: DIR/pos-W-CCCCC.txt, one chunk of G games, lines
// "FEN;game;result" with the result from White's point of view (1, 0.5, 0).
// A chunk is written to a temporary name and renamed when complete, so a new
// run with the same arguments skips the finished chunks and replays the one
// that was cut off; every chunk draws from its own seed (S, W, chunk).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "search/drivers.h"
#include "search/hash.h"
#include "search/search_inputs.h"
#include "shell/commands.h"
#include "shell/input.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

struct Peer {
  std::string program;
  std::string go = "go nodes 2000";  // the peer's search limit
  pid_t pid = -1;
  FILE* in = nullptr;   // to the peer
  FILE* out = nullptr;  // from the peer
};

struct Options {
  std::string out;
  int worker = 0;
  uint64_t seed = 1;
  int chunks = 1000000;
  int games = 50;
  std::string openings = "tests/data/openings/openings.epd";
  std::string values;
  int nodesLo = 400, nodesHi = 1500;
  double peerShare = 0.2;
  std::vector<Peer> peers;
};

Options opt;
std::vector<std::string> openings;

double Now() {
  static const auto t0 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs one command line through the engine's interpreter.
void Command(const std::string& line) {
  std::snprintf(CommandLine, sizeof CommandLine, "%s", line.c_str());
  ExecuteCommand();
}

// ---------------------------------------------------------------------------
// Peers over UCI.

bool PeerLine(Peer& p, std::string& line) {
  char buf[8192];
  if (!std::fgets(buf, sizeof buf, p.out)) return false;
  line = buf;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

void PeerSend(Peer& p, const std::string& text) {
  std::fprintf(p.in, "%s\n", text.c_str());
  std::fflush(p.in);
}

// Starts the peer and waits for "uciok" and "readyok"; false when it fails.
bool StartPeer(Peer& p) {
  int down[2], up[2];
  if (pipe(down) || pipe(up)) return false;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(down[0], 0);
    dup2(up[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(down[1]);
    close(up[0]);
    execl(p.program.c_str(), p.program.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(down[0]);
  close(up[1]);
  p.in = fdopen(down[1], "w");
  p.out = fdopen(up[0], "r");
  PeerSend(p, "uci");
  std::string line;
  while (PeerLine(p, line))
    if (line == "uciok") break;
  PeerSend(p, "setoption name Hash value 16");
  PeerSend(p, "setoption name Threads value 1");
  PeerSend(p, "isready");
  while (PeerLine(p, line))
    if (line == "readyok") return true;
  return false;
}

void StopPeer(Peer& p) {
  if (p.pid <= 0) return;
  PeerSend(p, "quit");
  std::fclose(p.in);
  std::fclose(p.out);
  waitpid(p.pid, nullptr, 0);
  p.pid = -1;
}

// The peer's move text for the position, "" when it gives none.
std::string PeerMove(Peer& p, const std::string& position) {
  PeerSend(p, position);
  PeerSend(p, p.go);
  std::string line;
  while (PeerLine(p, line)) {
    if (line.rfind("bestmove ", 0) == 0) {
      std::string m = line.substr(9);
      size_t sp = m.find(' ');
      if (sp != std::string::npos) m.resize(sp);
      return m;
    }
  }
  return "";
}

// ---------------------------------------------------------------------------
// Games.

// The first four fields of the current position's FEN (repetition key).
std::string PlacementKey() {
  BuildFEN(0);
  std::string f(FenText, size_t(FenTextLength));
  size_t n = 0, i = 0;
  for (; i < f.size(); i++)
    if (f[i] == ' ' && ++n == 4) break;
  return f.substr(0, i);
}

std::string CurrentFen() {
  BuildFEN(0);
  std::string f(FenText, size_t(FenTextLength));
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

bool InCheck() {
  const int us = thread_board.SideToMove;
  return IsSquareAttacked(1 - us, thread_board.KingSquare[us]);
}

// Legal moves of the current position (their texts).
std::vector<std::string> LegalMoves() {
  GenerateLegalMoves(0);
  std::vector<std::string> v;
  char buf[8];
  for (int i = 0; i < MoveCount; i++) v.push_back(MoveToString(buf, MoveStack[i].Move));
  MoveCount = 0;
  return v;
}

// 1 when neither side can mate with the men left (bare kings, one minor).
bool BareMaterial() {
  const ThreadBoard& b = thread_board;
  if (b.PieceTotal == 2) return true;
  if (b.PieceTotal == 3) {
    for (int c = 0; c < 2; c++)
      if (b.PieceCount[KNIGHT * 2 + c] || b.PieceCount[BISHOP * 2 + c]) return true;
  }
  return false;
}

struct Kept {
  std::string fen;
};

// Plays one game; appends its kept positions with the result to text.
// Returns false when a peer failed (the game is dropped).
bool PlayGame(std::mt19937_64& rng, int64_t gameId, std::string& text, int& keptCount) {
  const std::string& start = openings[rng() % openings.size()];
  // Every game starts from empty search tables (the "clean" command), so a
  // chunk plays the same games whatever the process played before it.
  Command("ucinewgame");
  Command("clean");
  std::string base = "position fen " + start;
  Command(base);
  if (PositionRefused) return true;
  std::vector<std::string> moves;
  auto Position = [&]() {
    std::string s = base;
    if (!moves.empty()) {
      s += " moves";
      for (const std::string& m : moves) s += " " + m;
    }
    return s;
  };
  // Random plies for variety.
  const int randomPlies = 2 + int(rng() % 8);
  for (int i = 0; i < randomPlies; i++) {
    std::vector<std::string> legal = LegalMoves();
    if (legal.empty()) return true;
    moves.push_back(legal[rng() % legal.size()]);
    Command(Position());
  }
  // The peer, if any, and the engine's node count for this game.
  Peer* peer = nullptr;
  int peerColour = -1;
  if (!opt.peers.empty() && std::uniform_real_distribution<double>(0, 1)(rng) < opt.peerShare) {
    peer = &opt.peers[rng() % opt.peers.size()];
    peerColour = int(rng() % 2);
    if (peer->pid <= 0 && !StartPeer(*peer)) {
      std::fprintf(stderr, "cannot start %s\n", peer->program.c_str());
      StopPeer(*peer);
      peer = nullptr;
      peerColour = -1;
    }
    if (peer) {
      PeerSend(*peer, "ucinewgame");
      PeerSend(*peer, "isready");
      std::string line;
      while (PeerLine(*peer, line) && line != "readyok") {}
    }
  }
  const int nodes = opt.nodesLo + int(rng() % uint64_t(opt.nodesHi - opt.nodesLo + 1));
  std::map<std::string, int> seen;
  std::vector<Kept> kept;
  double result = -1;  // White's point of view
  int bigScore[2] = {0, 0}, lastScore = 0;
  for (int ply = 0; ply < 400 && result < 0; ply++) {
    Command(Position());
    const int side = thread_board.SideToMove;
    const std::string key = PlacementKey();
    if (++seen[key] >= 3 || thread_board.Rule50 >= 100 || BareMaterial()) {
      result = 0.5;
      break;
    }
    const std::vector<std::string> legal = LegalMoves();
    const bool check = InCheck();
    if (legal.empty()) {
      result = check ? (side == WHITE ? 0 : 1) : 0.5;
      break;
    }
    if (thread_board.PieceTotal <= 5) {
      // Judged by the engine's last score (from the side that made it).
      result = lastScore > 300 ? 1 : lastScore < -300 ? 0 : 0.5;
      break;
    }
    std::string move;
    int score = 0;
    bool searched = false;
    if (side == peerColour) {
      move = PeerMove(*peer, Position());
      bool ok = false;
      for (const std::string& m : legal) ok |= m == move;
      if (!ok) {
        StopPeer(*peer);
        return false;
      }
    } else {
      // A UCI search leaves the board as the client sent it and names its
      // move in LastBestMove.
      LastBestMove = 0;
      Command("go nodes " + std::to_string(nodes));
      if (LastBestMove == 0) return true;
      char buf[8];
      move = MoveToString(buf, LastBestMove);
      score = LastScore;
      searched = true;
      lastScore = side == WHITE ? score : -score;
      // The engine's own verdict: a score beyond 10 pawns for 8 of its moves.
      if (score >= 1000) {
        bigScore[side]++;
        bigScore[1 - side] = 0;
      } else if (score <= -1000) {
        bigScore[1 - side]++;
        bigScore[side] = 0;
      } else {
        bigScore[0] = bigScore[1] = 0;
      }
    }
    // Quiet: not in check, the move played neither captures nor promotes.
    Command(Position());
    const Move m = ParseMoveText(move.c_str());
    const bool quiet = !check && MOVE_CAPTURED(m) == NO_PIECE && MOVE_PROMOTION(m) == NO_PIECE &&
                       !(MOVE_PIECE(m) == PAWN && ((MOVE_FROM(m) ^ MOVE_TO(m)) & 7) != 0);
    if (quiet && (!searched || (score > -2000 && score < 2000))) kept.push_back({CurrentFen()});
    moves.push_back(move);
    if (bigScore[WHITE] >= 8) result = 1;
    if (bigScore[BLACK] >= 8) result = 0;
  }
  if (result < 0) result = 0.5;
  char tail[64];
  std::snprintf(tail, sizeof tail, ";%lld;%s\n", (long long)gameId, result == 1 ? "1" : result == 0 ? "0" : "0.5");
  for (const Kept& k : kept) text += k.fen + tail;
  keptCount += int(kept.size());
  return true;
}

std::string ChunkPath(int chunk, bool temporary) {
  char name[64];
  std::snprintf(name, sizeof name, "/pos-%d-%05d.txt%s", opt.worker, chunk, temporary ? ".tmp" : "");
  return opt.out + name;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The usage text: to stdout for --help (exit 0), to stderr for a wrong or
// missing argument (exit 2).
[[noreturn]] void Usage(bool help = false) {
  std::fprintf(help ? stdout : stderr,
               "usage: gen_positions --out DIR --worker W [--seed S] [--chunks C] [--games G]\n"
               "                     [--openings EPD] [--values FILE] [--nodes LO-HI]\n"
               "                     [--peer PROGRAM[:LIMIT]]... [--peer-share P]\n"
               "       gen_positions --help\n"
               "Plays games (the engine at LO..HI nodes a move, a share P against the peers with\n"
               "their \"go\" limits, e.g. glaurung:nodes 3000 or toga2:depth 3) and writes their\n"
               "quiet positions with the result to DIR/pos-W-CCCCC.txt, G games a chunk;\n"
               "finished chunks are skipped on a new run.\n");
  std::exit(help ? 0 : 2);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--help" || a == "-h") Usage(true);
    else if (a == "--out") opt.out = next();
    else if (a == "--worker") opt.worker = std::atoi(next().c_str());
    else if (a == "--seed") opt.seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--chunks") opt.chunks = std::atoi(next().c_str());
    else if (a == "--games") opt.games = std::atoi(next().c_str());
    else if (a == "--openings") opt.openings = next();
    else if (a == "--values") opt.values = next();
    else if (a == "--nodes") {
      std::string v = next();
      if (std::sscanf(v.c_str(), "%d-%d", &opt.nodesLo, &opt.nodesHi) != 2 || opt.nodesLo < 1 ||
          opt.nodesHi < opt.nodesLo)
        Usage();
    } else if (a == "--peer") {
      Peer p;
      std::string v = next();
      size_t c = v.rfind(':');
      p.program = v.substr(0, c);
      if (c != std::string::npos) p.go = "go " + v.substr(c + 1);
      opt.peers.push_back(p);
    } else if (a == "--peer-share") opt.peerShare = std::atof(next().c_str());
    else Usage();
  }
  if (opt.out.empty() || opt.games < 1) Usage();
  auto Absolute = [](std::string& p) {
    if (!p.empty() && p[0] != '/') p = std::string(getcwd(nullptr, 0)) + "/" + p;
  };
  Absolute(opt.out);
  Absolute(opt.openings);
  Absolute(opt.values);
  std::error_code ec;
  std::filesystem::create_directories(opt.out, ec);
  {
    std::ifstream in(opt.openings);
    for (std::string line; std::getline(in, line);) {
      // EPD: four fields, then operations.
      size_t n = 0, i = 0;
      for (; i < line.size(); i++)
        if (line[i] == ' ' && ++n == 4) break;
      if (n >= 3) openings.push_back(line.substr(0, i));
    }
  }
  if (openings.empty()) {
    std::fprintf(stderr, "no openings in %s\n", opt.openings.c_str());
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);

  // The engine starts in a scratch folder: no settings, book or learning
  // file; the parameter file only when one is given.
  char tmpl[] = "/tmp/vmx_gen_XXXXXX";
  const std::string scratch = mkdtemp(tmpl);
  if (chdir(scratch.c_str())) return 1;
  if (!opt.values.empty() && system(("cp '" + opt.values + "' values.txt").c_str())) return 1;
  // The search polls standard input: a pipe that never delivers a line.
  int never[2];
  if (pipe(never)) return 1;
  dup2(never[0], 0);
  std::freopen("/dev/null", "w", stdout);
  StartEngine();
  UseLearning = 0;
  UseBookLearning = 0;
  OwnBook = 0;
  Command("uci");
  // A small table: cleared at every new game and enough for a few hundred
  // nodes a move.
  Command("setoption name Hash value 4");

  const double t0 = Now();
  int chunksDone = 0;
  int64_t positions = 0;
  for (int c = 0; c < opt.chunks; c++) {
    if (Exists(ChunkPath(c, false))) continue;
    std::mt19937_64 rng(opt.seed * 1000003ULL + uint64_t(opt.worker) * 7919ULL + uint64_t(c) * 104729ULL);
    std::string text;
    int kept = 0, played = 0, dropped = 0;
    while (played < opt.games) {
      const int64_t gameId = (int64_t(opt.worker) << 40) | (int64_t(c) << 16) | played;
      if (PlayGame(rng, gameId, text, kept)) played++;
      else if (++dropped > 10 * opt.games) break;
    }
    const std::string tmp = ChunkPath(c, true);
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f)) {
      std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
      return 1;
    }
    std::rename(tmp.c_str(), ChunkPath(c, false).c_str());
    chunksDone++;
    positions += kept;
    const double t = Now() - t0;
    std::fprintf(stderr, "worker %d chunk %d: %d games (%d dropped), %d positions; %.0f positions/s\n", opt.worker, c,
                 played, dropped, kept, double(positions) / t);
  }
  for (Peer& p : opt.peers) StopPeer(p);
  if (system(("rm -rf '" + scratch + "'").c_str())) {}
  return 0;
}
