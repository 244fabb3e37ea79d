// The class library's CFileFind: FindFile starts a listing, and each FindNextFile moves to the
// next entry and tells whether one more follows, so a loop handles the last entry too.
#pragma once

#include "core/Object.h"
#include "core/Time.h"
#include "system/Files.h"

class CFileFind : public CObject {
 public:
  CFileFind() = default;
  ~CFileFind() override { Close(); }

  // NULL means "*.*" in the current folder.
  virtual BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
  virtual BOOL FindNextFile();
  void Close();

  ULONGLONG GetLength() const;
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;
  virtual CString GetFileTitle() const;
  virtual CString GetRoot() const { return m_strRoot; }
  virtual BOOL GetLastWriteTime(CTime& refTime) const;

  BOOL IsDots() const;
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  // A symbolic link (to a file or a folder).
  BOOL IsReparsePoint() const { return MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT); }
  virtual BOOL MatchesMask(DWORD dwMask) const;

 private:
  HANDLE m_hContext = nullptr;
  WIN32_FIND_DATAA m_found = {};  // the current entry
  WIN32_FIND_DATAA m_next = {};   // the one FindNextFile moves to
  BOOL m_hasCurrent = FALSE;
  BOOL m_hasNext = FALSE;
  CString m_strRoot;  // the folder searched, ending with "/"
};
