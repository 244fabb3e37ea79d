/*
 * Creates, reports and frees an engine error thrown by pointer: AfxThrowDaoException allocates the
 * exception and its error information on the heap, and the destructor frees the information when
 * the catcher calls Delete.
 */
#include "dao/DaoException.h"

IMPLEMENT_DYNAMIC(CDaoException, CException)

CDaoException::CDaoException() : CException(TRUE) {}

CDaoException::~CDaoException() { delete m_pErrorInfo; }

BOOL CDaoException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  // Without error information the help context is 0 and the message empty.
  if (pnHelpContext) *pnHelpContext = m_pErrorInfo ? (UINT)m_pErrorInfo->m_lHelpContext : 0;
  return AfxCopyErrorMessage(m_pErrorInfo ? (LPCSTR)m_pErrorInfo->m_strDescription : "", lpszError, nMaxError);
}

void AfxThrowDaoException(long lErrorCode, LPCSTR lpszDescription) {
  CDaoException* e = new CDaoException();
  e->m_pErrorInfo = new CDaoErrorInfo();
  e->m_pErrorInfo->m_lErrorCode = lErrorCode;
  e->m_pErrorInfo->m_strSource = "Quovantero database engine";
  e->m_pErrorInfo->m_strDescription = lpszDescription;
  e->m_scode = E_FAIL;
  throw e;
}
