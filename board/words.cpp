// Reading words: blanks, field and word ends and the comparison of words.
#include "board/words.h"

#include <cstring>

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) text++;
  return text;
}

const char* FieldEnd(const char* text) {
  while (*text && !IsBlank(*text)) text++;
  return text;
}

int ContinuesWord(char c) {
  const unsigned char b = (unsigned char)c;
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b >= 0x80;
}

const char* WordEnd(const char* text) {
  while (ContinuesWord(*text)) text++;
  return text;
}

size_t AgreeingLength(const char* a, const char* b, LetterCase rule) {
  size_t n = 0;
  for (; a[n] && b[n]; n++) {
    const unsigned char x = (unsigned char)a[n], y = (unsigned char)b[n];
    if (rule == LetterCase::Folded ? LowerCaseMap[x] != LowerCaseMap[y] : x != y) break;
  }
  return n;
}

int FirstWordIs(const char* text, const char* word, LetterCase rule, size_t shortest) {
  text = SkipBlanks(text);
  const size_t n = size_t(WordEnd(text) - text), length = std::strlen(word);
  // Every byte of the text's word agrees with the beginning of word.
  if (AgreeingLength(text, word, rule) < n) return 0;
  return n == length || (shortest > 0 && n >= shortest && n < length);
}
