// Reading words: command lines, FEN fields and setting lines are cut into
// fields at blanks, and a blank is a space or a tab wherever the engine reads
// them (GUIs, scripts and editors send either). A command word or a setting
// key is the run of ASCII letters, digits, '_' and bytes of 128 or more (the
// bytes of a UTF-8 letter) at the start of its field, so that "stop;",
// "Hash=64" and "level:40" name "stop", "Hash" and "level", while "stopé" is
// a word of its own.
// Every reader goes through these, so that two readers never disagree on
// where a word ends.
#pragma once
#include <array>
#include <cstddef>

// Case folding of every text parser: 'A'..'Z' to 'a'..'z', other bytes unchanged.
constexpr std::array<unsigned char, 256> MakeLowerCaseMap() {
  std::array<unsigned char, 256> map{};
  for (int c = 0; c < 256; c++) map[c] = (unsigned char)((c >= 'A' && c <= 'Z') ? c + 32 : c);
  return map;
}
inline constexpr std::array<unsigned char, 256> LowerCaseMap = MakeLowerCaseMap();

// 1 for a blank: a space or a tab.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text from its first byte that is no blank.
const char* SkipBlanks(const char* text);

// The end of the field that starts at text: its first blank, or its end.
const char* FieldEnd(const char* text);

// 1 for a byte that lengthens a typed word: a letter, a digit, '_', or a
// byte of 128 or more (part of a UTF-8 letter).
int ContinuesWord(char c);

// The end of the word that starts at text: its first byte that does not
// continue a word.
const char* WordEnd(const char* text);

// How letters compare: as written, or without regard to case.
enum class LetterCase { Exact, Folded };

// The count of leading bytes in which a and b agree under the rule, up to
// the end of the shorter one.
size_t AgreeingLength(const char* a, const char* b, LetterCase rule);

// 1 when the first word of text (after its leading blanks, ended as WordEnd
// ends it) is word, or, with shortest not 0, a beginning of word at least
// shortest bytes long ("q" and "qui" for "quit" with shortest 1).
int FirstWordIs(const char* text, const char* word, LetterCase rule, size_t shortest = 0);
