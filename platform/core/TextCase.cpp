// Case mapping on ICU's per-code-point functions and ordering on its root collation; ASCII takes a
// path of its own in both, since nearly every name and most catalogue text is ASCII.
#include "core/TextCase.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

namespace qvtext {
namespace {

constexpr unsigned kInvalidBase = 0x110000;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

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
  (void)err;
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

// Raised when our own rules of order change (the tie-breaks below), so stored orders are redone.
constexpr unsigned kOrderRevision = 1;

int Sign(int r) { return r < 0 ? -1 : r > 0 ? 1 : 0; }

// The root locale's collators, one pair per thread: a collator's compare is not promised to be
// safe to share between threads. Null when the collation data cannot be loaded.
struct Collators {
  UCollator* noCase = nullptr;
  UCollator* withCase = nullptr;
  Collators() {
    noCase = OpenRoot(UCOL_SECONDARY);
    withCase = OpenRoot(UCOL_TERTIARY);
  }
  ~Collators() {
    if (noCase) ucol_close(noCase);
    if (withCase) ucol_close(withCase);
  }
  static UCollator* OpenRoot(UCollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("", &status);
    if (U_FAILURE(status)) {
      if (c) ucol_close(c);
      return nullptr;
    }
    ucol_setStrength(c, strength);
    return c;
  }
};

Collators& ThreadCollators() {
  thread_local Collators collators;
  return collators;
}

// <0, 0, >0 from the collator, or 0 when there is none.
int Strcoll(UCollator* c, std::string_view a, std::string_view b) {
  if (!c) return 0;
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = ucol_strcollUTF8(c, a.data(), (int32_t)a.size(), b.data(), (int32_t)b.size(), &status);
  if (U_FAILURE(status)) return 0;
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// For ASCII the root collation without regard to case gives each character one weight (case
// apart) and ignores the control characters; a table of those ranks orders ASCII texts as the
// collator does, without it. Rank 0 is ignored.
struct AsciiRanks {
  unsigned char rank[128] = {};
  bool usable = false;
};

const AsciiRanks& Ranks() {
  static const AsciiRanks ranks = [] {
    AsciiRanks r;
    UCollator* c = Collators::OpenRoot(UCOL_SECONDARY);
    if (!c) return r;
    std::vector<char> chars;
    for (int ch = 0; ch < 128; ++ch) {
      char one = (char)ch;
      if (Strcoll(c, std::string_view(&one, 1), std::string_view()) != 0) chars.push_back(one);
    }
    auto cmp = [c](char x, char y) { return Strcoll(c, std::string_view(&x, 1), std::string_view(&y, 1)) < 0; };
    std::stable_sort(chars.begin(), chars.end(), cmp);
    unsigned char next = 0;
    for (size_t k = 0; k < chars.size(); ++k) {
      if (k == 0 || cmp(chars[k - 1], chars[k])) ++next;
      r.rank[(unsigned char)chars[k]] = next;
    }
    ucol_close(c);
    r.usable = true;
    return r;
  }();
  return ranks;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if ((unsigned char)c >= 0x80) return false;
  return true;
}

int AsciiCollateNoCase(const AsciiRanks& r, std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && !r.rank[(unsigned char)a[i]]) ++i;
    while (j < b.size() && !r.rank[(unsigned char)b[j]]) ++j;
    if (i == a.size() || j == b.size()) break;
    unsigned char ra = r.rank[(unsigned char)a[i]], rb = r.rank[(unsigned char)b[j]];
    if (ra != rb) return ra < rb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

unsigned NextFolded(std::string_view s, size_t& i) {
  unsigned c = NextCodePoint(s, i);
  if (c < 0x80) return (unsigned)AsciiLower((char)c);
  if (c >= kInvalidBase) return c;
  return (unsigned)u_foldCase((UChar32)c, U_FOLD_CASE_DEFAULT);
}

std::string FoldCase(std::string_view s) {
  return MapText(s, AsciiLower, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

std::string ToLower(std::string_view s) {
  return MapText(s, AsciiLower, [](UChar32 c) { return u_tolower(c); });
}

std::string ToUpper(std::string_view s) {
  return MapText(s, AsciiUpper, [](UChar32 c) { return u_toupper(c); });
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

int CollateNoCaseFull(std::string_view a, std::string_view b) {
  int r = Strcoll(ThreadCollators().noCase, a, b);
  return r ? r : CompareNoCase(a, b);
}

int CollateNoCase(std::string_view a, std::string_view b) {
  const AsciiRanks& ranks = Ranks();
  if (ranks.usable && IsAscii(a) && IsAscii(b)) {
    int r = AsciiCollateNoCase(ranks, a, b);
    return r ? r : CompareNoCase(a, b);
  }
  return CollateNoCaseFull(a, b);
}

int Collate(std::string_view a, std::string_view b) {
  int r = Strcoll(ThreadCollators().withCase, a, b);
  if (r) return r;
  return Sign(a.compare(b));
}

unsigned CollationVersion() {
  UVersionInfo v = {};
  if (UCollator* c = ThreadCollators().noCase) ucol_getVersion(c, v);
  unsigned packed = ((unsigned)v[0] << 24) | ((unsigned)v[1] << 16) | ((unsigned)v[2] << 8) | v[3];
  return packed * 31u + kOrderRevision;
}

void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

}  // namespace qvtext
