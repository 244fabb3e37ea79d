#include "shell/TabPagesViewer.h"

#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "shell/MainDialog.h"
#include "shell/SearchArea.h"
#include "shell/StationListPage.h"
#include "shell/TrayIconWnd.h"
#include "system/Tick.h"

BEGIN_MESSAGE_MAP(CTabPagesViewer, CSkinableDialog)
  ON_MESSAGE(WM_STARTUP_COMPLETE, OnStartupComplete)
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CTabPagesViewer::CTabPagesViewer(CMainDialog* pOwner, int nDisplayMode)
    : CSkinableDialog(0, pOwner),
      m_pOwner(pOwner),
      m_nDisplayMode(nDisplayMode),
      m_pControlBar(nullptr),
      m_pPlayerScreen(nullptr),
      m_pStationPage(nullptr),
      m_pSearchArea(nullptr) {}

CTabPagesViewer::~CTabPagesViewer() {
  delete m_pControlBar;
  delete m_pPlayerScreen;
  delete m_pStationPage;
  delete m_pSearchArea;
}

BOOL CTabPagesViewer::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return CSkinableDialog::Create(nIDTemplate, pParentWnd);
}

BOOL CTabPagesViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  m_pControlBar = new CPlayerControlViewer();
  m_pPlayerScreen = new CPlayerScreenViewer();
  m_pStationPage = new CStationListPage();
  m_pSearchArea = new CSearchArea();
  return TRUE;
}

void CTabPagesViewer::SetDisplayMode(int nMode) { m_nDisplayMode = nMode; }

void CTabPagesViewer::SetAlwaysOnTop(BOOL bOn) {
  SetWindowPos(bOn ? &CWnd::wndTopMost : &CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CTabPagesViewer::SelectTab(UINT nCommand) {
  if (nCommand != TAB_COMMAND_EXIT) return;
  ShowWindow(SW_HIDE);
  if (m_pControlBar) m_pControlBar->StopMedia();
  Sleep(300);
  if (m_pOwner && m_pOwner->m_pTrayIconWnd) m_pOwner->m_pTrayIconWnd->RemoveIcon();
  if (m_pOwner) m_pOwner->ExitProgram();
}

LRESULT CTabPagesViewer::OnStartupComplete(WPARAM wParam, LPARAM lParam) {
  ShowWindow(SW_SHOW);
  return 0;
}

// The window's close box ends the program like the exit button.
void CTabPagesViewer::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == SC_CLOSE) {
    SelectTab(TAB_COMMAND_EXIT);
    return;
  }
  CSkinableDialog::OnSysCommand(nID, lParam);
}
