/*
 * Turns failures into heap-allocated exception objects and those objects into text. The throw
 * helpers allocate with new, and the catch block that receives the pointer reads or reports the
 * message and then calls Delete. ReportError goes through the virtual GetErrorMessage, so a
 * derived class changes only how its text is found, while AfxCopyErrorMessage does the bounded
 * copy. The final text goes to one process-wide handler, which prints to stderr until another is
 * installed.
 */
#include "core/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Each record names its direct base, which is what lets IsKindOf match a caught exception against
// a more general class.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

int DefaultMessageBox(LPCSTR lpszText, UINT nType) {
  std::fprintf(stderr, "%s\n", lpszText ? lpszText : "");
  return IDOK;
}

std::atomic<AFX_MESSAGE_BOX_HANDLER> g_messageBox{DefaultMessageBox};

}  // namespace

void AfxSetMessageBoxHandler(AFX_MESSAGE_BOX_HANDLER handler) {
  // A null handler restores the default, so callers of the getter can invoke the result without a
  // check.
  g_messageBox.store(handler ? handler : DefaultMessageBox);
}

AFX_MESSAGE_BOX_HANDLER AfxGetMessageBoxHandler() { return g_messageBox.load(); }

BOOL AfxCopyErrorMessage(LPCSTR text, LPSTR lpszError, UINT nMaxError) {
  if (!lpszError || nMaxError == 0) return FALSE;
  size_t n = std::strlen(text ? text : "");
  // One byte is kept for the NUL, and a split UTF-8 sequence is dropped whole: "abé" is 4 bytes,
  // so with nMaxError 4 the cut at 3 moves back to 2 and leaves "ab".
  if (n >= nMaxError) n = (size_t)AfxUtf8CutPosition(text, (int)n, (int)nMaxError - 1);
  std::memcpy(lpszError, text, n);
  lpszError[n] = 0;
  // A shortened message still counts as a message; null or empty text gives FALSE.
  return text && *text;
}

void CException::Delete() {
  // An object built with bAutoDelete FALSE is left alone, so its owner must end its life.
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError) *lpszError = 0;
  return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID) const {
  char buf[1024];
  CString text;
  // The exception's own text wins, then the string-table entry nMessageID, then the fixed
  // sentence. CUserException carries no text, so it reaches the later choices.
  if (GetErrorMessage(buf, sizeof buf))
    text = buf;
  else if (nMessageID)
    text.LoadString(nMessageID);
  if (text.IsEmpty()) text = "No error message is available.";
  return AfxGetMessageBoxHandler()(text, nType);
}

BOOL CSimpleException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  return AfxCopyErrorMessage(m_strMessage, lpszError, nMaxError);
}

int CFileException::ErrnoToCause(int err) {
  switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return accessDenied;
    case EBADF: return invalidFile;
    case ENOSPC: return diskFull;
    case EIO: return hardIO;
    default: return genericException;
  }
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  static const char* const kTexts[] = {
      "No error occurred.",
      "An unspecified error occurred while accessing %s.",
      "%s was not found.",
      "%s contains an incorrect path.",
      "%s could not be opened because there are too many open files.",
      "Access to %s was denied.",
      "An incorrect file handle was associated with %s.",
      "%s could not be removed because it is the current directory.",
      "%s could not be created because the directory is full.",
      "Seek failed on %s.",
      "A hardware I/O error was reported while accessing %s.",
      "A sharing violation occurred while accessing %s.",
      "A locking violation occurred while accessing %s.",
      "Disk full while accessing %s.",
      "An attempt was made to access %s past its end.",
  };
  // The cause indexes kTexts directly, so the table must keep the order of the enum in
  // CFileException. A value outside the table is reported as genericException.
  int cause = (m_cause >= 0 && m_cause < (int)_countof(kTexts)) ? m_cause : genericException;
  CString text;
  text.Format(kTexts[cause], m_strFileName.IsEmpty() ? "an unnamed file" : (LPCSTR)m_strFileName);
  return AfxCopyErrorMessage(text, lpszError, nMaxError);
}

void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
void AfxThrowUserException() { throw new CUserException(); }
void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
