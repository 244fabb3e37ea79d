#include "database/DBAutoUpdate.h"

#include "resource.h"
#include "shell/MainDialog.h"

IMPLEMENT_DYNAMIC(CDBAutoUpdate, CDialog)

BEGIN_MESSAGE_MAP(CDBAutoUpdate, CDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDBAutoUpdate::CDBAutoUpdate(CMainDialog* pOwner)
    : CDialog(IDD_DB_AUTO_UPDATE, pOwner),
      m_lLocalBannerTargetVersion(1),
      m_lLocalStationVersion(1),
      m_nState(DB_AUTO_WAITING),
      m_bEnabled(TRUE),
      m_lInterval(DB_AUTO_UPDATE_FIRST_WAIT),
      m_bFirstWait(TRUE),
      m_tCycleStart(0),
      m_tNow(0),
      m_bBusy(FALSE),
      m_bWorkerRunning(FALSE),
      m_pOwner(pOwner) {}

CDBAutoUpdate::~CDBAutoUpdate() {}

BOOL CDBAutoUpdate::OnInitDialog() { return CDialog::OnInitDialog(); }
void CDBAutoUpdate::DoDataExchange(CDataExchange*) {}
BOOL CDBAutoUpdate::Start() { return TRUE; }
long CDBAutoUpdate::Rearm() { return m_lLocalStationVersion; }
void CDBAutoUpdate::SetEnabled(BOOL bEnabled) {
  if (bEnabled) Rearm();
  else m_bEnabled = FALSE;
}
void CDBAutoUpdate::Disable() { m_bEnabled = FALSE; }
void CDBAutoUpdate::StopWorker() {}
UINT CDBAutoUpdate::UpdateThreadProc(LPVOID) { return 1; }
void CDBAutoUpdate::OnTimer(UINT_PTR nIDEvent) { CDialog::OnTimer(nIDEvent); }
void CDBAutoUpdate::OnDestroy() { CDialog::OnDestroy(); }
