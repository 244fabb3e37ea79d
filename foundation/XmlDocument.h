// CXmlDocument: the program's XML reader and editor. A document is one text parsed once into a
// flat array of element records that point back into the text by offset; a three-level cursor
// (parent, current, child) walks it. Names and values are cut out only when asked for.
#pragma once

#include <string>
#include <unordered_map>

#include "core/Afx.h"

// One element: offsets into the document text and the links of the tree.
struct CXmlElementRecord {
  int32_t nStartTagBegin;  // the "<" of the start tag
  int32_t nStartTagEnd;    // the ">" of the start tag
  int32_t nEndTagBegin;    // the "<" of the end tag, the "/" of an empty element; scan position while parsing
  int32_t nEndTagEnd;      // the ">" of the end tag; start-tag end for an empty element
  int32_t nReserved;
  int32_t iParent;
  int32_t iFirstChild;
  int32_t iNextSibling;

  BOOL IsEmptyElement() const { return nStartTagEnd == nEndTagBegin + 1; }
  void Clear() { *this = CXmlElementRecord{}; }
  void ShiftStart(int nDelta) {
    nStartTagBegin += nDelta;
    nStartTagEnd += nDelta;
  }
  void ShiftEnd(int nDelta) {
    nEndTagBegin += nDelta;
    nEndTagEnd += nDelta;
  }
};

// Element records in segments of 65,536, so that growth copies only the last segment.
class CXmlElementArray {
 public:
  enum { SEGMENT_BITS = 16, SEGMENT_SIZE = 1 << SEGMENT_BITS, SEGMENT_MASK = SEGMENT_SIZE - 1 };

  CXmlElementArray() = default;
  ~CXmlElementArray() { FreeSegments(); }
  CXmlElementArray(const CXmlElementArray&) = delete;
  CXmlElementArray& operator=(const CXmlElementArray&) = delete;

  static int SegmentCount(int nRecords) { return nRecords > 0 ? ((nRecords - 1) >> SEGMENT_BITS) + 1 : 0; }
  void FreeSegments();
  void ResetSegments() {
    m_pSegments = nullptr;
    m_nCapacity = 0;
    m_nSegmentRoom = 0;
  }

  CXmlElementRecord** m_pSegments = nullptr;  // the segment table
  int m_nCapacity = 0;                        // records available
  int m_nSegmentRoom = 0;                     // pointers the segment table has room for
};

// The tokenizer's cursor over the document text.
class CXmlToken {
 public:
  CXmlToken(const char* pText, int nLength, int nNext) : m_nNext(nNext), m_pText(pText), m_nLength(nLength) {}

  // Reads the next token; FALSE at the end of the text.
  BOOL Next();
  // TRUE when the token is the name (case-insensitive), the name going on at most with one
  // of " =/[". nNameLength -1 takes the name up to its NUL.
  BOOL Match(const char* pszName, int nNameLength = -1) const;
  char First() const { return (m_nStart >= 0 && m_nStart < m_nLength) ? m_pText[m_nStart] : '\0'; }
  int Length() const { return m_nEnd >= m_nStart ? m_nEnd - m_nStart + 1 : 0; }

  int m_nStart = 0;
  int m_nEnd = -1;  // inclusive
  int m_nNext = 0;
  const char* m_pText;
  int m_nLength;
  BOOL m_bQuoted = FALSE;
};

struct CXmlSavedPosition {
  int iParent = 0;
  int iCurrent = 0;
  int iChild = 0;
};

// Where a new element goes and the text that puts it there.
struct CXmlInsertion {
  int iParent = 0;
  int iRelative = 0;       // the sibling it follows, 0 for the first place under the parent
  int nReplaceAt = 0;      // where the text goes, replacing nReplaceLength bytes
  int nReplaceLength = 0;
  int nElemAt = 0;         // where the element's own text starts
  int nElemLength = 0;
  BOOL bOpenParent = FALSE;  // the parent was written as empty
  CString strText;
  CString strParentName;
};

class CXmlDocument {
 public:
  // Node kinds of ParseNode.
  enum {
    MNT_NONE = 0,
    MNT_ELEMENT = 1,
    MNT_TEXT = 2,
    MNT_WHITESPACE = 4,
    MNT_CDATA_SECTION = 8,
    MNT_PROCESSING_INSTRUCTION = 16,
    MNT_COMMENT = 32,
    MNT_DOCUMENT_TYPE = 64,
  };
  // Deepest element nesting the parser accepts: deeper documents fail instead of exhausting the stack.
  enum { MAX_NESTING_DEPTH = 1000 };

  CXmlDocument();
  virtual ~CXmlDocument();
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument&) = delete;

  // Reading.
  BOOL ParseText(const char* pszText);
  BOOL LoadFromFile(const char* pszPath);
  BOOL IsWellFormed() const;
  const CString& GetError() const { return m_strError; }
  const CString& GetDocument() const { return m_strDoc; }

  void ResetPos() {
    m_iPosParent = m_iPos = m_iPosChild = 0;
    m_nNodeType = 0;
  }
  void ResetMainPos() {
    m_iPos = m_iPosChild = 0;
    m_nNodeType = 0;
  }
  void ResetChildPos() {
    m_iPosChild = 0;
    m_nNodeType = m_iPos ? 1 : 0;
  }
  void SetPos(int iParent, int iCurrent, int iChild) {
    m_iPosParent = IsValidPos(iParent) ? iParent : 0;
    m_iPos = IsValidPos(iCurrent) ? iCurrent : 0;
    m_iPosChild = IsValidPos(iChild) ? iChild : 0;
    m_nNodeType = m_iPos ? 1 : 0;
  }
  void GetPos(int& iParent, int& iCurrent, int& iChild) const {
    iParent = m_iPosParent;
    iCurrent = m_iPos;
    iChild = m_iPosChild;
  }

  BOOL FindElement(const char* pszName = nullptr);
  BOOL FindChildElement(const char* pszName = nullptr);
  BOOL EnterElement();
  BOOL LeaveElement();

  CString GetAttribute(int iPos, const char* pszName) const;
  CString GetElementText(int iPos) const;
  CString GetTagName(int iPos) const;
  CString GetCurrentAttribute(const char* pszName) const { return GetAttribute(m_iPos, pszName); }
  CString GetCurrentText() const { return GetElementText(m_iPos); }
  CString GetCurrentTagName() const { return GetTagName(m_iPos); }
  CString GetAttributeName(int n) const;

  BOOL SavePosition(const char* pszName);
  BOOL RestorePosition(const char* pszName);

  // Editing and saving.
  static CString EscapeText(const char* pszText, BOOL bAttribute = FALSE);
  static BOOL MakeCDataNode(int nNodeType, const char* pszText, CString& strOut);
  BOOL AddElement(const char* pszName, const char* pszValue = nullptr, BOOL bInsert = FALSE, BOOL bChild = FALSE);
  BOOL AddSubDocument(const char* pszSubDoc, BOOL bInsert = FALSE, BOOL bChild = FALSE);
  CString GetSubDocument(int iPos) const;
  BOOL RemoveElement();
  BOOL RemoveChildElement();
  BOOL SetAttribute(int iPos, const char* pszName, const char* pszValue);
  BOOL SetAttribute(int iPos, const char* pszName, int nValue);
  BOOL SetElementText(int iPos, const char* pszText, BOOL bCData = FALSE);
  void CopyFrom(const CXmlDocument& other);
  BOOL SaveToFile(const char* pszPath);

  // Element records, for callers that inspect the parse (tests, the fuzz target).
  int GetElementCount() const { return m_iPosFree; }
  const CXmlElementRecord& GetElementRecord(int i) const {
    return m_aPos.m_pSegments[i >> CXmlElementArray::SEGMENT_BITS][i & CXmlElementArray::SEGMENT_MASK];
  }

 protected:
  enum { INSERT_BEFORE = 1, KEEP_BLANKS = 2 };

  CXmlElementRecord& Rec(int i) {
    return m_aPos.m_pSegments[i >> CXmlElementArray::SEGMENT_BITS][i & CXmlElementArray::SEGMENT_MASK];
  }
  BOOL IsValidPos(int i) const { return i > 0 && i < m_iPosFree; }

  BOOL ParseDocument();
  int ParseElement(int iParent, int nDepth);
  int CheckEndTag(int iPos, int nNameStart, int nNameLength);
  int ParseNode(int& nPos) const;
  int SetParseError(const char* pszFormat, const char* pszName = nullptr);
  int FindSiblingByName(int iParent, int iCurrent, const char* pszName) const;
  BOOL FindAttribute(CXmlToken& token, const char* pszName, int nSkip = 0) const;
  CString GetToken(const CXmlToken& token) const;
  CString UnescapeText(int nFirst, int nLast) const;
  int AllocateElement();
  void ReleaseElement() { --m_iPosFree; }
  BOOL GrowElementArray(int nRequested);

  void ReplaceText(int nOffset, int nLength, const CString& strNew);
  void AdjustPositions(int iPos, int nDelta, BOOL bAfterOnly);
  BOOL PrepareInsertion(const CString& strElem, BOOL bInsert, BOOL bChild, CXmlInsertion& ins);
  void LinkInsertion(int iNew, const CXmlInsertion& ins);
  void FinishInsert(int iNew, const CXmlInsertion& ins, BOOL bChild);
  void LocateInsertion(int iParent, int& iRelative, int& nOffset, int nLength, int nFlags);
  int Depth(int iPos) const;  // the root's is 0
  int LastChild(int iParent) const;
  int PreviousSibling(int iPos) const;
  void UnlinkElement(int iPos);
  int RemoveElementText(int iPos);

  CString m_strDoc;
  CString m_strError;
  int m_iPosParent = 0;
  int m_iPos = 0;
  int m_iPosChild = 0;
  int m_iPosFree = 0;
  int m_nNodeType = 0;
  std::unordered_map<std::string, CXmlSavedPosition> m_mapSavedPos;
  CXmlElementArray m_aPos;
};
