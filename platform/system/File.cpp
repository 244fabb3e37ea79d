/*
 * Wraps a POSIX descriptor for reading, writing and positioning, with static helpers that work on
 * a file by name. Names go through AfxNativePath before they reach the system. Open stores the
 * descriptor and the resolved path; the path outlives Close and serves error reports, GetFileName
 * and GetStatus.
 */
#include "system/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "system/DataRoot.h"
#include "system/Files.h"
#include "system/Paths.h"

namespace {

[[noreturn]] void Throw(int err, const CString& name) {
  AfxThrowFileException(CFileException::ErrnoToCause(err), err, name);
}

}  // namespace

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  if (m_hFile != hFileNull) ::close(m_hFile);
}

// Only the two lowest bits choose the access, and the share and text flags have no effect here.
// For example, modeCreate | modeWrite (0x1001) gives O_WRONLY | O_CREAT | O_TRUNC, and adding
// modeNoTruncate keeps the old content. A file still open is dropped first, so after a failure the
// object is closed.
BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (m_hFile != hFileNull) Abort();
  CString path = AfxNativePath(lpszFileName);
  int flags = O_CLOEXEC;
  switch (nOpenFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
  }
  if (nOpenFlags & modeCreate) flags |= O_CREAT | ((nOpenFlags & modeNoTruncate) ? 0 : O_TRUNC);
  int fd = path.IsEmpty() ? -1 : ::open(path, flags, AFX_PRIVATE_FILE_MODE);
  if (fd < 0) {
    // With an empty path open was never called, so errno would be left over from something else.
    int err = path.IsEmpty() ? ENOENT : errno;
    if (pError) {
      pError->m_cause = CFileException::ErrnoToCause(err);
      pError->m_lOsError = err;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_hFile = fd;
  // The resolved path is absolute, so it still names the file after a change of the current
  // folder.
  char* real = realpath(path, nullptr);
  m_strFileName = real ? CString(real) : path;
  std::free(real);
  return TRUE;
}

// One read may deliver less than asked, so it goes on until the buffer is full: 100 bytes may come
// as 60 and then 40. A result below nCount therefore means the end of the file.
UINT CFile::Read(void* lpBuf, UINT nCount) {
  UINT done = 0;
  while (done < nCount) {
    ssize_t n = ::read(m_hFile, static_cast<char*>(lpBuf) + done, nCount - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Throw(errno, m_strFileName);
    if (n == 0) break;
    done += (UINT)n;
  }
  return done;
}

// Returns only once all bytes are taken; when it throws, an earlier part may already be written.
void CFile::Write(const void* lpBuf, UINT nCount) {
  UINT done = 0;
  while (done < nCount) {
    ssize_t n = ::write(m_hFile, static_cast<const char*>(lpBuf) + done, nCount - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Throw(errno, m_strFileName);
    done += (UINT)n;
  }
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  // EINVAL means the descriptor, such as a pipe, does not support syncing, which is not treated as
  // an error.
  if (::fsync(m_hFile) != 0 && errno != EINVAL) Throw(errno, m_strFileName);
}

void CFile::Close() {
  if (m_hFile == hFileNull) return;
  int rc = ::close(m_hFile);
  int err = errno;
  // Cleared before any throw, so the destructor cannot close a descriptor number that may by then
  // belong to another file.
  m_hFile = hFileNull;
  if (rc != 0) Throw(err, m_strFileName);
}

void CFile::Abort() {
  if (m_hFile != hFileNull) ::close(m_hFile);
  m_hFile = hFileNull;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(m_hFile, (off_t)lOff, whence);
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  return (ULONGLONG)pos;
}

ULONGLONG CFile::GetPosition() const {
  off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
  if (pos < 0) Throw(errno, m_strFileName);
  return (ULONGLONG)pos;
}

ULONGLONG CFile::GetLength() const {
  struct stat st;
  if (::fstat(m_hFile, &st) != 0) Throw(errno, m_strFileName);
  return (ULONGLONG)st.st_size;
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  if (::ftruncate(m_hFile, (off_t)dwNewLen) != 0) Throw(errno, m_strFileName);
}

CString CFile::GetFileName() const {
  int slash = m_strFileName.ReverseFind('/');
  return m_strFileName.Mid(slash + 1);
}

// Looks the file up by its stored path, not by the descriptor, and so fails before the first
// successful Open.
BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  if (m_strFileName.IsEmpty()) return FALSE;
  return GetStatus(m_strFileName, rStatus);
}

BOOL PASCAL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
  CString path = AfxNativePath(lpszFileName);
  struct stat st;
  if (path.IsEmpty() || ::stat(path, &st) != 0) return FALSE;
  rStatus.m_ctime = CTime(st.st_ctime);
  rStatus.m_mtime = CTime(st.st_mtime);
  rStatus.m_atime = CTime(st.st_atime);
  rStatus.m_size = S_ISDIR(st.st_mode) ? 0 : (ULONGLONG)st.st_size;
  DWORD a = GetFileAttributesA(path);
  BYTE attr = 0;
  if (a != INVALID_FILE_ATTRIBUTES) {
    if (a & FILE_ATTRIBUTE_READONLY) attr |= readOnly;
    if (a & FILE_ATTRIBUTE_HIDDEN) attr |= hidden;
    if (a & FILE_ATTRIBUTE_DIRECTORY) attr |= directory;
  }
  rStatus.m_attribute = attr;
  char* real = realpath(path, nullptr);
  std::strncpy(rStatus.m_szFullName, real ? real : path.GetString(), MAX_PATH - 1);
  // strncpy writes no terminator when the path fills the space; a longer path is cut.
  rStatus.m_szFullName[MAX_PATH - 1] = 0;
  std::free(real);
  return TRUE;
}

void PASCAL CFile::SetStatus(LPCSTR lpszFileName, const CFileStatus& status) {
  CString path = AfxNativePath(lpszFileName);
  if (!SetFileAttributesA(path, (status.m_attribute & readOnly) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL))
    Throw(errno ? errno : EACCES, lpszFileName);
  // A modification time of 0 leaves both times alone. utimes sets the two together, so a missing
  // access time takes the modification time.
  if (status.m_mtime.GetTime() != 0) {
    time_t atime = status.m_atime.GetTime() ? status.m_atime.GetTime() : status.m_mtime.GetTime();
    struct timeval tv[2] = {{atime, 0}, {status.m_mtime.GetTime(), 0}};
    if (::utimes(path, tv) != 0) Throw(errno, lpszFileName);
  }
}

void PASCAL CFile::Remove(LPCSTR lpszFileName) {
  if (::unlink(AfxNativePath(lpszFileName)) != 0) Throw(errno, lpszFileName);
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  // An existing target is replaced, unlike with MoveFileA.
  if (::rename(AfxNativePath(lpszOldName), AfxNativePath(lpszNewName)) != 0) Throw(errno, lpszOldName);
}
