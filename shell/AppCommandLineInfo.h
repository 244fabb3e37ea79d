// CAppCommandLineInfo: the program's command line as switches with their values. A switch
// ("-name" or "/name") gets the value "TRUE"; the first plain word after it becomes its value.
#pragma once

#include "core/Afx.h"
#include "ui/CommandLineInfo.h"

class CAppCommandLineInfo : public CCommandLineInfo {
 public:
  CAppCommandLineInfo();
  ~CAppCommandLineInfo() override;

  void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;
  // The value of a switch (its name without "-" or "/", letter case counts).
  BOOL GetParam(const CString& strName, CString& strValue) const;

  CMapStringToString m_mapSwitches;
  CString m_strLastSwitch;
};
