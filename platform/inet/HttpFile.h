// CHttpFile: the file object of an HTTP or HTTPS answer.
#pragma once

#include "inet/InternetFile.h"

class CHttpFile : public CInternetFile {
  DECLARE_DYNAMIC(CHttpFile)
 public:
  // The status of the final answer (after the redirects that were followed).
  BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;
  // The address that finally answered.
  CString GetEffectiveURL() const;

 protected:
  friend class CInternetSession;
  using CInternetFile::CInternetFile;
};
