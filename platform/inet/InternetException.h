// CInternetException: thrown by pointer by the session and the file objects, Delete()d by the catcher.
#pragma once

#include "core/Exceptions.h"
#include "inet/WinInet.h"

class CInternetException : public CException {
  DECLARE_DYNAMIC(CInternetException)
 public:
  explicit CInternetException(DWORD dwError);
  CInternetException(DWORD dwError, LPCSTR lpszMessage, DWORD dwStatusCode = 0);
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  DWORD_PTR m_dwContext = 0;
  DWORD m_dwError;
  DWORD m_dwStatusCode;  // the HTTP status with ERROR_INTERNET_HTTP_STATUS, else 0
  CString m_strMessage;
};

[[noreturn]] void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);
