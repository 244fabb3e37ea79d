// Case mapping on ICU's per-code-point functions; ASCII takes a path of its own, since nearly
// every name and most catalogue text is ASCII.
#include "core/TextCase.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace qvtext {
namespace {

constexpr unsigned kInvalidBase = 0x110000;

// Decodes the code point at i; an ill-formed sequence yields its first byte alone.
unsigned NextCodePoint(std::string_view s, size_t& i) {
  unsigned char b = (unsigned char)s[i];
  if (b < 0x80) {
    ++i;
    return b;
  }
  int32_t pos = (int32_t)i;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, (int32_t)s.size(), c);
  if (c < 0) {
    ++i;
    return kInvalidBase + b;
  }
  i = (size_t)pos;
  return (unsigned)c;
}

void Append(std::string& out, unsigned c) {
  if (c >= kInvalidBase) {
    out.push_back((char)(c - kInvalidBase));
    return;
  }
  char buf[4];
  int32_t n = 0;
  UBool err = false;
  U8_APPEND((uint8_t*)buf, n, 4, (UChar32)c, err);
  out.append(buf, (size_t)n);
}

template <typename AsciiMap, typename Map>
std::string MapText(std::string_view s, AsciiMap ascii, Map map) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = (unsigned char)s[i];
    if (b < 0x80) {
      out.push_back(ascii((char)b));
      ++i;
      continue;
    }
    unsigned c = NextCodePoint(s, i);
    Append(out, c >= kInvalidBase ? c : (unsigned)map((UChar32)c));
  }
  return out;
}

}  // namespace

unsigned NextFolded(std::string_view s, size_t& i) {
  unsigned c = NextCodePoint(s, i);
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= kInvalidBase) return c;
  return (unsigned)u_foldCase((UChar32)c, U_FOLD_CASE_DEFAULT);
}

std::string FoldCase(std::string_view s) {
  return MapText(
      s, [](char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; },
      [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

std::string ToLower(std::string_view s) {
  return MapText(
      s, [](char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }, [](UChar32 c) { return u_tolower(c); });
}

std::string ToUpper(std::string_view s) {
  return MapText(
      s, [](char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }, [](UChar32 c) { return u_toupper(c); });
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    unsigned ca = NextFolded(a, i), cb = NextFolded(b, j);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace qvtext
