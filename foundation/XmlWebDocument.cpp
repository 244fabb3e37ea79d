#include "foundation/XmlWebDocument.h"

#include <memory>

#include "inet/Afxinet.h"

CXmlWebDocument::CXmlWebDocument() { ResetPos(); }

CXmlWebDocument::CXmlWebDocument(const CString& strURL) : CXmlWebDocument() { LoadFromUrl(strURL); }

CXmlWebDocument::~CXmlWebDocument() { m_strRawText.Empty(); }

void CXmlWebDocument::SetTimeouts(DWORD dwConnectMs, DWORD dwReceiveMs, DWORD dwTotalMs) {
  m_dwConnectTimeoutMs = dwConnectMs;
  m_dwReceiveTimeoutMs = dwReceiveMs;
  m_dwTotalTimeoutMs = dwTotalMs;
}

BOOL CXmlWebDocument::LoadFromUrl(const CString& strURL) {
  m_strRawText.Empty();
  m_dwFetchError = ERROR_INTERNET_OPERATION_CANCELLED;
  if (m_bCancel) return FALSE;
  m_dwFetchError = ERROR_INTERNET_INTERNAL_ERROR;
  BOOL bResult = FALSE;
  CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  // The transfer looks at the flag on every round, so a cancel never waits for a time-out.
  session.SetCancelFlag(&m_bCancel);
  const struct {
    DWORD dwOption;
    DWORD dwValue;
  } timeouts[] = {{INTERNET_OPTION_CONNECT_TIMEOUT, m_dwConnectTimeoutMs},
                  {INTERNET_OPTION_RECEIVE_TIMEOUT, m_dwReceiveTimeoutMs},
                  {INTERNET_OPTION_TOTAL_TIMEOUT, m_dwTotalTimeoutMs}};
  for (const auto& t : timeouts)
    if (t.dwValue) session.SetOption(t.dwOption, t.dwValue);
  try {
    // Every request must reach the server: station reports repeat the same address, and an
    // update check must never see a stale answer.
    std::unique_ptr<CInternetFile> file(
        session.OpenURL(strURL, 1, INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE));
    if (file) {
      std::string raw;
      CString strLine;
      try {
        while (file->ReadString(strLine)) raw += strLine.str();
      } catch (...) {
        m_strRawText = CString(std::move(raw));
        throw;
      }
      file->Close();
      m_strRawText = CString(std::move(raw));
      // A body that was complete when the cancel came is not taken either.
      if (m_bCancel) {
        m_dwFetchError = ERROR_INTERNET_OPERATION_CANCELLED;
      } else {
        m_dwFetchError = 0;
        bResult = ParseText(m_strRawText) && !m_strRawText.IsEmpty();
      }
    }
  } catch (CException* e) {
    if (auto* internet = dynamic_cast<CInternetException*>(e)) m_dwFetchError = internet->m_dwError;
    if (m_bCancel) m_dwFetchError = ERROR_INTERNET_OPERATION_CANCELLED;
    e->Delete();
    bResult = FALSE;
  } catch (const std::bad_alloc&) {
    bResult = FALSE;
  }
  session.Close();
  return bResult;
}
