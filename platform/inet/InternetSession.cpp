/*
 * Holds request settings and turns them into a running transfer. The constructor copies the
 * process-wide defaults, SetOption changes this session's copy, and OpenURL packs the settings
 * into CCurlTransfer::Options, starts the transfer and wraps it in a CHttpFile. The file owns its
 * transfer, so it can still be read after the session is closed, and later option changes reach
 * only later requests.
 */
#include "inet/InternetSession.h"

#include <errno.h>

#include <memory>

#include "inet/CurlTransfer.h"

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

// The defaults every new session copies; InternetSetOption with a NULL handle changes them.
void AfxGetInternetDefaults(DWORD& dwConnect, DWORD& dwReceive, DWORD& dwTotal, DWORD& dwMaxResponseSize);
DWORD AfxClampResponseSize(DWORD dwValue);

CInternetSession::CInternetSession(LPCSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCSTR pstrProxyName,
                                   LPCSTR pstrProxyBypass, DWORD dwFlags)
    : m_strAgent(pstrAgent), m_dwContext(dwContext), m_dwAccessType(dwAccessType), m_strProxyName(pstrProxyName),
      m_dwFlags(dwFlags) {
  // Without an agent the program's own name stands in, as the application's name would.
  if (m_strAgent.IsEmpty()) m_strAgent = program_invocation_short_name;
  // These are copies, so a later InternetSetOption doesn't change a session that already exists.
  AfxGetInternetDefaults(m_dwConnectTimeout, m_dwReceiveTimeout, m_dwTotalTimeout, m_dwMaxResponseSize);
}

CInternetSession::~CInternetSession() { Close(); }

// Only bars further OpenURL calls, and for good: nothing sets m_bOpen back to TRUE.
void CInternetSession::Close() { m_bOpen = FALSE; }

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags) {
  switch (dwOption) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: m_dwConnectTimeout = dwValue; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: m_dwReceiveTimeout = dwValue; return TRUE;
    case INTERNET_OPTION_TOTAL_TIMEOUT: m_dwTotalTimeout = dwValue; return TRUE;
    case INTERNET_OPTION_MAX_RESPONSE_SIZE: m_dwMaxResponseSize = AfxClampResponseSize(dwValue); return TRUE;
    // Accepted but not stored, so QueryOption answers FALSE for these three.
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
    case INTERNET_OPTION_CONNECT_RETRIES: return TRUE;
    default: return FALSE;
  }
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const {
  switch (dwOption) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: dwValue = m_dwConnectTimeout; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: dwValue = m_dwReceiveTimeout; return TRUE;
    case INTERNET_OPTION_TOTAL_TIMEOUT: dwValue = m_dwTotalTimeout; return TRUE;
    case INTERNET_OPTION_MAX_RESPONSE_SIZE: dwValue = m_dwMaxResponseSize; return TRUE;
    default: return FALSE;
  }
}

CInternetFile* CInternetSession::OpenURL(LPCSTR pstrURL, DWORD_PTR dwContext, DWORD dwFlags, LPCSTR pstrHeaders,
                                         DWORD dwHeadersLength) {
  // The tests come before any handle is made, and each throws with the request's own context, not
  // the session's.
  if (!m_bOpen) AfxThrowInternetException(dwContext, ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // A request cancelled before it starts never reaches the server.
  if (m_pCancel && m_pCancel->load()) AfxThrowInternetException(dwContext, ERROR_INTERNET_OPERATION_CANCELLED);
  if (!pstrURL || !*pstrURL) AfxThrowInternetException(dwContext, ERROR_INTERNET_INVALID_URL);
  const CString strURL(pstrURL);
  if (AfxCompareNoCaseN(strURL, "http://", 7) != 0 && AfxCompareNoCaseN(strURL, "https://", 8) != 0)
    AfxThrowInternetException(dwContext, ERROR_INTERNET_UNRECOGNIZED_SCHEME);

  CCurlTransfer::Options o;
  o.strAgent = m_strAgent.str();
  o.dwAccessType = m_dwAccessType;
  o.strProxyName = m_strProxyName.str();
  if (pstrHeaders) {
    // A length of -1 means the text ends at its NUL; any other length is taken as it stands, so 10
    // copies exactly 10 bytes.
    o.strHeaders = dwHeadersLength == (DWORD)-1 ? std::string(pstrHeaders) : std::string(pstrHeaders, dwHeadersLength);
  }
  // Flags from both sides add up, so a call can't turn off what the session has set.
  const DWORD dwAll = dwFlags | m_dwFlags;
  o.bNoCache = (dwAll & (INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE)) != 0;
  o.bFollowRedirects = (dwAll & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  o.dwConnectTimeoutMs = m_dwConnectTimeout;
  o.dwReceiveTimeoutMs = m_dwReceiveTimeout;
  o.dwTotalTimeoutMs = m_dwTotalTimeout;
  o.dwMaxBodySize = m_dwMaxResponseSize;
  o.dwContext = dwContext;
  o.pCancel = m_pCancel;

  // The unique_ptr frees the transfer and its handles when Start throws.
  auto transfer = std::make_unique<CCurlTransfer>(pstrURL, o);
  transfer->Start();
  // Start has returned, so the status is 2xx. The caller owns the file and has to delete it.
  return new CHttpFile(std::move(transfer), pstrURL, dwContext);
}
