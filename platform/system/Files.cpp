/*
 * Provides Win32-style file calls on top of POSIX ones. Names are first made native, and Fail
 * turns errno into the last error the caller reads. Attributes are not stored anywhere but worked
 * out from the file type, the owner's write bit and a leading dot. A search handle is a heap
 * FindState with the matching names collected at the start; FindFirstFileA creates it, Fill steps
 * through it, and FindClose must free it.
 */
#include "system/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "system/DataRoot.h"
#include "system/Paths.h"

namespace {

DWORD ErrnoToWin32(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_INVALID_FUNCTION;
  }
}

// Gives FALSE so that callers can return it directly. Pass errno before another call can change
// it.
BOOL Fail(int err) {
  SetLastError(ErrnoToWin32(err));
  return FALSE;
}

// With its slash, "/tmp/link/" would make lstat follow the link; as "/tmp/link" the link itself is
// seen. The root "/" is kept.
std::string Native(LPCSTR p) {
  std::string s = AfxNativePath(p).str();
  // A trailing separator names the folder itself.
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Expects the result of lstat. A link is marked as such and otherwise described by its target, or
// by itself when the target cannot be reached. Folders are never reported read-only, and
// FILE_ATTRIBUTE_NORMAL appears only alone. A file ".rc" with mode 0444 is read-only and hidden.
DWORD AttributesOf(const std::string& path, const std::string& name, const struct stat& lst) {
  DWORD a = 0;
  struct stat st = lst;
  if (S_ISLNK(lst.st_mode)) {
    a |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (stat(path.c_str(), &st) != 0) st = lst;
  }
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

std::string BaseName(const std::string& path) {
  size_t pos = path.rfind('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

bool Match(const char* n, const char* p) {
  // Iterative "*" matching with backtracking to the last star.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    // A "?" takes exactly one byte. The casts matter because tolower is undefined for negative
    // char values.
    if (*p == '?' || (*p && *p != '*' && std::tolower((unsigned char)*p) == std::tolower((unsigned char)*n))) {
      ++n;
      ++p;
    } else if (*p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      // Lets the star swallow one more character and tries again behind it. For "ab.b" against
      // "*b", the b at index 1 matches but text is left over, so resume moves on to 2 and then 3,
      // where the last b ends both.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

struct FindState {
  std::string folder;  // ends with "/"
  std::vector<std::string> names;
  size_t next = 0;
};

// The index moves on before the check, so a vanished name is skipped for good. Times and size are
// those of a link itself, while its attributes follow the target.
bool Fill(FindState& s, LPWIN32_FIND_DATAA d) {
  while (s.next < s.names.size()) {
    const std::string& name = s.names[s.next++];
    std::string path = s.folder + name;
    struct stat lst;
    if (lstat(path.c_str(), &lst) != 0) continue;  // gone since the listing
    // The zeros also end cFileName, as strncpy may fill all the bytes it is given.
    std::memset(d, 0, sizeof *d);
    d->dwFileAttributes = AttributesOf(path, name, lst);
    d->ftCreationTime = AfxTimeToFileTime(lst.st_ctim.tv_sec, lst.st_ctim.tv_nsec);
    d->ftLastAccessTime = AfxTimeToFileTime(lst.st_atim.tv_sec, lst.st_atim.tv_nsec);
    d->ftLastWriteTime = AfxTimeToFileTime(lst.st_mtim.tv_sec, lst.st_mtim.tv_nsec);
    unsigned long long size = S_ISDIR(lst.st_mode) ? 0 : (unsigned long long)lst.st_size;
    // A size of 5 GiB splits into 1 in the high half and 1073741824 in the low half.
    d->nFileSizeHigh = (DWORD)(size >> 32);
    d->nFileSizeLow = (DWORD)size;
    std::strncpy(d->cFileName, name.c_str(), MAX_PATH - 1);
    return true;
  }
  return false;
}

}  // namespace

// A FILETIME counts steps of 100 ns from 1601, which is 11644473600 seconds before the Unix epoch.
// One second and 250 ns after the epoch becomes 116444736010000002; the last 50 ns are dropped.
FILETIME AfxTimeToFileTime(time_t t, long nsec) {
  unsigned long long v = ((unsigned long long)(t + 11644473600LL)) * 10000000ULL + (unsigned long long)(nsec / 100);
  return FILETIME{(DWORD)v, (DWORD)(v >> 32)};
}

time_t AfxFileTimeToTime(const FILETIME& ft) {
  unsigned long long v = ((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  return (time_t)(v / 10000000ULL) - 11644473600LL;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
  std::string p = Native(lpFileName);
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return Fail(errno);
  if (S_ISDIR(st.st_mode)) return Fail(EACCES);
  // unlink asks for write permission on the folder, not on the file, so the read-only attribute
  // has to be enforced here. A link's own mode says nothing, so links are exempt.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return Fail(EACCES);
  if (unlink(p.c_str()) != 0) return Fail(errno);
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  std::string p = Native(lpPathName);
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return Fail(errno);
  // rmdir refuses a link, so a link to a folder is unlinked; the folder and its content stay.
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (stat(p.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return Fail(ENOTDIR);
    return unlink(p.c_str()) == 0 ? TRUE : Fail(errno);
  }
  if (rmdir(p.c_str()) != 0) return Fail(errno);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  std::string p = Native(lpPathName);
  if (p.empty()) return Fail(ENOENT);
  if (mkdir(p.c_str(), AFX_PRIVATE_FOLDER_MODE) != 0) return Fail(errno);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  std::string p = Native(lpFileName);
  struct stat st;
  if (p.empty() || lstat(p.c_str(), &st) != 0) {
    Fail(p.empty() ? ENOENT : errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(p, BaseName(p), st);
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  std::string p = Native(lpFileName);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return Fail(errno);
  // Folders succeed unchanged, in keeping with AttributesOf, which never calls them read-only.
  if (S_ISDIR(st.st_mode)) return TRUE;
  mode_t mode = st.st_mode & 07777;
  // Setting takes the write bit from everyone, but clearing gives it back to the owner alone: 0664
  // becomes 0444 and then 0644.
  if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    mode &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  if (mode != (st.st_mode & 07777) && chmod(p.c_str(), mode) != 0) return Fail(errno);
  return TRUE;
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  std::string from = Native(lpExistingFileName), to = Native(lpNewFileName);
  struct stat st;
  // rename would silently replace the target, so a name already there, even a dangling link, is
  // refused first.
  if (lstat(to.c_str(), &st) == 0) return Fail(EEXIST);
  if (rename(from.c_str(), to.c_str()) != 0) return Fail(errno);
  return TRUE;
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
    if (!MoveFileA(lpExistingFileName, lpNewFileName)) return FALSE;
  } else {
    if (rename(Native(lpExistingFileName).c_str(), Native(lpNewFileName).c_str()) != 0) return Fail(errno);
  }
  // Syncing the folder makes the new name itself durable; the file's data is not synced here. The
  // move has already happened by now, so FALSE from this block does not mean the old name is still
  // there.
  if (dwFlags & MOVEFILE_WRITE_THROUGH) {
    std::string to = Native(lpNewFileName);
    const size_t slash = to.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    const int r = fsync(fd);
    const int err = errno;
    close(fd);
    if (r != 0) return Fail(err);
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  std::string from = Native(lpExistingFileName), to = Native(lpNewFileName);
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(errno);
  // O_EXCL makes the existence check and the creation one step.
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0);
  int out = open(to.c_str(), flags, AFX_PRIVATE_FILE_MODE);
  if (out < 0) {
    int err = errno;
    close(in);
    return Fail(err);
  }
  char buf[65536];
  BOOL ok = TRUE;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = Fail(errno);
      break;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf + done, (size_t)(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        ok = Fail(errno);
        break;
      }
      done += w;
    }
    // The break after a failed write leaves only the inner loop; this one ends the copy.
    if (!ok) break;
  }
  close(in);
  // Closing can report a late write error, but an earlier failure keeps its own error code.
  if (close(out) != 0 && ok) ok = Fail(errno);
  return ok;
}

int _access(const char* path, int mode) {
  std::string p = AfxNativePath(path).str();
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return access(p.c_str(), how) == 0 ? 0 : -1;
}

BOOL AfxMatchFileName(LPCSTR lpszName, LPCSTR lpszPattern) {
  if (!lpszName || !lpszPattern) return FALSE;
  // "*.*" matches names without a dot too.
  if (std::strcmp(lpszPattern, "*.*") == 0) return TRUE;
  return Match(lpszName, lpszPattern);
}

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  std::string pattern = AfxNativePath(lpFileName).str();
  size_t slash = pattern.rfind('/');
  std::string folder = slash == std::string::npos ? "./" : pattern.substr(0, slash + 1);
  // The trailing slash is not stripped here, so "dir/" has an empty mask and fails instead of
  // finding the folder.
  std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (mask.empty() || !lpFindFileData) {
    Fail(ENOENT);
    return INVALID_HANDLE_VALUE;
  }
  auto* s = new FindState;
  s->folder = folder;
  // Without wildcards the folder is not read; Fill finds out whether the name exists.
  if (mask.find_first_of("*?") == std::string::npos) {
    s->names.push_back(mask);
  } else {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
      int err = errno;
      delete s;
      // A missing folder is reported as ERROR_PATH_NOT_FOUND, to tell it from a mask without
      // matches.
      Fail(err == ENOENT ? ENOTDIR : err);
      return INVALID_HANDLE_VALUE;
    }
    // readdir promises no order, so the dot entries are held back and put first; the rest stay as
    // read.
    bool dot = false, dotDot = false;
    std::vector<std::string> rest;
    while (struct dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (!AfxMatchFileName(name.c_str(), mask.c_str())) continue;
      if (name == ".") dot = true;
      else if (name == "..") dotDot = true;
      else rest.push_back(name);
    }
    closedir(dir);
    if (dot) s->names.push_back(".");
    if (dotDot) s->names.push_back("..");
    s->names.insert(s->names.end(), rest.begin(), rest.end());
  }
  if (!Fill(*s, lpFindFileData)) {
    delete s;
    Fail(ENOENT);
    return INVALID_HANDLE_VALUE;
  }
  return s;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE || !lpFindFileData) return Fail(EINVAL);
  auto* s = static_cast<FindState*>(hFindFile);
  if (Fill(*s, lpFindFileData)) return TRUE;
  // Tells the normal end of a listing from a bad argument. The handle stays open until FindClose.
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

BOOL FindClose(HANDLE hFindFile) {
  if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE) return Fail(EINVAL);
  delete static_cast<FindState*>(hFindFile);
  return TRUE;
}
