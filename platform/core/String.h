// CString: the class library's string, holding UTF-8 bytes. Lengths and positions count bytes;
// comparisons and conversions without regard to case fold every letter, not only ASCII.
#pragma once

#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

#include "core/Types.h"

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(LPCSTR psz) : m_s(psz ? psz : "") {}
  CString(LPCSTR pch, int nLength) : m_s(pch ? std::string(pch, nLength > 0 ? (size_t)nLength : 0) : std::string()) {}
  CString(char ch, int nRepeat = 1) : m_s(nRepeat > 0 ? (size_t)nRepeat : 0, ch) {}
  CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}
  explicit CString(const std::string& s) : m_s(s) {}
  explicit CString(std::string&& s) : m_s(std::move(s)) {}
  explicit CString(std::string_view s) : m_s(s) {}

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCSTR psz) {
    m_s = psz ? psz : "";
    return *this;
  }
  CString& operator=(char ch) {
    m_s.assign(1, ch);
    return *this;
  }

  // Size and access.
  int GetLength() const { return (int)m_s.size(); }
  BOOL IsEmpty() const { return m_s.empty(); }
  // Gives the buffer back, however large it grew.
  void Empty() { std::string().swap(m_s); }
  char GetAt(int nIndex) const;
  void SetAt(int nIndex, char ch);
  char operator[](int nIndex) const { return GetAt(nIndex); }
  operator LPCSTR() const { return m_s.c_str(); }
  LPCSTR GetString() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }

  // Buffer access: the buffer holds at least nMinBufLength bytes plus a terminating NUL;
  // ReleaseBuffer(-1) takes the length up to the first NUL.
  LPSTR GetBuffer(int nMinBufLength = -1);
  LPSTR GetBufferSetLength(int nNewLength);
  void ReleaseBuffer(int nNewLength = -1);
  LPSTR LockBuffer() { return GetBuffer(); }
  void UnlockBuffer() {}
  void FreeExtra() { m_s.shrink_to_fit(); }
  void Preallocate(int nLength) {
    if (nLength > 0) m_s.reserve((size_t)nLength);
  }
  void Truncate(int nNewLength);

  // Concatenation.
  CString& operator+=(const CString& s) {
    m_s += s.m_s;
    return *this;
  }
  CString& operator+=(LPCSTR psz) {
    if (psz) m_s += psz;
    return *this;
  }
  CString& operator+=(char ch) {
    m_s += ch;
    return *this;
  }
  void Append(LPCSTR psz) { *this += psz; }
  void Append(LPCSTR psz, int nLength) {
    if (psz && nLength > 0) m_s.append(psz, (size_t)nLength);
  }
  void Append(const CString& s) { m_s += s.m_s; }
  void AppendChar(char ch) { m_s += ch; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, LPCSTR b) { return CString(a.m_s + (b ? b : "")); }
  friend CString operator+(LPCSTR a, const CString& b) { return CString(std::string(a ? a : "") + b.m_s); }
  friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
  friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_s); }

  // Comparison: Compare is byte-wise, CompareNoCase folds every letter; Collate and CollateNoCase
  // give the order a reader expects ("Ärzte" beside "Arzt", before "zebra").
  int Compare(LPCSTR psz) const;
  int CompareNoCase(LPCSTR psz) const;
  int Collate(LPCSTR psz) const;
  int CollateNoCase(LPCSTR psz) const;

  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
  friend bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
  friend bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
  friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
  friend bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
  friend bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
  friend bool operator>(const CString& a, const CString& b) { return a.m_s > b.m_s; }
  friend bool operator<=(const CString& a, const CString& b) { return a.m_s <= b.m_s; }
  friend bool operator>=(const CString& a, const CString& b) { return a.m_s >= b.m_s; }

  // Extraction. A cut that would split a UTF-8 sequence moves back to the sequence's start.
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString SpanIncluding(LPCSTR pszCharSet) const;
  CString SpanExcluding(LPCSTR pszCharSet) const;
  // Returns the next token after iStart and moves iStart past it; -1 and "" at the end.
  CString Tokenize(LPCSTR pszTokens, int& iStart) const;

  // Searching: -1 when not found.
  int Find(char ch, int nStart = 0) const;
  int Find(LPCSTR pszSub, int nStart = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR pszCharSet) const;

  // Changes; each returns what the class library's does.
  int Replace(char chOld, char chNew);
  int Replace(LPCSTR pszOld, LPCSTR pszNew);
  int Remove(char ch);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR psz);
  int Delete(int nIndex, int nCount = 1);
  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char chTarget);
  CString& Trim(LPCSTR pszTargets);
  CString& TrimLeft();
  CString& TrimLeft(char chTarget);
  CString& TrimLeft(LPCSTR pszTargets);
  CString& TrimRight();
  CString& TrimRight(char chTarget);
  CString& TrimRight(LPCSTR pszTargets);

  // Formatting with printf rules. Pass strings as LPCSTR (a CString through "..." is not allowed).
  void Format(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(LPCSTR pszFormat, va_list args);
  void AppendFormatV(LPCSTR pszFormat, va_list args);
  // Format with a string-table entry as the format.
  void Format(UINT nFormatID, ...);

  // Loads a string-table entry of the current resource module; FALSE (and empty) when absent.
  BOOL LoadString(UINT nID);

 private:
  std::string m_s;
};

typedef CString CStringA;

// Position of a cut moved back to the start of the UTF-8 sequence it would split.
int AfxUtf8CutPosition(const char* s, int len, int pos);

// Comparisons without regard to case used across the layer (the program's "_stricmp"). The N form
// compares at most n bytes of each; a UTF-8 sequence the n-th byte cuts is left out whole.
int AfxCompareNoCase(LPCSTR a, LPCSTR b);
int AfxCompareNoCaseN(LPCSTR a, LPCSTR b, size_t n);

// String-table lookup the layer's resource code provides; NULL when the id is absent.
typedef LPCSTR (*AFX_STRING_LOADER)(UINT nID);
void AfxSetStringLoader(AFX_STRING_LOADER loader);
LPCSTR AfxLoadStringRaw(UINT nID);

namespace std {
template <>
struct hash<CString> {
  size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
}  // namespace std
