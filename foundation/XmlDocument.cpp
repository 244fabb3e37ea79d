/*
 * Keeps an XML text as one string and, beside it, an index of element records that hold offsets
 * into the text and links to parent, first child and next sibling. ParseDocument builds the index
 * by recursive descent, a cursor of parent, current and child indexes moves over it, and names,
 * attributes and texts are read from the string on demand. An edit has two halves that must agree:
 * ReplaceText changes the string, and AdjustPositions moves the offsets behind the change. Record
 * 0 stands for the document itself, so index 0 also means "none" in links and cursor.
 */
#include "foundation/XmlDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/TextCase.h"
#include "system/Paths.h"
#include "system/StdioFile.h"

namespace {

// Character classes, one table lookup per byte on the hot path of the parser.
enum : unsigned char { CC_BLANK = 1, CC_STOP = 2, CC_NAME_CONT = 4 };

// Filled at compile time. A byte can be in several classes: a space is in all three, "=" and "/"
// are stop and name-continuation characters, and "[" is only the latter, so it does not end a
// token.
struct CharClassTable {
  unsigned char m[256] = {};
  constexpr CharClassTable() {
    for (const char* p = " \t\n\r"; *p; ++p) m[(unsigned char)*p] |= CC_BLANK;
    for (const char* p = " \t\n\r<>=\\/?!"; *p; ++p) m[(unsigned char)*p] |= CC_STOP;
    for (const char* p = " =/["; *p; ++p) m[(unsigned char)*p] |= CC_NAME_CONT;
  }
};
constexpr CharClassTable kClass;

// The cast keeps bytes above 127 from becoming negative indexes.
inline bool IsBlank(char c) { return kClass.m[(unsigned char)c] & CC_BLANK; }
inline bool IsStop(char c) { return kClass.m[(unsigned char)c] & CC_STOP; }
inline bool IsNameCont(char c) { return kClass.m[(unsigned char)c] & CC_NAME_CONT; }
// Folds A to Z only; the bytes of other letters have to match exactly.
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
// A name the tokenizer reads back as one token: no blank, quote or stop character in it.
bool IsPlainName(const char* psz) {
  // The editing methods write such a name straight into the markup, so a blank, "=" or ">" in it
  // would change the structure of the tag.
  if (!psz || !*psz) return false;
  for (; *psz; ++psz)
    if (IsStop(*psz) || *psz == '"' || *psz == '\'') return false;
  return true;
}

// Advances over blanks; TRUE when it stopped on a non-blank character.
BOOL SkipBlanks(const char* s, int n, int& pos) {
  while (pos < n && IsBlank(s[pos])) ++pos;
  // Callers read s[pos] only after TRUE, since pos may be n otherwise.
  return pos < n;
}

// Advances to the character c; TRUE when found (pos is at it), else pos is the end.
inline BOOL FindChar(const char* s, int n, char c, int& pos) {
  if (pos < 0) pos = 0;
  // Most delimiters are a few bytes away: look there before paying for a memchr call.
  const int nNear = pos + 16 < n ? pos + 16 : n;
  for (; pos < nNear; ++pos)
    if (s[pos] == c) return TRUE;
  // Also catches a start at or beyond the end, for which the loop above does not run.
  if (pos >= n) {
    pos = n;
    return FALSE;
  }
  const void* hit = std::memchr(s + pos, c, (size_t)(n - pos));
  if (!hit) {
    pos = n;
    return FALSE;
  }
  pos = (int)(static_cast<const char*>(hit) - s);
  return TRUE;
}

// Offset of the ">" that ends a start tag, from pos on (the end of its name); a ">" inside a quoted
// attribute value is part of the value. A quote opens a value only where the tokenizer starts a
// token (after a blank, a stop character or another value), so that the tag ends where its tokens
// say. -1 when the tag does not end.
int FindTagEnd(const char* s, int n, int pos) {
  // In a="x>y"> the quote follows "=", so it opens a value and the first ">" is skipped. In a=b"c>
  // the quote stands inside a token, so it is an ordinary character and the ">" ends the tag.
  bool bTokenStart = true;
  for (; pos < n; ++pos) {
    const char c = s[pos];
    if (c == '>') return pos;
    if ((c == '"' || c == '\'') && bTokenStart) {
      ++pos;
      // Leaves pos on the closing quote. The flag stays true, so another value may follow
      // directly.
      if (!FindChar(s, n, c, pos)) return -1;
    } else {
      bTokenStart = IsStop(c);
    }
  }
  return -1;
}

// Offset of the first occurrence of a terminator at or after pos and before limit, or -1.
int FindText(const char* s, int limit, int pos, const char* pszWhat) {
  const int w = (int)std::strlen(pszWhat);
  if (pos < 0) pos = 0;
  while (pos + w <= limit) {
    // Looks only where the whole terminator still fits: with limit 10, three characters and pos 5,
    // the candidates are 5, 6 and 7.
    const void* hit = std::memchr(s + pos, pszWhat[0], (size_t)(limit - pos - w + 1));
    if (!hit) return -1;
    pos = (int)(static_cast<const char*>(hit) - s);
    if (std::memcmp(s + pos, pszWhat, (size_t)w) == 0) return pos;
    ++pos;
  }
  return -1;
}

// Classifies the node at pos and moves pos past what is skipped (see the node kinds).
int ClassifyNode(const char* s, int n, int& pos) {
  if (pos >= n) return CXmlDocument::MNT_NONE;
  if (s[pos] == '<') {
    // Two characters must follow the "<", because both are read below.
    if (n - pos - 1 < 2) return CXmlDocument::MNT_NONE;
    const char c1 = s[pos + 1];
    const char c2 = s[pos + 2];
    const char* term = nullptr;
    int kind = CXmlDocument::MNT_NONE;
    if (c1 == '?') {
      term = "?>";
      kind = CXmlDocument::MNT_PROCESSING_INSTRUCTION;
    } else if (c1 == '!' && c2 == '[') {
      term = "]]>";
      kind = CXmlDocument::MNT_CDATA_SECTION;
    } else if (c1 == '!' && c2 == '-') {
      term = "-->";
      kind = CXmlDocument::MNT_COMMENT;
    } else if (c1 == '!') {
      // A document type declaration: up to the first ">" outside square brackets.
      CXmlToken token(s, n, pos + 1);
      int depth = 0;
      while (token.Next()) {
        // Brackets and ">" inside a quoted literal do not count.
        if (token.m_bQuoted) continue;
        // Brackets are not stop characters and may sit anywhere in a token, so each of its
        // characters is checked. In <!DOCTYPE a [<!ELEMENT b ANY>]> the first ">" comes at depth 1
        // and is passed over; the second, at depth 0, ends the declaration.
        for (int i = token.m_nStart; i <= token.m_nEnd && i < n; ++i) {
          if (s[i] == '[') ++depth;
          else if (s[i] == ']') --depth;
        }
        if (token.First() == '>' && depth == 0) {
          pos = token.m_nNext;
          return CXmlDocument::MNT_DOCUMENT_TYPE;
        }
      }
      return CXmlDocument::MNT_NONE;
    } else if (c1 == '/') {
      return CXmlDocument::MNT_NONE;
    } else {
      // For an element pos stays on the "<", so that the caller can parse it from there.
      return CXmlDocument::MNT_ELEMENT;
    }
    const int hit = FindText(s, n, pos, term);
    if (hit < 0) return CXmlDocument::MNT_NONE;
    pos = hit + (int)std::strlen(term);
    return kind;
  }
  // Blanks followed by other text belong to a text node that runs up to the next "<". Blanks
  // before a tag or the end are whitespace, and pos stops behind them.
  if (SkipBlanks(s, n, pos) && s[pos] != '<') {
    FindChar(s, n, '<', pos);
    return CXmlDocument::MNT_TEXT;
  }
  return CXmlDocument::MNT_WHITESPACE;
}

// An element written as empty is opened by giving its "/" way to ">"; one that ends in "//>" would
// still read as empty then, so it cannot be opened.
bool OpensAsEmpty(const char* s, const CXmlElementRecord& r) {
  return r.IsEmptyElement() && r.nEndTagBegin > 0 && s[r.nEndTagBegin - 1] == '/';
}

// Appends the UTF-8 form of a code point; FALSE for values that are no character.
BOOL AppendUtf8(std::string& out, long cp) {
  // Refuses zero, surrogates and values above the Unicode range; UnescapeText then keeps the
  // reference as it was written.
  if (cp <= 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return FALSE;
  qvtext::AppendUtf8(out, (unsigned long)cp);
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CXmlElementArray

void CXmlElementArray::FreeSegments() {
  // The count comes from the capacity, so it must be taken before ResetSegments. The pointer table
  // can have more room than there are segments.
  const int nSegs = SegmentCount(m_nCapacity);
  for (int i = 0; i < nSegs; ++i) delete[] m_pSegments[i];
  delete[] m_pSegments;
  ResetSegments();
}

// ---------------------------------------------------------------------------------------------
// CXmlToken

BOOL CXmlToken::Next() {
  // Reads the next token from m_nNext on: a quoted value without its quotes, a single stop
  // character, or a run of characters up to the next stop character. In a/> that gives "a", "/"
  // and ">".
  m_bQuoted = FALSE;
  int pos = m_nNext;
  if (pos < 0) pos = 0;
  if (!SkipBlanks(m_pText, m_nLength, pos)) {
    m_nStart = m_nEnd = m_nNext = pos;
    return FALSE;
  }
  const char c = m_pText[pos];
  if (c == '"' || c == '\'') {
    m_bQuoted = TRUE;
    // An empty value ends one before it starts: for "" at offset 5 the start is 6, the end 5 and
    // the next position 7.
    m_nStart = pos + 1;
    int close = m_nStart;
    const BOOL found = FindChar(m_pText, m_nLength, c, close);
    m_nEnd = close - 1;
    // A value whose quote is never closed runs to the end of the text.
    m_nNext = found ? close + 1 : m_nLength;
    return TRUE;
  }
  m_nStart = pos;
  while (pos < m_nLength && !IsStop(m_pText[pos])) ++pos;
  if (pos == m_nStart) {
    m_nEnd = m_nStart;
    m_nNext = m_nStart + 1;
  } else {
    m_nEnd = pos - 1;
    m_nNext = pos;
  }
  return TRUE;
}

// Compares without regard to ASCII case. A negative nNameLength means that pszName ends with a
// NUL; otherwise only that many characters are read.
BOOL CXmlToken::Match(const char* pszName, int nNameLength) const {
  if (!pszName) return FALSE;
  const int n = m_nEnd - m_nStart + 1;
  if (n <= 0 || m_nStart < 0 || m_nEnd >= m_nLength) return FALSE;
  for (int i = 0; i < n; ++i) {
    if (nNameLength >= 0 ? i >= nNameLength : pszName[i] == '\0') return FALSE;
    if (FoldAscii(pszName[i]) != FoldAscii(m_pText[m_nStart + i])) return FALSE;
  }
  if (nNameLength >= 0 ? n == nNameLength : pszName[n] == '\0') return TRUE;
  // The token may be shorter than the name when the name goes on with a space, "=", "/" or "[":
  // the token "item" matches the name "item[2]", but not "items".
  return IsNameCont(pszName[n]);
}

// ---------------------------------------------------------------------------------------------
// Construction and parsing

CXmlDocument::CXmlDocument() { ParseText(nullptr); }

CXmlDocument::~CXmlDocument() {
  m_aPos.FreeSegments();
  m_mapSavedPos.clear();
}

BOOL CXmlDocument::ParseText(const char* pszText) {
  // A new string, so a large text parsed before leaves no buffer behind.
  m_strDoc = CString(pszText);
  // Emptied so that ParseDocument does not put an older message in front of a new error.
  m_strError.Empty();
  return ParseDocument();
}

BOOL CXmlDocument::ParseDocument() {
  // LoadFromFile leaves its byte count here, and a parse error is added behind it, as in "120
  // bytes, Element tag not found".
  const CString strPreParse = m_strError;
  ResetPos();
  // Saved positions are record indexes, which would name other elements after a new parse.
  m_mapSavedPos.clear();
  // Index 0 is the document's own record, so the first element gets 1.
  m_iPosFree = 1;
  // A first guess of one element per 64 bytes: 6,400 bytes ask for 108 records. AllocateElement
  // grows the array when that is too few.
  const int nWanted = m_strDoc.GetLength() / 64 + 8;
  // The records of a much larger document parsed before go, not only their contents.
  if (m_aPos.m_nCapacity > 2 * nWanted + CXmlElementArray::SEGMENT_SIZE) m_aPos.FreeSegments();
  GrowElementArray(nWanted);
  m_strError.Empty();

  BOOL bWellFormed = FALSE;
  // ParseElement starts scanning at this record's nEndTagBegin, so it must be cleared first.
  Rec(0).Clear();
  if (!m_strDoc.IsEmpty()) {
    const int iRoot = ParseElement(0, 0);
    // Both -1, an error, and 0, an end tag where the root should start, count as failure, and the
    // index is emptied.
    if (iRoot > 0) {
      Rec(0).iFirstChild = iRoot;
      bWellFormed = TRUE;
    } else {
      Rec(0).Clear();
      m_iPosFree = 1;
    }
  }
  ResetPos();
  if (!m_strError.IsEmpty()) m_strError = strPreParse + ", " + m_strError;
  else m_strError = strPreParse;
  return bWellFormed;
}

// Records the message, gives back a record and returns the -1 that each ParseElement level passes
// up. The caller that began the parse resets m_iPosFree for the remaining records.
int CXmlDocument::SetParseError(const char* pszFormat, const char* pszName) {
  if (pszName) m_strError.Format(pszFormat, pszName);
  else m_strError = pszFormat;
  ReleaseElement();
  return -1;
}

// Parses the next element below iParent. Returns its index, 0 when an end tag or the end of the
// text comes first, or -1 on an error. While a parent is open its nEndTagBegin serves as the scan
// position: each call starts there and moves it on, so it ends up at the parent's own end tag.
int CXmlDocument::ParseElement(int iParent, int nDepth) {
  const char* s = m_strDoc.GetString();
  const int n = m_strDoc.GetLength();

  const int iPos = AllocateElement();
  {
    // The reference lives only in this block: a later AllocateElement can replace the segment the
    // record is in, so the code below calls Rec again each time.
    CXmlElementRecord& rec = Rec(iPos);
    rec.nStartTagBegin = Rec(iParent).nEndTagBegin;
    rec.iParent = iParent;
    rec.iFirstChild = 0;
    rec.iNextSibling = 0;
  }

  CXmlToken token(s, n, Rec(iParent).nEndTagBegin);
  int nNameStart = 0, nNameLength = 0;
  int nTagEnd = 0;
  for (;;) {
    int pos = Rec(iPos).nStartTagBegin;
    if (!FindChar(s, n, '<', pos)) {
      // Inside an element the missing end tag is that element's error.
      if (iParent != 0) {
        // With the scan position at the end, the parent's own search for its end tag fails at once
        // and reports its name.
        Rec(iParent).nEndTagBegin = n;
        ReleaseElement();
        return 0;
      }
      return SetParseError("Element tag not found");
    }
    Rec(iPos).nStartTagBegin = pos;
    // Should this turn out to be an end tag, it is the parent's, and its position is already
    // noted.
    Rec(iParent).nEndTagBegin = pos;
    token.m_nNext = pos + 1;
    // The usual start tag: a name right after the "<" (what Next would read, without its set-up).
    if (pos + 1 < n && !IsStop(s[pos + 1]) && s[pos + 1] != '"' && s[pos + 1] != '\'') {
      int e = pos + 2;
      while (e < n && !IsStop(s[e])) ++e;
      token.m_bQuoted = FALSE;
      token.m_nStart = pos + 1;
      token.m_nEnd = e - 1;
      token.m_nNext = e;
    } else if (!token.Next()) {
      return SetParseError("Abrupt end within tag");
    }
    if (token.m_bQuoted) return SetParseError("Tag starts with quote");
    const char c = token.First();
    if (c == '!' || c == '?') {
      int after = pos;
      const int kind = ClassifyNode(s, n, after);
      // A node that does not move the scan on ("< !") would loop for ever.
      if (kind == MNT_NONE || after <= pos) return SetParseError("Invalid node");
      // Comments, declarations and the like get no record; the search for "<" goes on behind them.
      Rec(iPos).nStartTagBegin = after;
      continue;
    }
    if (c == '/') {
      // No more children: the unused record goes back, and the caller checks the end tag itself.
      ReleaseElement();
      return 0;
    }
    // Each level is a recursive call, so the limit also bounds the use of the stack. The root has
    // depth 0.
    if (nDepth >= MAX_NESTING_DEPTH) return SetParseError("Element nesting too deep");
    nNameStart = token.m_nStart;
    nNameLength = token.Length();
    const int gt = FindTagEnd(s, n, token.m_nNext);
    if (gt < 0) return SetParseError("End of tag not found");
    nTagEnd = gt;
    break;
  }

  Rec(iPos).nStartTagEnd = nTagEnd;
  // An empty element keeps the offset of its "/" as nEndTagBegin and that of its ">" as both tag
  // ends: <a/> at 0 gives 2, 3 and 3.
  if (s[nTagEnd - 1] == '/') {
    CXmlElementRecord& rec = Rec(iPos);
    rec.nEndTagBegin = nTagEnd - 1;
    rec.nEndTagEnd = nTagEnd;
    return iPos;
  }

  // From here on the scan position for the children. In <a><b/></a> it starts at 3, b covers 3 to
  // 6 and moves it to 7, and there the next call finds the end tag and returns 0.
  Rec(iPos).nEndTagBegin = nTagEnd + 1;
  int iPrevChild = 0;
  int iChild = ParseElement(iPos, nDepth + 1);
  while (iChild > 0) {
    if (iPrevChild) Rec(iPrevChild).iNextSibling = iChild;
    else Rec(iPos).iFirstChild = iChild;
    iPrevChild = iChild;
    Rec(iPos).nEndTagBegin = Rec(iChild).nEndTagEnd + 1;
    iChild = ParseElement(iPos, nDepth + 1);
  }
  // The failing level has already stored the message.
  if (iChild < 0) return -1;

  int pos = Rec(iPos).nEndTagBegin;
  if (!FindChar(s, n, '<', pos))
    return SetParseError("End tag of %s element not found", CString(s + nNameStart, nNameLength));
  Rec(iPos).nEndTagBegin = pos;
  // The usual end tag: "</" and the very name, then ">".
  if (pos + 2 + nNameLength < n && s[pos + 1] == '/' && s[pos + 2 + nNameLength] == '>' &&
      std::memcmp(s + pos + 2, s + nNameStart, (size_t)nNameLength) == 0) {
    Rec(iPos).nEndTagEnd = pos + 2 + nNameLength;
    return iPos;
  }
  // Reached for forms such as </a > or </A>; the name is then compared without regard to case.
  return CheckEndTag(iPos, nNameStart, nNameLength);
}

// The end tag in full: tokens after its "<", quoted ones stepped over.
int CXmlDocument::CheckEndTag(int iPos, int nNameStart, int nNameLength) {
  const char* s = m_strDoc.GetString();
  const int n = m_strDoc.GetLength();
  const CString strName(s + nNameStart, nNameLength);
  // The first token has to be "/" and the second the name; what stands between the name and the
  // ">" is passed over.
  CXmlToken end(s, n, Rec(iPos).nEndTagBegin + 1);
  int nCount = 0;
  while (end.Next()) {
    ++nCount;
    if (end.m_bQuoted) continue;
    if (nCount == 1 && end.First() != '/') return SetParseError("Expecting end tag of element %s", strName);
    if (nCount == 2 && !end.Match(s + nNameStart, nNameLength))
      return SetParseError("End tag does not correspond to %s", strName);
    if (end.First() == '>') {
      if (nCount < 2) break;
      Rec(iPos).nEndTagEnd = end.m_nStart;
      return iPos;
    }
  }
  return SetParseError("End tag not completed for element %s", strName);
}

int CXmlDocument::ParseNode(int& nPos) const { return ClassifyNode(m_strDoc.GetString(), m_strDoc.GetLength(), nPos); }

int CXmlDocument::AllocateElement() {
  if (m_aPos.m_nCapacity <= m_iPosFree) GrowElementArray(0);
  // Indexes are handed out in rising order. Removing an element does not free its index.
  return m_iPosFree++;
}

// Makes room for nRequested records, or for half as many again as are in use when it is 0 or less:
// 100 in use ask for 150. References to records do not survive a call, because partly filled
// segments are replaced.
BOOL CXmlDocument::GrowElementArray(int nRequested) {
  if (nRequested <= 0) nRequested = m_iPosFree + m_iPosFree / 2;
  // Half of a small count can be nothing, so at least one free record is guaranteed.
  if (nRequested <= m_iPosFree) nRequested = m_iPosFree + 1;
  if (m_aPos.m_nCapacity >= nRequested) return TRUE;

  const int S = CXmlElementArray::SEGMENT_SIZE;
  const int nOldCapacity = m_aPos.m_nCapacity;
  const int nOldSegments = CXmlElementArray::SegmentCount(nOldCapacity);
  const int h = nOldCapacity > 0 ? (nOldCapacity - 1) >> CXmlElementArray::SEGMENT_BITS : 0;
  int d = (nRequested - 1) >> CXmlElementArray::SEGMENT_BITS;
  // One call reaches at most one segment past the current last one; a caller that needs more has
  // to call again, as CopyFrom does.
  if (d > h + 1) {
    nRequested = (h + 2) * S;
    d = h + 1;
  }
  if (d >= m_aPos.m_nSegmentRoom) {
    // Spare room, so that the pointer table is not copied for each new segment.
    const int nRoom = 2 * d + 4;
    CXmlElementRecord** pTable = new CXmlElementRecord*[nRoom]();
    for (int i = 0; i < nOldSegments; ++i) pTable[i] = m_aPos.m_pSegments[i];
    delete[] m_aPos.m_pSegments;
    m_aPos.m_pSegments = pTable;
    m_aPos.m_nSegmentRoom = nRoom;
  }
  // Every segment before the new last one is full.
  for (int seg = 0; seg < d; ++seg) {
    // Only the last old segment can be partly filled. Once another follows it, it is replaced by a
    // full one with its records copied over.
    const int nHeld = seg < nOldSegments ? (seg == nOldSegments - 1 ? nOldCapacity - seg * S : S) : 0;
    if (nHeld == S) continue;
    CXmlElementRecord* pFull = new CXmlElementRecord[S];
    if (nHeld > 0) std::memcpy(pFull, m_aPos.m_pSegments[seg], sizeof(CXmlElementRecord) * (size_t)nHeld);
    delete[] (seg < nOldSegments ? m_aPos.m_pSegments[seg] : nullptr);
    m_aPos.m_pSegments[seg] = pFull;
  }
  const int nLast = nRequested - d * S;
  CXmlElementRecord* pLast = new CXmlElementRecord[nLast];
  // The last segment itself grows: its records move into the larger block before the old one is
  // freed.
  if (d == h && nOldSegments > h) {
    const int nHeld = nOldCapacity - h * S;
    std::memcpy(pLast, m_aPos.m_pSegments[d], sizeof(CXmlElementRecord) * (size_t)nHeld);
    delete[] m_aPos.m_pSegments[d];
  }
  m_aPos.m_pSegments[d] = pLast;
  m_aPos.m_nCapacity = nRequested;
  return TRUE;
}

BOOL CXmlDocument::IsWellFormed() const {
  // An index whose root has been removed does not count as well formed.
  return m_aPos.m_nCapacity > 0 && m_iPosFree > 1 && GetElementRecord(0).iFirstChild != 0;
}

// FALSE from the parse still leaves the new text in m_strDoc, with an empty index. When the file
// cannot be opened, the old document stays as it was.
BOOL CXmlDocument::LoadFromFile(const char* pszPath) {
  if (!pszPath) return FALSE;
  FILE* f = std::fopen(AfxNativePath(pszPath), "rb");
  if (!f) {
    m_strError = std::strerror(errno);
    return FALSE;
  }
  std::string bytes;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // Offsets are 32-bit: a text they cannot reach is refused.
    if (size >= 0x7FFFFFFFL) {
      std::fclose(f);
      m_strError = std::strerror(EFBIG);
      return FALSE;
    }
    if (size > 0) {
      bytes.resize((size_t)size);
      // Cut to the bytes really read, so that a short read leaves no NUL bytes at the end.
      bytes.resize(std::fread(bytes.data(), 1, (size_t)size, f));
    }
  }
  std::fclose(f);
  m_strDoc = CString(std::move(bytes));
  m_strError.Format("%d bytes", m_strDoc.GetLength());
  return ParseDocument();
}

// ---------------------------------------------------------------------------------------------
// Navigation

int CXmlDocument::FindSiblingByName(int iParent, int iCurrent, const char* pszName) const {
  // Index 0 as the current element means that the search starts at the parent's first child;
  // otherwise it starts behind the current one.
  int iCand = iCurrent ? GetElementRecord(iCurrent).iNextSibling : GetElementRecord(iParent).iFirstChild;
  if (!pszName || !*pszName) return iCand;
  const char* s = m_strDoc.GetString();
  const int n = m_strDoc.GetLength();
  while (iCand) {
    // Records hold no names, so each candidate's name is read from its start tag, just behind the
    // "<".
    CXmlToken token(s, n, GetElementRecord(iCand).nStartTagBegin + 1);
    if (token.Next() && !token.m_bQuoted && token.Match(pszName)) return iCand;
    iCand = GetElementRecord(iCand).iNextSibling;
  }
  return 0;
}

// Moves to the next sibling with this name, or to the next one at all for an empty name, so
// repeated calls walk through the matches. On failure the cursor stays.
BOOL CXmlDocument::FindElement(const char* pszName) {
  if (m_iPosFree <= 1) return FALSE;
  const int i = FindSiblingByName(m_iPosParent, m_iPos, pszName);
  if (!i) return FALSE;
  m_iPos = i;
  m_iPosParent = GetElementRecord(i).iParent;
  m_iPosChild = 0;
  m_nNodeType = 1;
  return TRUE;
}

BOOL CXmlDocument::FindChildElement(const char* pszName) {
  // Without a current element the next one is taken first, and the cursor stays there even when no
  // child is found below it.
  if (!m_iPos && !FindElement(nullptr)) return FALSE;
  const int i = FindSiblingByName(m_iPos, m_iPosChild, pszName);
  if (!i) return FALSE;
  m_iPosChild = i;
  m_iPos = GetElementRecord(i).iParent;
  m_iPosParent = GetElementRecord(m_iPos).iParent;
  m_nNodeType = 1;
  return TRUE;
}

// Goes one level down: the child becomes current and the current element the parent. Without a
// child nothing is current, so the next FindElement begins with the first child.
BOOL CXmlDocument::EnterElement() {
  if (!m_iPos || m_nNodeType != 1) return FALSE;
  m_iPosParent = m_iPos;
  m_iPos = m_iPosChild;
  m_iPosChild = 0;
  m_nNodeType = m_iPos ? 1 : 0;
  return TRUE;
}

// Reverses EnterElement. The element left behind becomes the child position, so FindChildElement
// goes on after it.
BOOL CXmlDocument::LeaveElement() {
  if (!m_iPosParent) return FALSE;
  m_iPosChild = m_iPos;
  m_iPos = m_iPosParent;
  m_iPosParent = GetElementRecord(m_iPos).iParent;
  m_nNodeType = 1;
  return TRUE;
}

BOOL CXmlDocument::SavePosition(const char* pszName) {
  if (!pszName) return FALSE;
  // Stores record indexes, not offsets, so edits that only move text do not disturb a saved
  // position.
  m_mapSavedPos[pszName] = CXmlSavedPosition{m_iPosParent, m_iPos, m_iPosChild};
  return TRUE;
}

BOOL CXmlDocument::RestorePosition(const char* pszName) {
  if (!pszName) return FALSE;
  auto it = m_mapSavedPos.find(pszName);
  if (it == m_mapSavedPos.end()) return FALSE;
  SetPos(it->second.iParent, it->second.iCurrent, it->second.iChild);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Reading names, attributes and texts

CString CXmlDocument::GetToken(const CXmlToken& token) const {
  const int n = m_strDoc.GetLength();
  // Limited to the text; an empty token gives "". The characters come back as written, with no
  // entities decoded.
  int first = token.m_nStart < 0 ? 0 : token.m_nStart;
  int last = token.m_nEnd >= n ? n - 1 : token.m_nEnd;
  if (last < first) return CString();
  return CString(m_strDoc.GetString() + first, last - first + 1);
}

CString CXmlDocument::GetTagName(int iPos) const {
  if (!IsValidPos(iPos)) return CString();
  CXmlToken token(m_strDoc.GetString(), m_strDoc.GetLength(), GetElementRecord(iPos).nStartTagBegin + 1);
  if (!token.Next()) return CString();
  return GetToken(token);
}

// Expects the token at the tag name, which is count 0. With a name it stops on the attribute's
// quoted value; without one it stops on the name of attribute nSkip. For y in a x="1" y="2" the
// name matches at count 4, "=" is 5 and the value is 6.
BOOL CXmlDocument::FindAttribute(CXmlToken& token, const char* pszName, int nSkip) const {
  const BOOL bAny = !pszName || !*pszName;
  int nCount = -1;
  int nMatched = -1;
  while (token.Next()) {
    ++nCount;
    if (token.m_bQuoted) {
      // Only a quoted token two places after the name is its value, with the "=" between them.
      if (!bAny && nMatched >= 0 && nCount == nMatched + 2) return TRUE;
      continue;
    }
    const char c = token.First();
    // The end of the tag, beyond which the search must not run into the content.
    if (c == '/' || c == '>' || c == '?') return FALSE;
    if (c == '=' && token.Length() == 1) continue;
    if (nCount == 0 || nMatched >= 0) continue;
    if (bAny) {
      if (nSkip-- == 0) return TRUE;
      continue;
    }
    if (token.Match(pszName)) nMatched = nCount;
  }
  return FALSE;
}

CString CXmlDocument::GetAttribute(int iPos, const char* pszName) const {
  // An absent attribute and an empty one both give "".
  if (!IsValidPos(iPos) || m_nNodeType != 1 || !pszName) return CString();
  const int n = m_strDoc.GetLength();
  CXmlToken token(m_strDoc.GetString(), n, GetElementRecord(iPos).nStartTagBegin + 1);
  if (!FindAttribute(token, pszName)) return CString();
  int last = token.m_nEnd;
  if (last >= n) last = n - 1;
  return UnescapeText(token.m_nStart, last);
}

CString CXmlDocument::GetAttributeName(int nIndex) const {
  if (!IsValidPos(m_iPos) || nIndex < 0) return CString();
  CXmlToken token(m_strDoc.GetString(), m_strDoc.GetLength(), GetElementRecord(m_iPos).nStartTagBegin + 1);
  if (!FindAttribute(token, nullptr, nIndex)) return CString();
  return GetToken(token);
}

CString CXmlDocument::GetElementText(int iPos) const {
  if (!IsValidPos(iPos)) return CString();
  const CXmlElementRecord& rec = GetElementRecord(iPos);
  // An element with child elements gives "", even when there is text between them.
  if (rec.iFirstChild || rec.IsEmptyElement()) return CString();
  const char* s = m_strDoc.GetString();
  const int n = m_strDoc.GetLength();
  int pos = rec.nStartTagEnd + 1;
  // An opener of 9 characters and a terminator of 3 take up pos to pos + 11, so that last offset
  // must lie before the end tag.
  if (SkipBlanks(s, n, pos) && s[pos] == '<' && pos + 11 < rec.nEndTagBegin &&
      std::memcmp(s + pos, "<![CDATA[", 9) == 0) {
    const int hit = FindText(s, rec.nEndTagBegin, pos + 9, "]]>");
    // The content of a CDATA section is returned as it stands, without entity decoding.
    if (hit >= 0) return CString(s + pos + 9, hit - (pos + 9));
  }
  return UnescapeText(rec.nStartTagEnd + 1, rec.nEndTagBegin - 1);
}

// Decodes the text from nFirst to nLast, both included. Whatever is not a known reference is kept
// as written, so bad input never fails.
CString CXmlDocument::UnescapeText(int nFirst, int nLast) const {
  const char* s = m_strDoc.GetString();
  const int n = m_strDoc.GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nLast >= n) nLast = n - 1;
  if (nLast < nFirst) return CString();
  const int nEnd = nLast + 1;
  std::string out;
  out.reserve((size_t)(nEnd - nFirst));
  int i = nFirst;
  while (i < nEnd) {
    // Stretches without "&" are copied in one piece.
    const void* amp = std::memchr(s + i, '&', (size_t)(nEnd - i));
    const int a = amp ? (int)(static_cast<const char*>(amp) - s) : nEnd;
    out.append(s + i, (size_t)(a - i));
    if (a >= nEnd) break;
    i = a;
    if (i + 1 < nEnd && s[i + 1] == '#') {
      // For &#x41; the digits start three characters after the "&", and "41" read as hex gives 65,
      // an "A".
      const BOOL bHex = i + 2 < nEnd && s[i + 2] == 'x';
      int nDigits = i + (bHex ? 3 : 2);
      // Leading zeros add nothing to the value: the length limit counts the digits after them.
      while (nDigits + 1 < nEnd && s[nDigits] == '0' && s[nDigits + 1] != ';') ++nDigits;
      int semi = -1;
      // The ";" must come after at most seven digits, which bounds what is copied into buf.
      for (int j = nDigits; j < nEnd && j - nDigits <= 7; ++j) {
        if (s[j] == ';') {
          semi = j;
          break;
        }
      }
      if (semi >= 0) {
        char buf[16];
        const int len = semi - nDigits;
        std::memcpy(buf, s + nDigits, (size_t)len);
        buf[len] = '\0';
        const long value = std::strtol(buf, nullptr, bHex ? 16 : 10);
        // Digits that cannot be read also give 0, so they fall through to the literal "&".
        if (value != 0 && AppendUtf8(out, value)) {
          i = semi + 1;
          continue;
        }
      }
      out += '&';
      ++i;
      continue;
    }
    static const struct {
      const char* name;
      char ch;
    } kEntities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
    BOOL bDone = FALSE;
    // The names include the ";", so "&lt" without it is not decoded.
    for (const auto& e : kEntities) {
      const int len = (int)std::strlen(e.name);
      if (i + 1 + len <= nEnd && std::memcmp(s + i + 1, e.name, (size_t)len) == 0) {
        out += e.ch;
        i += 1 + len;
        bDone = TRUE;
        break;
      }
    }
    if (!bDone) {
      // Only the "&" is consumed; the rest of an unknown name such as &nbsp; follows as ordinary
      // text.
      out += '&';
      ++i;
    }
  }
  return CString(std::move(out));
}

// ---------------------------------------------------------------------------------------------
// Editing

CString CXmlDocument::EscapeText(const char* pszText, BOOL bAttribute) {
  // Each "&" is escaped, even one that already begins an entity: the text &lt; is stored as
  // &amp;lt; and reads back unchanged. Quotes need escaping only inside attribute values.
  std::string out;
  if (!pszText) return CString();
  const size_t len = std::strlen(pszText);
  out.reserve(len + len / 10 + 7);
  for (const char* p = pszText; *p; ++p) {
    switch (*p) {
      case '<': out += "&lt;"; break;
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '\'':
        if (bAttribute) out += "&apos;";
        else out += *p;
        break;
      case '"':
        if (bAttribute) out += "&quot;";
        else out += *p;
        break;
      default: out += *p;
    }
  }
  return CString(std::move(out));
}

BOOL CXmlDocument::MakeCDataNode(int nNodeType, const char* pszText, CString& strOut) {
  if (nNodeType != MNT_CDATA_SECTION) return TRUE;
  if (!pszText) pszText = "";
  // This sequence would end the section early. SetElementText falls back to escaped text when
  // FALSE comes back.
  if (std::strstr(pszText, "]]>")) return FALSE;
  strOut = CString("<![CDATA[") + pszText + "]]>";
  return TRUE;
}

// Changes the string only; the caller has to correct the offsets. Pointers taken earlier from
// m_strDoc are stale afterwards.
void CXmlDocument::ReplaceText(int nOffset, int nLength, const CString& strNew) {
  const int n = m_strDoc.GetLength();
  if (nOffset < 0) nOffset = 0;
  if (nOffset > n) nOffset = n;
  if (nLength < 0) nLength = 0;
  if (nLength > n - nOffset) nLength = n - nOffset;
  std::string s = m_strDoc.str();
  s.replace((size_t)nOffset, (size_t)nLength, strNew.str());
  m_strDoc = CString(std::move(s));
}

// Moves offsets by nDelta after a change of text inside or right at iPos. The record of iPos
// itself is left to the caller; bAfterOnly also leaves out its children, for changes that lie
// behind them or when there are none.
void CXmlDocument::AdjustPositions(int iPos, int nDelta, BOOL bAfterOnly) {
  if (!nDelta || !iPos) return;
  // Moves all offsets of an element and everything inside it.
  auto shiftSubtree = [&](int iTop) {
    int i = iTop;
    // Walks the subtree by its links instead of recursing: down to a first child, on to the next
    // sibling, or up until an ancestor has one.
    for (;;) {
      Rec(i).ShiftStart(nDelta);
      Rec(i).ShiftEnd(nDelta);
      if (Rec(i).iFirstChild) {
        i = Rec(i).iFirstChild;
        continue;
      }
      while (i != iTop && !Rec(i).iNextSibling) i = Rec(i).iParent;
      if (i == iTop) return;
      i = Rec(i).iNextSibling;
    }
  };
  if (!bAfterOnly) {
    for (int c = Rec(iPos).iFirstChild; c; c = Rec(c).iNextSibling) shiftSubtree(c);
  }
  // Then what follows: the next siblings of the element and of each ancestor, whose end moves.
  int i = iPos;
  while (i) {
    for (int s = Rec(i).iNextSibling; s; s = Rec(s).iNextSibling) shiftSubtree(s);
    i = Rec(i).iParent;
    // An ancestor starts before the change, so only its end moves. Record 0 is not shifted.
    if (i) Rec(i).ShiftEnd(nDelta);
  }
}

// The root gives 0 and index 0 gives -1, which matches the nDepth that ParseElement counts.
int CXmlDocument::Depth(int iPos) const {
  int nDepth = -1;
  for (int i = iPos; i; i = GetElementRecord(i).iParent) ++nDepth;
  return nDepth;
}

int CXmlDocument::LastChild(int iParent) const {
  int i = GetElementRecord(iParent).iFirstChild;
  while (i && GetElementRecord(i).iNextSibling) i = GetElementRecord(i).iNextSibling;
  return i;
}

int CXmlDocument::PreviousSibling(int iPos) const {
  // The links run forward only, so the search starts at the parent's first child; 0 means that
  // iPos is the first.
  int i = GetElementRecord(GetElementRecord(iPos).iParent).iFirstChild;
  int iPrev = 0;
  while (i && i != iPos) {
    iPrev = i;
    i = GetElementRecord(i).iNextSibling;
  }
  return iPrev;
}

// Turns a parent and a neighbour into a text offset and a link position. On return iRelative is
// the element to link behind, or 0 for the front.
void CXmlDocument::LocateInsertion(int iParent, int& iRelative, int& nOffset, int nLength, int nFlags) {
  const BOOL bBefore = (nFlags & INSERT_BEFORE) != 0;
  const BOOL bEmptyParent = iParent && Rec(iParent).IsEmptyElement();
  int off;
  if (nLength > 0) off = bBefore ? nOffset : nOffset + nLength;
  else if (iRelative) off = bBefore ? Rec(iRelative).nStartTagBegin : Rec(iRelative).nEndTagEnd + 1;
  else if (!iParent) off = bBefore ? 0 : m_strDoc.GetLength();
  else if (bEmptyParent) off = Rec(iParent).nStartTagEnd;
  else off = bBefore ? Rec(iParent).nStartTagEnd + 1 : Rec(iParent).nEndTagBegin;

  if (!(nFlags & KEEP_BLANKS) && !bEmptyParent) {
    const char* s = m_strDoc.GetString();
    const int n = m_strDoc.GetLength();
    int pos = off;
    // Steps over blanks when a tag or the end follows, so the new text starts where the next tag
    // stood. Blanks before text stay behind the insertion.
    if (!SkipBlanks(s, n, pos) || s[pos] == '<') off = pos;
  }

  if (iRelative) iRelative = bBefore ? PreviousSibling(iRelative) : iRelative;
  else iRelative = bBefore ? 0 : (iParent || Rec(0).iFirstChild ? LastChild(iParent) : 0);
  nOffset = off;
}

// The place of a new element, from the cursor, and the text that puts the element's text there:
// a parent written as empty is opened around it, an empty content gets a line break before it.
BOOL CXmlDocument::PrepareInsertion(const CString& strElem, BOOL bInsert, BOOL bChild, CXmlInsertion& ins) {
  ins = CXmlInsertion{};
  if (bChild) {
    if (!m_iPos || m_nNodeType != 1) return FALSE;
    ins.iParent = m_iPos;
    // A child goes next to the child position; other elements go next to the current one.
    ins.iRelative = m_iPosChild;
  } else {
    ins.iParent = m_iPosParent;
    ins.iRelative = m_iPos;
  }
  // An edit never nests deeper than a parse of the changed text would read.
  if (ins.iParent && Depth(ins.iParent) + 1 >= MAX_NESTING_DEPTH) return FALSE;
  int nOffset = 0;
  LocateInsertion(ins.iParent, ins.iRelative, nOffset, 0, bInsert ? INSERT_BEFORE : 0);

  const int iParent = ins.iParent;
  ins.nReplaceAt = ins.nElemAt = nOffset;
  ins.nElemLength = strElem.GetLength();
  if (iParent && OpensAsEmpty(m_strDoc.GetString(), Rec(iParent))) return FALSE;
  ins.bOpenParent = iParent && Rec(iParent).IsEmptyElement();
  // Replaces the "/" and reuses the old ">" to close the new end tag. Adding <b/> and a line break
  // to <a/> at 0 puts the ">" at 2, the line break at 3 and 4 and the new element at 5.
  if (ins.bOpenParent) {
    ins.strParentName = GetTagName(iParent);
    ins.nReplaceAt = Rec(iParent).nEndTagBegin;
    ins.nReplaceLength = 1;
    ins.strText = ">\r\n" + strElem + "</" + ins.strParentName;
    ins.nElemAt = ins.nReplaceAt + 3;
  } else if (iParent && Rec(iParent).nStartTagEnd + 1 == Rec(iParent).nEndTagBegin) {
    ins.strText = "\r\n" + strElem;
    ins.nElemAt = nOffset + 2;
  } else {
    ins.strText = strElem;
  }
  return TRUE;
}

// Links the new element in at its place and moves everything behind it by the inserted text.
void CXmlDocument::LinkInsertion(int iNew, const CXmlInsertion& ins) {
  // The links must be in place before AdjustPositions runs, since it follows them from the new
  // element to what lies behind it.
  Rec(iNew).iParent = ins.iParent;
  if (ins.iRelative) {
    Rec(iNew).iNextSibling = Rec(ins.iRelative).iNextSibling;
    Rec(ins.iRelative).iNextSibling = iNew;
  } else {
    Rec(iNew).iNextSibling = Rec(ins.iParent).iFirstChild;
    Rec(ins.iParent).iFirstChild = iNew;
  }
  AdjustPositions(iNew, ins.strText.GetLength() - ins.nReplaceLength, TRUE);
}

// After an insertion: a parent that had no content gets its new start-tag end and end tag, and
// the cursor moves to the new element.
void CXmlDocument::FinishInsert(int iNew, const CXmlInsertion& ins, BOOL bChild) {
  if (ins.bOpenParent) {
    CXmlElementRecord& p = Rec(ins.iParent);
    // These replace what AdjustPositions left in the parent. With <b/> and its line break, 6
    // characters, in a former <a/>, the end tag begins at 2 + 3 + 6 = 11 and ends at 14.
    p.nStartTagEnd = ins.nReplaceAt;
    p.nEndTagBegin = ins.nReplaceAt + 3 + ins.nElemLength;
    p.nEndTagEnd = p.nEndTagBegin + ins.strParentName.GetLength() + 2;
  }
  if (bChild) {
    m_iPosChild = iNew;
  } else {
    m_iPos = iNew;
    m_iPosChild = 0;
    m_nNodeType = 1;
  }
}

BOOL CXmlDocument::AddElement(const char* pszName, const char* pszValue, BOOL bInsert, BOOL bChild) {
  if (!IsPlainName(pszName)) return FALSE;
  const CString strName(pszName);
  const int L = strName.GetLength();
  CString strElem;
  // Stays -1 for an element without a value, which is written in the empty form.
  int nValueLength = -1;
  if (pszValue && *pszValue) {
    const CString strValue = EscapeText(pszValue);
    nValueLength = strValue.GetLength();
    strElem = "<" + strName + ">" + strValue + "</" + strName + ">\r\n";
  } else {
    strElem = "<" + strName + "/>\r\n";
  }

  CXmlInsertion ins;
  // Can refuse, so it comes before any change to text or records.
  if (!PrepareInsertion(strElem, bInsert, bChild, ins)) return FALSE;
  // A document has one root.
  if (!ins.iParent && Rec(0).iFirstChild) return FALSE;

  const int iNew = AllocateElement();
  ReplaceText(ins.nReplaceAt, ins.nReplaceLength, ins.strText);
  Rec(iNew).Clear();
  LinkInsertion(iNew, ins);

  CXmlElementRecord& e = Rec(iNew);
  e.nStartTagBegin = ins.nElemAt;
  if (nValueLength >= 0) {
    // With name "b" and value "hi" at offset 5, the start tag ends at 7, the end tag begins at 10
    // and ends at 13. The line break behind it belongs to no element.
    e.nStartTagEnd = ins.nElemAt + L + 1;
    e.nEndTagBegin = e.nStartTagEnd + 1 + nValueLength;
    e.nEndTagEnd = e.nEndTagBegin + L + 2;
  } else {
    e.nStartTagEnd = ins.nElemAt + L + 2;
    e.nEndTagBegin = e.nStartTagEnd - 1;
    e.nEndTagEnd = e.nStartTagEnd;
  }
  FinishInsert(iNew, ins, bChild);
  return TRUE;
}

BOOL CXmlDocument::AddSubDocument(const char* pszSubDoc, BOOL bInsert, BOOL bChild) {
  if (!pszSubDoc) return FALSE;
  // The sub-document from its first element on.
  const int nSubLength = (int)std::strlen(pszSubDoc);
  int nFirst = 0;
  for (;;) {
    int pos = nFirst;
    const int kind = ClassifyNode(pszSubDoc, nSubLength, pos);
    if (kind == MNT_ELEMENT) break;
    // Declarations, comments, blanks and text before the first element are skipped; an end tag or
    // an unfinished node there refuses the whole text.
    if (kind == MNT_NONE || pos <= nFirst) return FALSE;
    nFirst = pos;
  }
  const CString strSub(pszSubDoc + nFirst, nSubLength - nFirst);

  CXmlInsertion ins;
  // Needs a parent, so this cannot supply the root.
  if (!PrepareInsertion(strSub, bInsert, bChild, ins) || !ins.iParent) return FALSE;

  // The new text can only be parsed once it is in the document, so everything changed until then
  // is kept for undoing.
  const CString strOldDoc = m_strDoc;
  const CString strOldError = m_strError;
  const int iOldFree = m_iPosFree;
  ReplaceText(ins.nReplaceAt, ins.nReplaceLength, ins.strText);

  // Parse the new element in place; the parent's scan field is borrowed for it.
  const int iParent = ins.iParent;
  const int nParentScan = Rec(iParent).nEndTagBegin;
  Rec(iParent).nEndTagBegin = ins.nElemAt;
  const int iNew = ParseElement(iParent, Depth(iParent) + 1);
  // Put back on success and on failure alike: it is the parent's real end tag offset, which
  // LinkInsertion then shifts.
  Rec(iParent).nEndTagBegin = nParentScan;
  // The element must end inside what was inserted, never swallow the document behind it.
  if (iNew <= 0 || Rec(iNew).nStartTagBegin != ins.nElemAt || Rec(iNew).nEndTagEnd >= ins.nElemAt + strSub.GetLength()) {
    m_strDoc = strOldDoc;
    m_strError = strOldError;
    // Gives back the records the failed parse took. No link leads to them yet, as LinkInsertion
    // has not run.
    m_iPosFree = iOldFree;
    return FALSE;
  }
  LinkInsertion(iNew, ins);
  FinishInsert(iNew, ins, bChild);
  return TRUE;
}

CString CXmlDocument::GetSubDocument(int iPos) const {
  if (!IsValidPos(iPos)) return CString();
  const char* s = m_strDoc.GetString();
  const int n = m_strDoc.GetLength();
  const CXmlElementRecord& rec = GetElementRecord(iPos);
  int nEnd = rec.nEndTagEnd + 1;
  int pos = nEnd;
  // Takes the blanks behind the element when a tag or the end follows, the same stretch that
  // RemoveElementText cuts out.
  if (!SkipBlanks(s, n, pos) || s[pos] == '<') nEnd = pos;
  if (nEnd > n) nEnd = n;
  return CString(s + rec.nStartTagBegin, nEnd - rec.nStartTagBegin);
}

// Takes the element out of its parent's chain. Its record keeps its slot, unused, until a new
// parse.
void CXmlDocument::UnlinkElement(int iPos) {
  const int iParent = Rec(iPos).iParent;
  const int iPrev = PreviousSibling(iPos);
  if (iPrev) Rec(iPrev).iNextSibling = Rec(iPos).iNextSibling;
  else Rec(iParent).iFirstChild = Rec(iPos).iNextSibling;
}

// Removes an element's text (with the blanks after it) and moves what follows; returns the
// element's previous sibling.
int CXmlDocument::RemoveElementText(int iPos) {
  const char* s = m_strDoc.GetString();
  const int n = m_strDoc.GetLength();
  const int nStart = Rec(iPos).nStartTagBegin;
  int nEnd = Rec(iPos).nEndTagEnd + 1;
  int pos = nEnd;
  if (!SkipBlanks(s, n, pos) || s[pos] == '<') nEnd = pos;
  const int iPrev = PreviousSibling(iPos);
  // Must run while the element is still linked, because its siblings and parent are reached from
  // it. Removing <b/> and a line break at 5 shifts what follows by -6.
  AdjustPositions(iPos, -(nEnd - nStart), TRUE);
  UnlinkElement(iPos);
  ReplaceText(nStart, nEnd - nStart, CString());
  return iPrev;
}

BOOL CXmlDocument::RemoveElement() {
  if (!IsValidPos(m_iPos) || m_nNodeType != 1) return FALSE;
  // The previous sibling becomes current, so the next FindElement continues with the element that
  // followed the removed one; without one it starts at the first child.
  m_iPos = RemoveElementText(m_iPos);
  m_iPosChild = 0;
  m_nNodeType = m_iPos ? 1 : 0;
  return TRUE;
}

BOOL CXmlDocument::RemoveChildElement() {
  if (!IsValidPos(m_iPosChild)) return FALSE;
  m_iPosChild = RemoveElementText(m_iPosChild);
  return TRUE;
}

BOOL CXmlDocument::SetAttribute(int iPos, const char* pszName, const char* pszValue) {
  if (!IsValidPos(iPos) || m_nNodeType != 1 || !IsPlainName(pszName)) return FALSE;
  // A null value is written as an empty one. Both kinds of quote are escaped, so the value fits
  // inside whichever quotes the attribute already has.
  const CString strValue = EscapeText(pszValue ? pszValue : "", TRUE);
  CXmlToken token(m_strDoc.GetString(), m_strDoc.GetLength(), Rec(iPos).nStartTagBegin + 1);
  int nAt, nLength;
  CString strInsert;
  if (FindAttribute(token, pszName)) {
    // A value that runs past the start tag's ">" cannot be replaced without tearing the tag.
    if (token.m_nEnd >= Rec(iPos).nStartTagEnd) return FALSE;
    // Replaces only the characters between the quotes.
    nAt = token.m_nStart;
    nLength = token.Length();
    strInsert = strValue;
  } else {
    // A new attribute goes right before the "/" or ">". Adding x="1" to <a/> inserts 6 characters
    // at 2 and moves the ">" from 3 to 9.
    nAt = Rec(iPos).IsEmptyElement() ? Rec(iPos).nEndTagBegin : Rec(iPos).nStartTagEnd;
    nLength = 0;
    strInsert = CString(" ") + pszName + "=\"" + strValue + "\"";
  }
  ReplaceText(nAt, nLength, strInsert);
  const int nDelta = strInsert.GetLength() - nLength;
  // The children lie behind the start tag, so they move too.
  AdjustPositions(iPos, nDelta, FALSE);
  Rec(iPos).nStartTagEnd += nDelta;
  Rec(iPos).ShiftEnd(nDelta);
  return TRUE;
}

BOOL CXmlDocument::SetAttribute(int iPos, const char* pszName, int nValue) {
  CString strValue;
  strValue.Format("%d", nValue);
  return SetAttribute(iPos, pszName, strValue);
}

BOOL CXmlDocument::SetElementText(int iPos, const char* pszText, BOOL bCData) {
  // An element with children is refused, since replacing its content would leave their records
  // pointing at lost text.
  if (!IsValidPos(iPos) || Rec(iPos).iFirstChild) return FALSE;
  if (!pszText) pszText = "";
  CString strContent;
  if (!bCData || !MakeCDataNode(MNT_CDATA_SECTION, pszText, strContent)) strContent = EscapeText(pszText);

  CString strInsert;
  int nAt, nLength;
  const BOOL bWasEmpty = Rec(iPos).IsEmptyElement();
  if (OpensAsEmpty(m_strDoc.GetString(), Rec(iPos))) return FALSE;
  const CString strName = GetTagName(iPos);
  // Here too the "/" gives way and the old ">" closes the new end tag: <a/> with "x" becomes
  // <a>x</a>, with the end tag from 4 to 7.
  if (bWasEmpty) {
    nAt = Rec(iPos).nEndTagBegin;
    nLength = 1;
    strInsert = ">" + strContent + "</" + strName;
  } else {
    nAt = Rec(iPos).nStartTagEnd + 1;
    nLength = Rec(iPos).nEndTagBegin - nAt;
    strInsert = strContent;
  }
  ReplaceText(nAt, nLength, strInsert);
  const int nDelta = strInsert.GetLength() - nLength;
  AdjustPositions(iPos, nDelta, TRUE);
  CXmlElementRecord& rec = Rec(iPos);
  if (bWasEmpty) {
    rec.nStartTagEnd = nAt;
    rec.nEndTagBegin = nAt + 1 + strContent.GetLength();
    rec.nEndTagEnd = rec.nEndTagBegin + strName.GetLength() + 2;
  } else {
    // The start tag is unchanged, so only the end moves.
    rec.ShiftEnd(nDelta);
  }
  return TRUE;
}

void CXmlDocument::CopyFrom(const CXmlDocument& other) {
  if (&other == this) return;
  m_iPosParent = other.m_iPosParent;
  m_iPos = other.m_iPos;
  m_iPosChild = other.m_iPosChild;
  m_nNodeType = other.m_nNodeType;
  m_strDoc = other.m_strDoc;
  const int nRecords = other.m_iPosFree;
  while (m_aPos.m_nCapacity < nRecords) GrowElementArray(nRecords);
  // Copies whole segments, but of the last one only the records in use.
  for (int seg = 0; seg < CXmlElementArray::SegmentCount(nRecords); ++seg) {
    const int nFirst = seg * CXmlElementArray::SEGMENT_SIZE;
    const int nCount = std::min(nRecords - nFirst, (int)CXmlElementArray::SEGMENT_SIZE);
    std::memcpy(m_aPos.m_pSegments[seg], other.m_aPos.m_pSegments[seg], sizeof(CXmlElementRecord) * (size_t)nCount);
  }
  m_iPosFree = nRecords;
}

BOOL CXmlDocument::SaveToFile(const char* pszPath) {
  if (!pszPath) return FALSE;
  FILE* f = AfxOpenStdioStream(AfxNativePath(pszPath), "wb");
  if (!f) {
    m_strError = std::strerror(errno);
    return FALSE;
  }
  const int n = m_strDoc.GetLength();
  // Opening with "wb" has already emptied the file, so an empty document leaves an empty file.
  if (n == 0) return std::fclose(f) == 0;
  const BOOL bWritten = std::fwrite(m_strDoc.GetString(), 1, (size_t)n, f) == (size_t)n;
  // Kept because fclose can overwrite errno.
  const int nWriteErrno = errno;
  // A write that only fails when the buffer is flushed is a failure too.
  const BOOL bClosed = std::fclose(f) == 0;
  m_strError.Format("%d bytes", n);
  if (!bWritten || !bClosed) {
    m_strError += " ";
    m_strError += std::strerror(bWritten ? errno : nWriteErrno);
  }
  return bWritten && bClosed;
}
