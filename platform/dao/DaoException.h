// CDaoException: an engine error, thrown by pointer; its error information holds the description.
#pragma once

#include "core/Exceptions.h"
#include "dao/DaoDefs.h"

struct CDaoErrorInfo {
  long m_lErrorCode = 0;
  CString m_strSource;
  CString m_strDescription;
  CString m_strHelpFile;
  long m_lHelpContext = 0;
};

class CDaoException : public CException {
  DECLARE_DYNAMIC(CDaoException)
 public:
  CDaoException();
  ~CDaoException() override;

  // The description of the error information.
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
  short GetErrorCount() const { return m_pErrorInfo ? 1 : 0; }
  void GetErrorInfo(int nIndex) {}

  CDaoErrorInfo* m_pErrorInfo = nullptr;
  LONG m_scode = 0;
  int m_nAfxDaoError = 0;
};

// Throws a CDaoException whose error information carries the code and the description.
[[noreturn]] void AfxThrowDaoException(long lErrorCode, LPCSTR lpszDescription);
