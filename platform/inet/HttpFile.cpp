/*
 * Answers questions about the final HTTP response from the transfer, with FALSE or an empty string
 * after Close.
 */
#include "inet/HttpFile.h"

#include "inet/CurlTransfer.h"

IMPLEMENT_DYNAMIC(CHttpFile, CInternetFile)

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const {
  if (!m_pTransfer) return FALSE;
  dwStatusCode = (DWORD)m_pTransfer->StatusCode();
  return TRUE;
}

CString CHttpFile::GetEffectiveURL() const { return m_pTransfer ? m_pTransfer->EffectiveURL() : CString(); }
