// CXmlWebDocument: an XML document fetched over HTTP; it also keeps the body as it arrived,
// without its carriage returns and line feeds, for callers that read the page itself.
#pragma once

#include <atomic>

#include "foundation/XmlDocument.h"

class CXmlWebDocument : public CXmlDocument {
 public:
  CXmlWebDocument();
  explicit CXmlWebDocument(const CString& strURL);
  ~CXmlWebDocument() override;

  // Fetches the address and parses the body; TRUE when the body is not empty and well-formed.
  // Never throws. A failed fetch (a body past the session's size limit fails too) leaves the
  // previous document as it was, and the raw text holds what arrived before the failure.
  BOOL LoadFromUrl(const CString& strURL);

  // Time-outs of the fetches that follow, in milliseconds; 0 keeps the session's default.
  void SetTimeouts(DWORD dwConnectMs, DWORD dwReceiveMs, DWORD dwTotalMs);

  // Any thread, at any time. The fetch in flight ends within moments and every LoadFromUrl
  // after it fails at once without a request, until ResetCancel: a cancel that comes just
  // before a fetch starts stops that fetch too, so a caller never has to know whether the
  // other thread has begun it. A cancelled fetch fails like any other (FALSE, the previous
  // document kept, the raw text what arrived before the cancel).
  void Cancel() { m_bCancel = true; }
  // Lets fetches run again; called before a new series of fetches, not while a cancel for
  // the last series may still come.
  void ResetCancel() { m_bCancel = false; }
  BOOL IsCancelled() const { return m_bCancel; }

  // The body of the last fetch, its lines joined with nothing between them.
  CString m_strRawText;
  // How the last fetch went: 0 when the whole body came with a 2xx status (whether or not it is
  // XML), else the failure's ERROR_INTERNET_... code (ERROR_INTERNET_HTTP_STATUS for a status
  // other than 2xx, ERROR_INTERNET_OPERATION_CANCELLED after a cancel).
  DWORD m_dwFetchError = 0;

 private:
  DWORD m_dwConnectTimeoutMs = 0;
  DWORD m_dwReceiveTimeoutMs = 0;
  DWORD m_dwTotalTimeoutMs = 0;
  std::atomic<bool> m_bCancel{false};
};
