// CCurlTransfer: one GET on a libcurl easy handle driven through a multi handle, so that the
// body can be read piece by piece while the transfer goes on. Internal to the inet layer.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

#include "core/String.h"
#include "inet/WinInet.h"

class CCurlTransfer {
 public:
  struct Options {
    std::string strAgent;
    DWORD dwAccessType = 0;
    std::string strProxyName;
    std::string strHeaders;  // "Name: value" lines separated by CR LF
    BOOL bNoCache = FALSE;
    BOOL bFollowRedirects = TRUE;
    DWORD dwConnectTimeoutMs = 0;
    DWORD dwReceiveTimeoutMs = 0;
    DWORD dwTotalTimeoutMs = 0;
    // The most body bytes, after decoding, that the request accepts; the session has taken it
    // to INTERNET_MAX_RESPONSE_SIZE_LIMIT already.
    DWORD dwMaxBodySize = INTERNET_DEFAULT_MAX_RESPONSE_SIZE;
    DWORD_PTR dwContext = 0;
    // Once it is set (from any thread), the transfer ends at its next round as cancelled.
    const std::atomic<bool>* pCancel = nullptr;
  };

  CCurlTransfer(const char* pszURL, const Options& options);
  ~CCurlTransfer();
  CCurlTransfer(const CCurlTransfer&) = delete;
  CCurlTransfer& operator=(const CCurlTransfer&) = delete;

  // Runs the request until its final status is known; throws CInternetException* when the
  // request failed or the status is not 2xx.
  void Start();
  // Up to nCount bytes of the body, 0 at its end; throws CInternetException* on a failed transfer,
  // after the bytes that arrived before the failure were read. A body past the request's limit
  // is such a failure (ERROR_INTERNET_RESPONSE_TOO_LARGE), never a shortened body.
  size_t Read(void* pBuf, size_t nCount);
  // Body bytes that have arrived and wait to be read. The transfer holds off while they are
  // more than kBufferLimit, so a slow reader never has the body pile up in memory.
  size_t Buffered() const { return m_buffer.size() - m_nOffset; }
  static constexpr size_t kBufferLimit = 256 * 1024;
  // Next byte, -1 at the end.
  int ReadByte() {
    if (m_nOffset < m_buffer.size()) return (unsigned char)m_buffer[m_nOffset++];
    return Fill() ? (unsigned char)m_buffer[m_nOffset++] : -1;
  }

  long StatusCode() const;
  // The answer's Content-Type as sent, "" without one.
  std::string ContentType() const;
  CString EffectiveURL() const;

 private:
  static size_t OnWrite(char* ptr, size_t size, size_t nmemb, void* userdata);
  static int OnProgress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  // One round of the transfer; waits a little for the socket when nothing happened.
  void Pump();
  // Makes sure at least one unread byte is buffered; FALSE at the end of the body.
  BOOL Fill();
  [[noreturn]] void ThrowFailure() const;

  CURL* m_pEasy = nullptr;
  CURLM* m_pMulti = nullptr;
  curl_slist* m_pHeaders = nullptr;
  std::string m_buffer;
  size_t m_nOffset = 0;
  BOOL m_bDone = FALSE;
  BOOL m_bAdded = FALSE;
  BOOL m_bPaused = FALSE;    // the write callback asked the transfer to wait for the reader
  BOOL m_bTooLarge = FALSE;  // the body went past its limit
  size_t m_nMaxBody;
  size_t m_nReceived = 0;    // body bytes taken from the transfer so far
  CURLcode m_result = CURLE_OK;
  DWORD_PTR m_dwContext = 0;
  char m_szError[CURL_ERROR_SIZE] = {};
};
