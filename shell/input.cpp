// Console input, tokenizer and keyword comparison.
#include "shell/input.h"

#include "os/console.h"
#include "os/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

char InputBuffer[INPUT_BUFFER_SIZE];
char CommandLine[INPUT_BUFFER_SIZE];
char* Tokens[TOKEN_COUNT];
int32_t TokenOffsets[TOKEN_COUNT];
int32_t InputEnded;
int32_t PositionRefused;

// 1 while the bytes of an over-long line are being dropped up to its newline.
static int DiscardingLine;

// Lines read during a search that the search did not act on, in the order
// they came, each ended by '\n'; the readers of the command loop take them
// before any newer input.
static char HeldLines[HELD_LINES_SIZE];
static size_t HeldLength;

// Refuses the line that fills the whole buffer (its first bytes are there):
// it cannot be executed, and a client must learn that it was not. The line
// is replaced by a marked stand-in that keeps its place among the other
// lines, so that a refused "position" line takes effect in order (a command
// read before it that sets up a position must not cancel the refusal).
static void RefuseLongLine() {
  PrintMessage("input line longer than %d bytes ignored", MAX_LINE_LENGTH);
  std::snprintf(InputBuffer, sizeof InputBuffer, "%c%s", REFUSED_MARK,
                MatchKeyword("position", InputBuffer) ? "position" : "");
}

int ReadInput() {
  static char block[READ_BLOCK_SIZE];
  if (InputEnded) return 0;
  size_t len = std::strlen(InputBuffer);
  if (len >= sizeof InputBuffer - 1) {
    // A full buffer holding a line: let the caller take it first.
    if (std::memchr(InputBuffer, '\n', len)) return 1;
    // One line fills the whole buffer: it is dropped up to its newline.
    RefuseLongLine();
    len = std::strlen(InputBuffer);
    DiscardingLine = 1;
  }
  size_t room = sizeof InputBuffer - 1 - len;
  if (room > sizeof block) room = sizeof block;
  const int64_t n = ReadConsole(block, int64_t(room));
  if (n <= 0) {
    // End of input, or an error that is taken as such.
    InputEnded = 1;
    DiscardingLine = 0;
    return 0;
  }
  // A NUL byte would end the buffered text early; it marks its line as one
  // that is refused.
  for (int64_t i = 0; i < n; i++)
    if (block[i] == '\0') block[i] = REFUSED_MARK;
  const char* p = block;
  size_t count = size_t(n);
  if (DiscardingLine) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', count));
    if (!nl) return 1;
    // The newline ends the stand-in of the dropped line.
    count -= size_t(nl - p);
    p = nl;
    DiscardingLine = 0;
  }
  std::memcpy(InputBuffer + len, p, count);
  InputBuffer[len + count] = '\0';
  return 1;
}

// Moves the first line of InputBuffer into dest: the '\n' ends it, a '\r'
// before it becomes a blank, and the rest of the buffer moves to its start.
// Without a '\n' (only after the end of input) the whole buffer is the line.
static void CutLine(char* dest) {
  char* nl = std::strchr(InputBuffer, '\n');
  size_t lineLength = nl ? size_t(nl - InputBuffer) : std::strlen(InputBuffer);
  InputBuffer[lineLength] = '\0';
  char* cr = static_cast<char*>(std::memchr(InputBuffer, '\r', lineLength));
  if (cr) *cr = ' ';
  std::memcpy(dest, InputBuffer, lineLength + 1);
  if (nl) {
    const size_t rest = std::strlen(nl + 1);
    std::memmove(InputBuffer, nl + 1, rest + 1);
  } else {
    InputBuffer[0] = '\0';
  }
}

static int LineBuffered() { return std::strchr(InputBuffer, '\n') != nullptr || (InputEnded && InputBuffer[0]); }

int InputAvailable() {
  // The end of input counts as input waiting, so that a reader meets it
  // (also a search that started after the last line was read).
  if (LineBuffered() || InputEnded) return 1;
  return ConsoleWaiting(0);
}

// Moves the first held line into dest.
static void CutHeldLine(char* dest) {
  const char* nl = static_cast<const char*>(std::memchr(HeldLines, '\n', HeldLength));
  const size_t lineLength = size_t(nl - HeldLines);
  std::memcpy(dest, HeldLines, lineLength);
  dest[lineLength] = '\0';
  HeldLength -= lineLength + 1;
  std::memmove(HeldLines, nl + 1, HeldLength);
}

int GetLine(int blocking, char* buffer) {
  buffer[0] = '\0';
  if (HeldLength > 0) {
    CutHeldLine(buffer);
    return 1;
  }
  return GetNewLine(blocking, buffer);
}

int GetNewLine(int blocking, char* buffer) {
  buffer[0] = '\0';
  if (LineBuffered()) {
    CutLine(buffer);
    return 1;
  }
  if (blocking) {
    while (!LineBuffered())
      if (!ReadInput() && !LineBuffered()) return -1;
    CutLine(buffer);
    return 1;
  }
  if (InputEnded) return -1;
  if (!InputAvailable()) return 0;
  ReadInput();
  if (!LineBuffered()) return InputEnded ? -1 : 0;
  CutLine(buffer);
  return 1;
}

void HoldLine(const char* line) {
  const size_t length = std::strlen(line);
  if (HeldLength + length + 1 > sizeof HeldLines) {
    // Only a client that floods a running search gets here: the line is
    // refused visibly, as an over-long one is.
    PrintMessage("input line held during the search dropped: too many lines wait");
    if (MatchKeyword("position", line)) PositionRefused = 1;
    return;
  }
  std::memcpy(HeldLines + HeldLength, line, length);
  HeldLines[HeldLength + length] = '\n';
  HeldLength += length + 1;
}

int HeldLinesWaiting() { return HeldLength > 0; }

int RefusedLine(const char* line) {
  if (line[0] == REFUSED_MARK) {
    // The stand-in of an over-long line, reported when it was read.
    if (MatchKeyword("position", line + 1)) PositionRefused = 1;
    return 1;
  }
  if (!std::strchr(line, REFUSED_MARK)) return 0;
  PrintMessage("input line with a NUL byte ignored");
  if (MatchKeyword("position", line)) PositionRefused = 1;
  return 1;
}

static inline int TokenSize(int index) { return index < LONG_TOKENS ? LONG_TOKEN_SIZE : SHORT_TOKEN_SIZE; }

int Tokenize(const char* text, const char* separators) {
  for (int i = 0; i < TOKEN_COUNT; i++) {
    Tokens[i][0] = '\0';
    TokenOffsets[i] = 0;
  }
  int index = 0, length = 0, started = 0;
  for (int pos = 0; text[pos]; pos++) {
    const char c = text[pos];
    if (IsBlank(c) || std::strchr(separators, c)) {
      if (started) {
        Tokens[index][length] = '\0';
        if (index + 1 == TOKEN_COUNT) return TOKEN_COUNT;
        index++;
        length = 0;
        started = 0;
      }
      continue;
    }
    if (!started) {
      started = 1;
      TokenOffsets[index] = pos;
    }
    if (length < TokenSize(index) - 1) Tokens[index][length++] = c;
  }
  if (started) {
    Tokens[index][length] = '\0';
    return index + 1;
  }
  return index == 0 ? 1 : index;
}

int MatchKeyword(const char* keyword, const char* text) {
  keyword = SkipBlanks(keyword);
  text = SkipBlanks(text);
  if (!*keyword || !*text) return 0;
  // The first word is the keyword ("go depth 5", "Key=5"; "quux" is no
  // "q[uit]", "stopper" no "stop"), or a short form of it that stands
  // alone: blanks after it, as a CRLF line ends, change nothing.
  const bool alone = *SkipBlanks(WordEnd(text)) == '\0';
  return FirstWordIs(text, keyword, LetterCase::Folded, alone ? 1 : 0);
}

void AllocTokenBuffers() {
  for (int i = 0; i < TOKEN_COUNT; i++) {
    Tokens[i] = static_cast<char*>(std::calloc(1, size_t(TokenSize(i))));
    if (!Tokens[i]) {
      PrintMessage("An error occured while memory allocation!");
      std::exit(1);
    }
  }
}

void FreeTokenBuffers() {
  for (int i = 0; i < TOKEN_COUNT; i++) {
    std::free(Tokens[i]);
    Tokens[i] = nullptr;
  }
}

int GetInputChar() {
  if (HeldLength > 0) {
    const unsigned char c = (unsigned char)HeldLines[0];
    std::memmove(HeldLines, HeldLines + 1, --HeldLength);
    return c;
  }
  while (InputBuffer[0] == '\0')
    if (!ReadInput()) return -1;
  const unsigned char c = (unsigned char)InputBuffer[0];
  std::memmove(InputBuffer, InputBuffer + 1, std::strlen(InputBuffer));
  return c;
}
