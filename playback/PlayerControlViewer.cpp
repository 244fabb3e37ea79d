#include "playback/PlayerControlViewer.h"

#include "foundation/AppSettings.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"

IMPLEMENT_DYNAMIC(CPlayerControlViewer, CSkinableDialog)

BEGIN_MESSAGE_MAP(CPlayerControlViewer, CSkinableDialog)
ON_WM_MOUSEMOVE()
ON_WM_HSCROLL()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_CONTROL_STOP, OnStopMessage)
END_MESSAGE_MAP()

CPlayerControlViewer::CPlayerControlViewer(CTabPagesViewer* pFrame)
    : CSkinableDialog(IDD_CONTROL_BAR, nullptr),
      m_pFrame(pFrame),
      m_nLastPolledPos(0),
      m_bMuted(FALSE),
      m_nShownVolume(0),
      m_nCurrentKind(-1) {}

CPlayerControlViewer::~CPlayerControlViewer() = default;

BOOL CPlayerControlViewer::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (!m_pFrame) m_pFrame = dynamic_cast<CTabPagesViewer*>(pParentWnd);
  return CSkinableDialog::Create(nIDTemplate, pParentWnd);
}

BOOL CPlayerControlViewer::PlayStation(CString strStationSN) { return FALSE; }

int CPlayerControlViewer::StartPlayback(CString strSN, CString strName, CString strURL, int nKind, int nLocal,
                                        CString strUnused1, CString strUnused2, int nStatus) {
  return 0;
}

int CPlayerControlViewer::GetPlayerKind(CString strPlayerTypeSN) { return PLAYER_REAL; }
BOOL CPlayerControlViewer::IsStreamURL(CString strURL) { return FALSE; }
BOOL CPlayerControlViewer::IsLocalPath(CString strURL) { return FALSE; }
int CPlayerControlViewer::GetWmpControlSteps() { return 0; }
int CPlayerControlViewer::GetRmControlSteps() { return 0; }
void CPlayerControlViewer::SetWmpControlSteps(int nCode) {}
void CPlayerControlViewer::SetRmControlSteps(int nCode) {}
void CPlayerControlViewer::StopMedia() {}
void CPlayerControlViewer::ResetTransportButtons() {}
void CPlayerControlViewer::EnableDisplayModeButton(BOOL bEnable) {}
void CPlayerControlViewer::ShowAlwaysOnTopButtons(BOOL bOnTop) {}
void CPlayerControlViewer::SetCompactMode(BOOL bCompact) {}
void CPlayerControlViewer::InitVolumeSlider() {}
void CPlayerControlViewer::SetVolumeLabel(int nVolume) {}
BOOL CPlayerControlViewer::IsPlayButtonEnabled() const { return FALSE; }
BOOL CPlayerControlViewer::IsPlayButtonVisible() const { return FALSE; }
BOOL CPlayerControlViewer::IsStopButtonEnabled() const { return FALSE; }
BOOL CPlayerControlViewer::IsStopButtonVisible() const { return FALSE; }
BOOL CPlayerControlViewer::IsFavouritesButtonEnabled() const { return FALSE; }
void CPlayerControlViewer::MoveBar(int x, int y, int cx, int cy) {}

BOOL CPlayerControlViewer::OnCommand(WPARAM wParam, LPARAM lParam) { return CSkinableDialog::OnCommand(wParam, lParam); }
void CPlayerControlViewer::DoDataExchange(CDataExchange* pDX) { CSkinableDialog::DoDataExchange(pDX); }
BOOL CPlayerControlViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  m_nCurrentKind = 0;
  return TRUE;
}
void CPlayerControlViewer::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CSkinableDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}
void CPlayerControlViewer::OnTimer(UINT_PTR nIDEvent) { CSkinableDialog::OnTimer(nIDEvent); }
void CPlayerControlViewer::OnDestroy() { CSkinableDialog::OnDestroy(); }
LRESULT CPlayerControlViewer::OnStopMessage(WPARAM wParam, LPARAM lParam) { return 0; }
void CPlayerControlViewer::OnPlay() {}
void CPlayerControlViewer::OnStop() {}
void CPlayerControlViewer::OnMute(BOOL bMute) {}
void CPlayerControlViewer::ShowFavouritesMenu() {}
void CPlayerControlViewer::ShowDisplayModeMenu() {}
void CPlayerControlViewer::OnSearch() {}
CPlayerScreenViewer* CPlayerControlViewer::Screen() const { return m_pFrame ? m_pFrame->m_pPlayerScreen : nullptr; }
CMainDialog* CPlayerControlViewer::Owner() const { return m_pFrame ? m_pFrame->m_pOwner : nullptr; }
CAppSettings* CPlayerControlViewer::Settings() const { return Owner() ? Owner()->m_pSettings : nullptr; }
CClientDBManager* CPlayerControlViewer::DBManager() const { return Owner() ? Owner()->m_pDBManager : nullptr; }
CStationListPage* CPlayerControlViewer::StationPage() const { return m_pFrame ? m_pFrame->m_pStationPage : nullptr; }
BOOL CPlayerControlViewer::ShowMessage(const CString& strText) { return FALSE; }
BOOL CPlayerControlViewer::ShowMessageStyled(const CString& strText, int nStyle) { return FALSE; }
void CPlayerControlViewer::SelectTab(UINT nCommand) {}
BOOL CPlayerControlViewer::GuardControlCreation(int nKind) { return FALSE; }
void CPlayerControlViewer::CreateButton(CSkinButton& button, UINT nID, UINT nNormal, UINT nHover, UINT nPressed,
                                        UINT nDisabled, int x, int y, const CString& strTip) {}
void CPlayerControlViewer::PlaceButton(CSkinButton& button, int x, int y) {}
