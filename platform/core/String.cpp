/*
 * Implements CString over a std::string of UTF-8 bytes, with the case and cut helpers that it
 * shares with other code. Positions are bytes, and Left, Right and Mid pass theirs through
 * AfxUtf8CutPosition so that a piece doesn't begin or end inside a character. Out-of-range indexes
 * are clamped or ignored, and null text mostly acts as empty. Formatting funnels into
 * AppendFormatV, and resource text comes through a process-wide loader that must be set before
 * string ids can be resolved.
 */
#include "core/String.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "core/TextCase.h"

namespace {

// Tests ASCII blanks only, independent of locale, so bytes of a multi-byte sequence don't match.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::atomic<AFX_STRING_LOADER> g_loader{nullptr};

}  // namespace

// With "€5" (E2 82 AC 35) and pos 2, the walk goes back to E2 at 0; that lead needs 3 bytes and
// only 2 precede the cut, so the result is 0. A pos at or beyond either end is returned unchanged.
int AfxUtf8CutPosition(const char* s, int len, int pos) {
  if (pos <= 0 || pos >= len) return pos;
  // Only a continuation byte that belongs to a lead byte within three bytes is a sequence to keep
  // whole; arbitrary bytes are cut where asked.
  int p = pos;
  for (int back = 0; back < 3 && p > 0 && ((unsigned char)s[p] & 0xC0) == 0x80; ++back) --p;
  unsigned char lead = (unsigned char)s[p];
  if (p != pos && (lead & 0xC0) == 0xC0) {
    int need = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    // If the sequence is already complete before pos, the byte at pos is a stray one and the cut
    // stays.
    if (pos - p < need) return p;
  }
  return pos;
}

int AfxCompareNoCase(LPCSTR a, LPCSTR b) { return qvtext::CompareNoCase(a ? a : "", b ? b : ""); }

namespace {

// The first n bytes of s (fewer at its NUL), without a UTF-8 sequence the n-th byte cuts; only
// those n bytes are read, since the caller's buffer may end there.
std::string_view PrefixOf(LPCSTR s, size_t n) {
  if (!s) return {};
  size_t len = strnlen(s, n);
  // The NUL came first, so nothing was cut.
  if (len < n) return {s, len};
  size_t p = len;
  // Looks back from the last byte read, since the byte after it is off limits. For "aé" and n 2
  // the last byte is the lead of a 2-byte sequence with only 1 present, so "a" remains.
  for (int back = 0; back < 3 && p > 0 && ((unsigned char)s[p - 1] & 0xC0) == 0x80; ++back) --p;
  if (p == 0) return {s, len};
  unsigned char lead = (unsigned char)s[p - 1];
  if (lead < 0xC0) return {s, len};
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return {s, len - (p - 1) < need ? p - 1 : len};
}

}  // namespace

int AfxCompareNoCaseN(LPCSTR a, LPCSTR b, size_t n) { return qvtext::CompareNoCase(PrefixOf(a, n), PrefixOf(b, n)); }

void AfxSetStringLoader(AFX_STRING_LOADER loader) { g_loader.store(loader); }

LPCSTR AfxLoadStringRaw(UINT nID) {
  AFX_STRING_LOADER loader = g_loader.load();
  // Without a loader every id counts as absent.
  return loader ? loader(nID) : nullptr;
}

char CString::GetAt(int nIndex) const {
  // Reading at the length gives the terminating NUL, as the class library's buffer does.
  if (nIndex < 0 || nIndex > GetLength()) return 0;
  return m_s.c_str()[nIndex];
}

void CString::SetAt(int nIndex, char ch) {
  // The terminating NUL at index GetLength() can be read but not overwritten here.
  if (nIndex >= 0 && nIndex < GetLength()) m_s[(size_t)nIndex] = ch;
}

LPSTR CString::GetBuffer(int nMinBufLength) {
  // Growing also raises GetLength(), with NULs as filler, until ReleaseBuffer sets the real
  // length. The pointer holds only until the string is next resized.
  if (nMinBufLength > GetLength()) m_s.resize((size_t)nMinBufLength, '\0');
  return m_s.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
  m_s.resize(nNewLength > 0 ? (size_t)nNewLength : 0, '\0');
  return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  // After GetBuffer(10) and a write of "abc", this finds 3. The search is bounded by the size in
  // case the caller filled the buffer without a NUL.
  if (nNewLength < 0) nNewLength = (int)strnlen(m_s.c_str(), m_s.size());
  // Only shortens; a length above the current size is ignored.
  if ((size_t)nNewLength < m_s.size()) m_s.resize((size_t)nNewLength);
}

void CString::Truncate(int nNewLength) {
  // Cuts at the exact byte, unlike Left.
  if (nNewLength >= 0 && nNewLength < GetLength()) m_s.resize((size_t)nNewLength);
}

int CString::Compare(LPCSTR psz) const {
  int r = std::strcmp(m_s.c_str(), psz ? psz : "");
  // Reduces strcmp's result to -1, 0 or 1, since only its sign is defined.
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(LPCSTR psz) const { return AfxCompareNoCase(m_s.c_str(), psz); }

int CString::Collate(LPCSTR psz) const { return qvtext::Collate(m_s.c_str(), psz ? psz : ""); }

int CString::CollateNoCase(LPCSTR psz) const { return qvtext::CollateNoCase(m_s.c_str(), psz ? psz : ""); }

CString CString::Left(int nCount) const {
  if (nCount <= 0) return CString();
  if (nCount >= GetLength()) return *this;
  return CString(m_s.substr(0, (size_t)AfxUtf8CutPosition(m_s.data(), GetLength(), nCount)));
}

CString CString::Right(int nCount) const {
  if (nCount <= 0) return CString();
  if (nCount >= GetLength()) return *this;
  // The start moves back, so the result can be longer than nCount: Right(1) of "aé" gives the 2
  // bytes of "é".
  int start = AfxUtf8CutPosition(m_s.data(), GetLength(), GetLength() - nCount);
  return CString(m_s.substr((size_t)start));
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  int len = GetLength();
  if (nFirst >= len || nCount == 0) return CString();
  // The wider type keeps a large nCount from overflowing the sum.
  long long end = (long long)nFirst + nCount;
  if (end > len) end = len;
  // Both ends are moved by the same rule, so neighbouring pieces meet without gap or overlap: in
  // "aéb", Mid(0, 2) gives "a" and Mid(2, 2) gives "éb".
  int s = AfxUtf8CutPosition(m_s.data(), len, nFirst);
  int e = AfxUtf8CutPosition(m_s.data(), len, (int)end);
  // Both ends can fall in one sequence and move to the same start.
  if (e <= s) return CString();
  return CString(m_s.substr((size_t)s, (size_t)(e - s)));
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const {
  size_t n = std::strspn(m_s.c_str(), pszCharSet ? pszCharSet : "");
  return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const {
  size_t n = std::strcspn(m_s.c_str(), pszCharSet ? pszCharSet : "");
  return CString(m_s.substr(0, n));
}

CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const {
  if (iStart < 0 || iStart >= GetLength() || !pszTokens) {
    iStart = -1;
    return CString();
  }
  const char* p = m_s.c_str() + iStart;
  // Skips leading separators, so empty tokens aren't returned.
  p += std::strspn(p, pszTokens);
  if (!*p) {
    iStart = -1;
    return CString();
  }
  size_t n = std::strcspn(p, pszTokens);
  int from = (int)(p - m_s.c_str());
  // Steps over the separator that ended the token. For "a,,b" split at commas, iStart goes 0, 2,
  // 5; 5 is past the end, so the next call returns "" and sets -1.
  iStart = from + (int)n + 1;
  return CString(m_s.substr((size_t)from, n));
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0 || nStart >= GetLength()) return -1;
  size_t r = m_s.find(ch, (size_t)nStart);
  return r == std::string::npos ? -1 : (int)r;
}

int CString::Find(LPCSTR pszSub, int nStart) const {
  // Unlike the character search, a start equal to the length is accepted, where an empty pszSub
  // matches.
  if (!pszSub || nStart < 0 || nStart > GetLength()) return -1;
  size_t r = m_s.find(pszSub, (size_t)nStart);
  return r == std::string::npos ? -1 : (int)r;
}

int CString::ReverseFind(char ch) const {
  size_t r = m_s.rfind(ch);
  return r == std::string::npos ? -1 : (int)r;
}

int CString::FindOneOf(LPCSTR pszCharSet) const {
  if (!pszCharSet) return -1;
  size_t r = m_s.find_first_of(pszCharSet);
  return r == std::string::npos ? -1 : (int)r;
}

int CString::Replace(char chOld, char chNew) {
  int n = 0;
  for (char& c : m_s)
    if (c == chOld) {
      c = chNew;
      ++n;
    }
  return n;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
  // An empty search text would match everywhere without advancing.
  if (!pszOld || !*pszOld) return 0;
  // Copies, so either argument may point into this string.
  std::string from(pszOld), to(pszNew ? pszNew : "");
  std::string out;
  int n = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = m_s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out += to;
    // Goes on after the match in the old text, so inserted text isn't searched again: replacing
    // "aa" by "b" in "aaa" gives "ba" and returns 1.
    pos = hit + from.size();
    ++n;
  }
  if (n) {
    out.append(m_s, pos, std::string::npos);
    m_s.swap(out);
  }
  return n;
}

int CString::Remove(char ch) {
  size_t before = m_s.size();
  m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
  // The count of bytes removed, not the new length that Insert and Delete return.
  return (int)(before - m_s.size());
}

int CString::Insert(int nIndex, char ch) {
  if (nIndex < 0) nIndex = 0;
  if (nIndex > GetLength()) nIndex = GetLength();
  m_s.insert((size_t)nIndex, 1, ch);
  return GetLength();
}

int CString::Insert(int nIndex, LPCSTR psz) {
  if (nIndex < 0) nIndex = 0;
  if (nIndex > GetLength()) nIndex = GetLength();
  if (psz) m_s.insert((size_t)nIndex, psz);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  // A count past the end removes just what is there.
  if (nCount > 0 && nIndex < GetLength()) m_s.erase((size_t)nIndex, (size_t)nCount);
  return GetLength();
}

CString& CString::MakeLower() {
  m_s = qvtext::ToLower(m_s);
  return *this;
}

CString& CString::MakeUpper() {
  m_s = qvtext::ToUpper(m_s);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_s.begin(), m_s.end());
  return *this;
}

// Cutting the tail first leaves TrimLeft fewer bytes to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(LPCSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && IsSpace(m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(char chTarget) {
  size_t i = 0;
  while (i < m_s.size() && m_s[i] == chTarget) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(LPCSTR pszTargets) {
  if (!pszTargets) return *this;
  size_t i = m_s.find_first_not_of(pszTargets);
  // No byte outside the set means the whole string goes.
  m_s.erase(0, i == std::string::npos ? m_s.size() : i);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_s.size();
  while (n > 0 && IsSpace(m_s[n - 1])) --n;
  m_s.resize(n);
  return *this;
}

CString& CString::TrimRight(char chTarget) {
  size_t n = m_s.size();
  while (n > 0 && m_s[n - 1] == chTarget) --n;
  m_s.resize(n);
  return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets) {
  if (!pszTargets) return *this;
  size_t i = m_s.find_last_not_of(pszTargets);
  m_s.resize(i == std::string::npos ? 0 : i + 1);
  return *this;
}

void CString::FormatV(LPCSTR pszFormat, va_list args) {
  // Clears before formatting, so neither the format nor an argument may point into this string;
  // AppendFormatV alone doesn't have that limit, as it appends after formatting.
  m_s.clear();
  AppendFormatV(pszFormat, args);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args) {
  if (!pszFormat) return;
  va_list copy;
  // The first vsnprintf uses up its list, and long output needs a second pass over the arguments.
  va_copy(copy, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, pszFormat, copy);
  va_end(copy);
  // A formatting error appends nothing.
  if (n < 0) return;
  // Up to 255 bytes fit beside the NUL; for more, n is the full length needed and sizes the heap
  // buffer.
  if ((size_t)n < sizeof small) {
    m_s.append(small, (size_t)n);
    return;
  }
  std::vector<char> big((size_t)n + 1);
  std::vsnprintf(big.data(), big.size(), pszFormat, args);
  m_s.append(big.data(), (size_t)n);
}

void CString::Format(LPCSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  AppendFormatV(pszFormat, args);
  va_end(args);
}

void CString::Format(UINT nFormatID, ...) {
  LPCSTR fmt = AfxLoadStringRaw(nFormatID);
  va_list args;
  va_start(args, nFormatID);
  // A missing entry gives an empty string.
  FormatV(fmt ? fmt : "", args);
  va_end(args);
}

BOOL CString::LoadString(UINT nID) {
  LPCSTR s = AfxLoadStringRaw(nID);
  m_s = s ? s : "";
  // Tells an absent entry from one that is present but empty.
  return s != nullptr;
}
