/*
 * Lists a folder while staying one entry ahead: FindFile fetches the first match into m_next, and
 * each FindNextFile moves that to m_found and fetches another. The getters read m_found, so they
 * have nothing to give until FindNextFile has been called once.
 */
#include "system/FileFind.h"

#include <cstring>

#include "system/Paths.h"

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD) {
  Close();
  CString pattern = AfxNativePath(pstrName ? pstrName : "*.*");
  m_hContext = FindFirstFileA(pattern, &m_next);
  if (m_hContext == INVALID_HANDLE_VALUE) {
    // Null is the one mark for "no search", which Close and FindNextFile test.
    m_hContext = nullptr;
    return FALSE;
  }
  int slash = pattern.ReverseFind('/');
  m_strRoot = slash < 0 ? CString() : pattern.Left(slash + 1);
  m_hasNext = TRUE;
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (!m_hContext || !m_hasNext) return FALSE;
  m_found = m_next;
  m_hasCurrent = TRUE;
  m_hasNext = FindNextFileA(m_hContext, &m_next);
  // FALSE still comes with a valid current entry, the last one; a further call leaves it in place.
  return m_hasNext;
}

void CFileFind::Close() {
  if (m_hContext) FindClose(m_hContext);
  m_hContext = nullptr;
  m_hasCurrent = m_hasNext = FALSE;
}

ULONGLONG CFileFind::GetLength() const {
  return m_hasCurrent ? (((ULONGLONG)m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const { return m_hasCurrent ? CString(m_found.cFileName) : CString(); }

CString CFileFind::GetFilePath() const { return m_hasCurrent ? m_strRoot + m_found.cFileName : CString(); }

CString CFileFind::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // A leading dot starts no extension: ".profile" stays whole, while "a.tar.gz" gives "a.tar".
  return dot > 0 ? name.Left(dot) : name;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const {
  if (!m_hasCurrent) return FALSE;
  refTime = CTime(AfxFileTimeToTime(m_found.ftLastWriteTime));
  return TRUE;
}

BOOL CFileFind::IsDots() const {
  if (!m_hasCurrent || !IsDirectory()) return FALSE;
  return std::strcmp(m_found.cFileName, ".") == 0 || std::strcmp(m_found.cFileName, "..") == 0;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  return m_hasCurrent && (m_found.dwFileAttributes & dwMask) != 0;
}
