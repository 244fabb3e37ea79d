/*
 * Carries an error code, an optional message and the caller's context value from the inet layer to
 * the catcher. GetErrorMessage prefers the stored message and falls back on a fixed text for the
 * code.
 */
#include "inet/InternetException.h"

IMPLEMENT_DYNAMIC(CInternetException, CException)

namespace {

// Codes without a case, such as ERROR_INTERNET_OPERATION_CANCELLED, share the default sentence.
LPCSTR DefaultText(DWORD dwError) {
  switch (dwError) {
    case ERROR_INTERNET_TIMEOUT: return "The operation timed out.";
    case ERROR_INTERNET_INVALID_URL: return "The URL is invalid.";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return "The URL does not use a recognized protocol.";
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return "The server name or address could not be resolved.";
    case ERROR_INTERNET_CANNOT_CONNECT: return "A connection with the server could not be established.";
    case ERROR_INTERNET_CONNECTION_ABORTED: return "The connection with the server was terminated abnormally.";
    case ERROR_HTTP_REDIRECT_FAILED: return "The redirection failed.";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE: return "The server response could not be parsed.";
    case ERROR_INTERNET_INVALID_CA: return "The certificate authority is invalid or incorrect.";
    case ERROR_INTERNET_HTTP_STATUS: return "The server answered with an error status.";
    case ERROR_INTERNET_RESPONSE_TOO_LARGE: return "The answer is larger than the request allows.";
    default: return "An internet error occurred.";
  }
}

}  // namespace

CInternetException::CInternetException(DWORD dwError) : m_dwError(dwError), m_dwStatusCode(0) {}

CInternetException::CInternetException(DWORD dwError, LPCSTR lpszMessage, DWORD dwStatusCode)
    : m_dwError(dwError), m_dwStatusCode(dwStatusCode), m_strMessage(lpszMessage) {}

BOOL CInternetException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  // An empty message counts as none, so the catcher gets a text whichever constructor was used.
  return AfxCopyErrorMessage(m_strMessage.IsEmpty() ? DefaultText(m_dwError) : (LPCSTR)m_strMessage, lpszError,
                             nMaxError);
}

void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError) {
  // The object lives on the heap because it is thrown by pointer and has to outlast this frame.
  // The context is set afterwards, as neither constructor takes it.
  CInternetException* e = new CInternetException(dwError);
  e->m_dwContext = dwContext;
  throw e;
}
