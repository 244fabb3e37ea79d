/*
 * Stores switches in a map, with m_strLastSwitch holding the one still waiting for its value.
 */
#include "shell/AppCommandLineInfo.h"

CAppCommandLineInfo::CAppCommandLineInfo() : m_mapSwitches(10) {}

CAppCommandLineInfo::~CAppCommandLineInfo() = default;

void CAppCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag) {
    m_mapSwitches.SetAt(pszParam, "TRUE");
    m_strLastSwitch = pszParam;
  } else if (!m_strLastSwitch.IsEmpty()) {
    // After "-a b c", a holds b; c finds no waiting switch and goes to the base class alone.
    m_mapSwitches.SetAt(m_strLastSwitch, pszParam);
    m_strLastSwitch.Empty();
  }
  CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

BOOL CAppCommandLineInfo::GetParam(const CString& strName, CString& strValue) const {
  return m_mapSwitches.Lookup(strName, strValue);
}
