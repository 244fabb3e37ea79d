// CXmlWebDocument: an XML document fetched over HTTP; it also keeps the body as it arrived,
// without its carriage returns and line feeds, for callers that read the page itself.
#pragma once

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

  // The body of the last fetch, its lines joined with nothing between them.
  CString m_strRawText;

 private:
  DWORD m_dwConnectTimeoutMs = 0;
  DWORD m_dwReceiveTimeoutMs = 0;
  DWORD m_dwTotalTimeoutMs = 0;
};
