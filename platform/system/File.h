// The class library's CFile over a POSIX file descriptor. Errors are thrown as CFileException
// (by pointer), except from Open, which reports them through its result.
#pragma once

#include "core/Exceptions.h"
#include "core/Object.h"
#include "core/Time.h"

struct CFileStatus {
  CTime m_ctime;
  CTime m_mtime;
  CTime m_atime;
  ULONGLONG m_size = 0;
  BYTE m_attribute = 0;
  BYTE m_padding = 0;
  CHAR m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum Attribute : BYTE { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

  CFile() = default;
  CFile(LPCSTR lpszFileName, UINT nOpenFlags);  // throws on failure
  ~CFile() override;

  // A file it creates is this user's alone (mode 0600).
  virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  // Writes the file's data through to the disk.
  virtual void Flush();
  virtual void Close();
  // Closes without throwing.
  virtual void Abort();
  virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG dwNewLen);
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const { return m_strFileName; }

  BOOL GetStatus(CFileStatus& rStatus) const;
  // Status of a file by name; FALSE when it cannot be examined.
  static BOOL PASCAL GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus);
  // Sets the attributes (read-only only has an effect) and, when not 0, the modification and
  // access times; throws CFileException on failure.
  static void PASCAL SetStatus(LPCSTR lpszFileName, const CFileStatus& status);
  static void PASCAL Remove(LPCSTR lpszFileName);
  static void PASCAL Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);

  int m_hFile = -1;
  static const int hFileNull = -1;

 protected:
  CString m_strFileName;
};
