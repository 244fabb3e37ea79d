/*
 * Turns the blocks libcurl pushes into a body the reader pulls. The constructor sets the options,
 * Start pumps until the first body byte or the end of the transfer, and Read then empties
 * m_buffer, going through Fill and Pump for more. OnWrite fills that buffer from inside
 * curl_multi_perform or curl_easy_pause, on the calling thread, so no lock guards it. Start has to
 * succeed before Read. A failed transfer keeps its result in m_result, which is thrown once the
 * buffered bytes are used up.
 */
#include "inet/CurlTransfer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "inet/InternetException.h"

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Folds libcurl's codes into the smaller WinInet set. Codes without a case, such as the
// CURLE_OUT_OF_MEMORY set by Pump, become ERROR_INTERNET_INTERNAL_ERROR. Bodies past the limit
// don't get here, as ThrowFailure handles them first.
DWORD MapCurlError(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_PEER_FAILED_VERIFICATION: return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return ERROR_INTERNET_SEC_CERT_ERRORS;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

// Loopback never goes through a proxy, whatever the environment says.
std::string NoProxyList() {
  std::string list;
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      list = v;
      break;
    }
  }
  if (!list.empty()) list += ",";
  return list + "localhost,127.0.0.1,::1";
}

}  // namespace

CCurlTransfer::CCurlTransfer(const char* pszURL, const Options& o)
    : m_nMaxBody(o.dwMaxBodySize), m_dwContext(o.dwContext) {
  GlobalInit();
  m_pEasy = curl_easy_init();
  m_pMulti = curl_multi_init();
  // With either handle missing the options stay unset; Start then throws
  // ERROR_INTERNET_OUT_OF_HANDLES, and the destructor frees the handle that was made.
  if (!m_pEasy || !m_pMulti) return;
  CURL* e = m_pEasy;
  curl_easy_setopt(e, CURLOPT_URL, pszURL ? pszURL : "");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_szError);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, o.bFollowRedirects ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, o.strAgent.c_str());
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  // An announced length past the limit is refused before any of the body comes; the decoded
  // bytes are counted as they arrive (a compressed body may announce little).
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)m_nMaxBody);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, (long)o.dwConnectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, (long)o.dwTotalTimeoutMs);
  // A server that stops sending for the receive time-out ends the transfer.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // libcurl counts whole seconds here, so the time is rounded up: 1500 ms gives 2, and 1 ms gives
  // 1 rather than 0, which would switch the check off.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, (long)((o.dwReceiveTimeoutMs + 999) / 1000));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CCurlTransfer::OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  // libcurl copies string options, so this temporary may end with the statement. The error buffer
  // and the write target are kept as bare pointers into this object, which therefore must not
  // move.
  curl_easy_setopt(e, CURLOPT_NOPROXY, NoProxyList().c_str());
  if (o.pCancel) {
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CCurlTransfer::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, o.pCancel);
  }
  // Any other access type, or type 3 without a name, sets no proxy here and leaves the choice to
  // libcurl's environment variables.
  if (o.dwAccessType == 1 /* INTERNET_OPEN_TYPE_DIRECT */) {
    curl_easy_setopt(e, CURLOPT_PROXY, "");
  } else if (o.dwAccessType == 3 /* INTERNET_OPEN_TYPE_PROXY */ && !o.strProxyName.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXY, o.strProxyName.c_str());
  }
  std::string headers = o.strHeaders;
  size_t start = 0;
  // A CR LF pair leaves an empty piece between its two characters, which the end > start test
  // drops. For "A: 1\r\nB: 2" the pieces run from 0 to 4, then empty at 5, then from 6 to 10.
  while (start < headers.size()) {
    size_t end = headers.find_first_of("\r\n", start);
    if (end == std::string::npos) end = headers.size();
    if (end > start) m_pHeaders = curl_slist_append(m_pHeaders, headers.substr(start, end - start).c_str());
    start = end + 1;
  }
  if (o.bNoCache) {
    m_pHeaders = curl_slist_append(m_pHeaders, "Cache-Control: no-cache");
    m_pHeaders = curl_slist_append(m_pHeaders, "Pragma: no-cache");
  }
  // The list isn't copied, so it has to live as long as the easy handle uses it; the destructor
  // frees it last.
  if (m_pHeaders) curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_pHeaders);
}

CCurlTransfer::~CCurlTransfer() {
  if (m_bAdded) curl_multi_remove_handle(m_pMulti, m_pEasy);
  if (m_pEasy) curl_easy_cleanup(m_pEasy);
  if (m_pMulti) curl_multi_cleanup(m_pMulti);
  if (m_pHeaders) curl_slist_free_all(m_pHeaders);
}

size_t CCurlTransfer::OnWrite(char* ptr, size_t size, size_t nmemb, void* userdata) {
  CCurlTransfer* self = static_cast<CCurlTransfer*>(userdata);
  const size_t n = size * nmemb;
  // The limit is tested before the block is added, so the buffer can pass it by one block: with
  // 262,143 bytes unread, a block of 16,384 is still taken.
  if (self->Buffered() >= kBufferLimit) {
    // libcurl keeps this block and hands it over again once the reader has caught up.
    self->m_bPaused = TRUE;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (self->m_nOffset > 0 && self->m_nOffset == self->m_buffer.size()) {
    self->m_buffer.clear();
    self->m_nOffset = 0;
  }
  // The reader gets the body up to its limit, then the failure.
  const size_t room = self->m_nMaxBody - self->m_nReceived;
  // With a limit of 1000 and 900 received, a block of 300 gives its first 100 bytes; returning 0
  // instead of 300 makes libcurl end the transfer with a write error.
  if (n > room) {
    self->m_buffer.append(ptr, room);
    self->m_nReceived += room;
    self->m_bTooLarge = TRUE;
    return 0;
  }
  self->m_buffer.append(ptr, n);
  self->m_nReceived += n;
  return n;
}

// A non-zero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, which MapCurlError reports
// as cancelled.
int CCurlTransfer::OnProgress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(clientp)->load() ? 1 : 0;
}

void CCurlTransfer::Pump() {
  if (m_bDone) return;
  int running = 0;
  const size_t before = m_buffer.size() - m_nOffset;
  const CURLMcode mc = curl_multi_perform(m_pMulti, &running);
  if (mc != CURLM_OK) {
    m_bDone = TRUE;
    m_result = CURLE_OUT_OF_MEMORY;
    return;
  }
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(m_pMulti, &queued)) {
    if (msg->msg == CURLMSG_DONE) {
      m_bDone = TRUE;
      // libcurl may let a refused last block pass as the end of the body.
      m_result = m_bTooLarge ? CURLE_WRITE_ERROR : msg->data.result;
    }
  }
  // Waits only after a round that brought no bytes, so arrived data reaches the reader at once.
  // The 100 ms cap returns control to curl_multi_perform even while the server is silent.
  if (!m_bDone && running && m_buffer.size() - m_nOffset == before) curl_multi_poll(m_pMulti, nullptr, 0, 100, nullptr);
}

void CCurlTransfer::ThrowFailure() const {
  if (m_bTooLarge || m_result == CURLE_FILESIZE_EXCEEDED) {
    CString message;
    message.Format("The answer is larger than the %lu bytes the request allows.", (unsigned long)m_nMaxBody);
    CInternetException* e = new CInternetException(ERROR_INTERNET_RESPONSE_TOO_LARGE, message);
    e->m_dwContext = m_dwContext;
    throw e;
  }
  CString message(m_szError[0] ? m_szError : curl_easy_strerror(m_result));
  CInternetException* e = new CInternetException(MapCurlError(m_result), message);
  e->m_dwContext = m_dwContext;
  throw e;
}

void CCurlTransfer::Start() {
  if (!m_pEasy || !m_pMulti) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_OUT_OF_HANDLES);
  if (curl_multi_add_handle(m_pMulti, m_pEasy) != CURLM_OK) AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INTERNAL_ERROR);
  m_bAdded = TRUE;
  // The final answer's status is known once its body starts or the transfer is over.
  while (!m_bDone && m_buffer.size() == m_nOffset) Pump();
  // A transfer that failed after part of the body arrived hands out that part first; the
  // failure comes with the read that finds nothing more.
  if (m_bDone && m_result != CURLE_OK && m_buffer.size() == m_nOffset) ThrowFailure();
  // Also reached by a failed transfer whose first bytes are still buffered. A redirect that isn't
  // followed counts as an error status here: a 302 throws with m_dwStatusCode 302.
  const long status = StatusCode();
  if (status < 200 || status > 299) {
    CString message;
    message.Format("The server answered with status %ld.", status);
    CInternetException* e = new CInternetException(ERROR_INTERNET_HTTP_STATUS, message, (DWORD)status);
    e->m_dwContext = m_dwContext;
    throw e;
  }
}

BOOL CCurlTransfer::Fill() {
  while (m_nOffset >= m_buffer.size()) {
    if (m_bPaused) {
      // Everything buffered was read: the transfer goes on (this may deliver a block at once).
      m_bPaused = FALSE;
      // The flag is cleared before this call because OnWrite may run inside it and set it again.
      curl_easy_pause(m_pEasy, CURLPAUSE_CONT);
      continue;
    }
    if (m_bDone) {
      if (m_result != CURLE_OK) ThrowFailure();
      return FALSE;
    }
    Pump();
  }
  return TRUE;
}

size_t CCurlTransfer::Read(void* pBuf, size_t nCount) {
  // Hands out what is buffered without waiting to fill nCount: with 10 bytes unread and 4096 asked
  // for, it returns 10. A short count is therefore no sign of the end.
  if (nCount == 0 || !Fill()) return 0;
  const size_t n = std::min(nCount, m_buffer.size() - m_nOffset);
  std::memcpy(pBuf, m_buffer.data() + m_nOffset, n);
  m_nOffset += n;
  return n;
}

long CCurlTransfer::StatusCode() const {
  long status = 0;
  if (m_pEasy) curl_easy_getinfo(m_pEasy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::string CCurlTransfer::ContentType() const {
  char* type = nullptr;
  if (m_pEasy) curl_easy_getinfo(m_pEasy, CURLINFO_CONTENT_TYPE, &type);
  return type ? type : "";
}

CString CCurlTransfer::EffectiveURL() const {
  char* url = nullptr;
  if (m_pEasy) curl_easy_getinfo(m_pEasy, CURLINFO_EFFECTIVE_URL, &url);
  return CString(url ? url : "");
}
