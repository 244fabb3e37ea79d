// CInternetSession: the settings of a series of requests (agent, proxy, flags, time-outs) and
// OpenURL, which starts a GET and hands back the answer's file object.
#pragma once

#include <atomic>

#include "core/String.h"
#include "inet/HttpFile.h"
#include "inet/InternetException.h"
#include "inet/WinInet.h"

class CInternetSession : public CObject {
  DECLARE_DYNAMIC(CInternetSession)
 public:
  explicit CInternetSession(LPCSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                            DWORD dwAccessType = PRE_CONFIG_INTERNET_ACCESS, LPCSTR pstrProxyName = nullptr,
                            LPCSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
  ~CInternetSession() override;
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;

  // Opens an http or https address: follows redirects, verifies certificates, and returns the
  // answer once its status is known. Throws CInternetException* when the address cannot be
  // reached, the scheme is another, the status is not 2xx, or the answer announces a body
  // larger than INTERNET_OPTION_MAX_RESPONSE_SIZE.
  CInternetFile* OpenURL(LPCSTR pstrURL, DWORD_PTR dwContext = 1, DWORD dwFlags = INTERNET_FLAG_TRANSFER_ASCII,
                         LPCSTR pstrHeaders = nullptr, DWORD dwHeadersLength = (DWORD)-1);
  virtual void Close();

  BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);
  BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const;
  // The layer's own: once the flag is set (from any thread), a request of this session that is
  // opening or being read ends soon with ERROR_INTERNET_OPERATION_CANCELLED, and OpenURL with
  // the flag already set fails so without a request. The flag must outlive the session's files.
  void SetCancelFlag(const std::atomic<bool>* pCancel) { m_pCancel = pCancel; }

  DWORD_PTR GetContext() const { return m_dwContext; }
  CString GetAgent() const { return m_strAgent; }

 private:
  CString m_strAgent;
  DWORD_PTR m_dwContext;
  DWORD m_dwAccessType;
  CString m_strProxyName;
  DWORD m_dwFlags;
  DWORD m_dwConnectTimeout;
  DWORD m_dwReceiveTimeout;
  DWORD m_dwTotalTimeout;
  DWORD m_dwMaxResponseSize;
  BOOL m_bOpen = TRUE;
  const std::atomic<bool>* m_pCancel = nullptr;
};
