// The link targets, the help page, the first run and the media players of CAppSettings: for now
// the least the shell calls (no table read, no detection).
#include "foundation/AppSettings.h"

#include "foundation/Constants.h"

BOOL CAppSettings::LoadUrlTable() {
  m_bUrlTableDirty = FALSE;
  return TRUE;
}

CString CAppSettings::GetBT016Url() { return m_strBT016; }
CString CAppSettings::GetBT018Url() { return m_strBT018; }
BOOL CAppSettings::OpenHelpFile() { return FALSE; }
BOOL CAppSettings::OpenBT008Url() { return FALSE; }
BOOL CAppSettings::IsFirstRun() { return FALSE; }

void CAppSettings::SetFirstRun(int nFirstRun) {
  DWORD value = (DWORD)nFirstRun;
  WriteDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, "IsFirstRun", &value);
  m_nFirstRun = nFirstRun;
}

BOOL CAppSettings::IsWmpInstalled() { return m_bWmpUsable; }
BOOL CAppSettings::IsRealPlayerInstalled() { return m_bRealUsable; }
