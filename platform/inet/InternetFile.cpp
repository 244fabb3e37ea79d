/*
 * Reads an answer through a transfer it owns. Once Close has released that transfer, reads report
 * the end of the body instead of failing.
 */
#include "inet/InternetFile.h"

#include "inet/CurlTransfer.h"
#include "inet/InternetException.h"

IMPLEMENT_DYNAMIC(CInternetFile, CObject)

CInternetFile::CInternetFile(std::unique_ptr<CCurlTransfer> transfer, LPCSTR pstrURL, DWORD_PTR dwContext)
    : m_pTransfer(std::move(transfer)), m_strURL(pstrURL), m_dwContext(dwContext) {}

CInternetFile::~CInternetFile() { Close(); }

void CInternetFile::Close() { m_pTransfer.reset(); }

int CInternetFile::ReadByte() { return m_pTransfer ? m_pTransfer->ReadByte() : -1; }

UINT CInternetFile::Read(void* lpBuf, UINT nCount) {
  if (!m_pTransfer || !lpBuf) return 0;
  return (UINT)m_pTransfer->Read(lpBuf, nCount);
}

ULONGLONG CInternetFile::GetLength() const { return m_pTransfer ? m_pTransfer->Buffered() : 0; }

int CInternetFile::ReadByteOfLine(BOOL bLineStarted) {
  if (!bLineStarted) return ReadByte();
  try {
    return ReadByte();
  } catch (CInternetException* e) {
    // The transfer stays failed, so the next read throws again.
    e->Delete();
    return -1;
  }
}

BOOL CInternetFile::ReadString(CString& rString) {
  rString.Empty();
  std::string line;
  int c = ReadByte();
  if (c < 0) return FALSE;
  // The text "ab\r\n\r\ncd" gives "ab", an empty line and "cd"; a last line without a line feed is
  // still a line.
  for (; c >= 0; c = ReadByteOfLine(TRUE)) {
    if (c == '\n') break;
    if (c == '\r' || c == 0) continue;
    line += (char)c;
  }
  rString = CString(std::move(line));
  return TRUE;
}

LPSTR CInternetFile::ReadString(LPSTR pstr, UINT nMax) {
  if (!pstr || nMax == 0) return nullptr;
  UINT n = 0;
  // Keeps room for the closing NUL: with nMax 4 the line "abcd" comes as "abc", and the next call
  // goes on with "d".
  while (n + 1 < nMax) {
    const int c = ReadByteOfLine(n > 0);
    if (c < 0) break;
    pstr[n++] = (char)c;
    if (c == '\n') break;
  }
  pstr[n] = '\0';
  return n ? pstr : nullptr;
}
