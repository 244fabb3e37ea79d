/*
 * Puts the player's icon in the notification area and turns clicks on it into actions of the main
 * dialog. AddIcon makes the hidden window and registers the icon; the shell then reports mouse
 * events through WM_TRAY_NOTIFY, a left press showing the main window and a right press opening
 * the menu. Menu choices come back to OnCommand, except the language IDs, which the message map
 * hands to the language support object.
 */
#include "shell/TrayIconWnd.h"

#include <cstring>
#include <memory>

#include "database/DBAutoUpdate.h"
#include "database/LiveUpdateDlg.h"
#include "foundation/LanguageSupport.h"
#include "playback/PlayerControlViewer.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/TabPagesViewer.h"
#include "system/Tick.h"
#include "ui/Menu.h"

BEGIN_MESSAGE_MAP(CTrayIconWnd, CDialog)
  ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
  ON_UPDATE_COMMAND_UI(ID_TRAY_LANGUAGE, OnUpdateLanguageMenu)
  ON_COMMAND_RANGE(LANGUAGE_MENU_FIRST_ID, 0x6FFF, OnSelectLanguage)
  ON_WM_INITMENUPOPUP()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTrayIconWnd::CTrayIconWnd(CMainDialog* pMainDialog)
    : CDialog(IDD_TRAY_ICON_OWNER, pMainDialog),
      m_pMainDialog(pMainDialog),
      m_bWindowCreated(FALSE),
      m_hIcon(nullptr),
      m_IconData{},
      m_bLiveUpdateRunning(FALSE) {
  LoadTrayIcon();
}

CTrayIconWnd::~CTrayIconWnd() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CTrayIconWnd::DoDataExchange(CDataExchange* pDX) {}

void CTrayIconWnd::FillIconData() {
  // Zeroing first also terminates the tip: strncpy copies at most one byte less than the field
  // holds, so the last byte stays zero.
  std::memset(&m_IconData, 0, sizeof m_IconData);
  m_IconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
  m_IconData.hWnd = GetSafeHwnd();
  m_IconData.uID = TRAY_ICON_UID;
  m_IconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_IconData.uCallbackMessage = WM_TRAY_NOTIFY;
  m_IconData.hIcon = m_hIcon;
  CString suffix;
  suffix.LoadString(IDS_TRAY_TIP_SUFFIX);
  CString tip = CString(MAIN_DIALOG_TITLE) + suffix;
  std::strncpy(m_IconData.szTip, tip, sizeof m_IconData.szTip - 1);
}

BOOL CTrayIconWnd::CreateTrayWindow() {
  if (m_bWindowCreated) return TRUE;
  if (!Create(IDD_TRAY_ICON_WND, nullptr)) return FALSE;
  m_bWindowCreated = TRUE;
  UpdateWindow();
  return TRUE;
}

BOOL CTrayIconWnd::LoadTrayIcon() {
  if (AfxGetApp()) m_hIcon = AfxGetApp()->LoadIcon(IDI_TRAY);
  return m_hIcon != nullptr;
}

BOOL CTrayIconWnd::AddIcon() {
  if (!m_bWindowCreated) {
    if (!CreateTrayWindow()) return FALSE;
    // The constructor's attempt loads nothing when the application object does not exist yet, so
    // it is repeated here.
    if (!m_hIcon) LoadTrayIcon();
  }
  FillIconData();
  return Shell_NotifyIcon(NIM_ADD, &m_IconData);
}

// The shell finds the icon by the window and ID in m_IconData, so this works only after AddIcon
// has filled them in.
BOOL CTrayIconWnd::RemoveIcon() { return Shell_NotifyIcon(NIM_DELETE, &m_IconData); }

LRESULT CTrayIconWnd::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
  // Exceptions from the two actions end here instead of passing into the message dispatch; the
  // click is then dropped.
  try {
    if (lParam == WM_LBUTTONDOWN) {
      m_pMainDialog->ShowMainWindow(TRUE, TRUE);
    } else if (lParam == WM_RBUTTONDOWN) {
      ShowTrayMenu();
    }
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return 0;
}

BOOL CTrayIconWnd::ShowTrayMenu() {
  CMenu menu;
  if (!menu.LoadMenu(IDR_TRAY_MENU)) return FALSE;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return FALSE;
  // Only the entry that would change something stays: Show while the main window is hidden, Hide
  // while it is shown.
  if (!m_pMainDialog->m_bShown)
    popup->RemoveMenu(ID_TRAY_HIDE, MF_BYCOMMAND);
  else
    popup->RemoveMenu(ID_TRAY_SHOW, MF_BYCOMMAND);
  POINT pt{};
  GetCursorPos(&pt);
  // Without the foreground, Windows would leave the menu open when the user clicks elsewhere.
  SetForegroundWindow();
  BOOL tracked = popup->TrackPopupMenu(TPM_LEFTALIGN, pt.x, pt.y, this);
  menu.DestroyMenu();
  return tracked;
}

// A dialog does not ask its commands' update handlers by itself; the tray menu is built when
// it opens, so every item of the opening pop-up asks here.
void CTrayIconWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  if (!pPopupMenu || bSysMenu) return;
  UINT count = pPopupMenu->GetMenuItemCount();
  for (UINT i = 0; i < count; ++i) {
    UINT id = pPopupMenu->GetMenuItemID((int)i);
    // Separators report ID 0 and items that open a submenu report -1; neither has a command to
    // update.
    if (id == 0 || id == (UINT)-1) continue;
    CCmdUI state;
    state.m_nID = id;
    state.m_nIndex = i;
    state.m_pMenu = pPopupMenu;
    state.DoUpdate(this);
  }
}

void CTrayIconWnd::OnUpdateLanguageMenu(CCmdUI* pCmdUI) {
  if (auto* app = dynamic_cast<CQuovantaApp*>(AfxGetApp()))
    app->m_LanguageSupport.CreateLanguageMenu(pCmdUI, LANGUAGE_MENU_FIRST_ID);
}

// The range starts at the same LANGUAGE_MENU_FIRST_ID that CreateLanguageMenu is given, so the two
// must change together.
void CTrayIconWnd::OnSelectLanguage(UINT nID) {
  if (auto* app = dynamic_cast<CQuovantaApp*>(AfxGetApp())) app->m_LanguageSupport.OnLanguageCommand(nID, FALSE);
}

BOOL CTrayIconWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  switch (id) {
    case ID_TRAY_SHOW: m_pMainDialog->ShowMainWindow(TRUE, TRUE); break;
    case ID_TRAY_HIDE: m_pMainDialog->ShowMainWindow(FALSE, FALSE); break;
    case ID_TRAY_LIVE_UPDATE: RunLiveUpdate(); break;
    case ID_TRAY_WEBSITE:
      if (m_pMainDialog->m_pSettings) m_pMainDialog->m_pSettings->OpenBT008Url();
      break;
    case ID_TRAY_HELP:
      if (m_pMainDialog->m_pSettings) m_pMainDialog->m_pSettings->OpenHelpFile();
      break;
    case ID_TRAY_ABOUT: m_pMainDialog->ShowAbout(); break;
    case ID_TRAY_EXIT: {
      AfxGetApp()->DoWaitCursor(1);
      CTabPagesViewer* frame = m_pMainDialog->m_pFrame;
      if (frame && frame->m_pControlBar) frame->m_pControlBar->StopMedia();
      Sleep(500);
      // The icon goes before the exit starts, and this case returns at once, skipping the focus
      // change and base call below.
      RemoveIcon();
      AfxGetApp()->DoWaitCursor(-1);
      m_pMainDialog->ExitProgram();
      return FALSE;
    }
    default: break;
  }
  m_pMainDialog->SetFocus();
  return CDialog::OnCommand(wParam, lParam);
}

CLiveUpdateDlg* CTrayIconWnd::NewLiveUpdateDlg(CWnd* pParent) { return new CLiveUpdateDlg(pParent); }

void CTrayIconWnd::RunLiveUpdate() {
  // DoModal pumps messages, so the tray menu can ask for the update again while the dialog is
  // open; the flag turns that request away.
  if (m_bLiveUpdateRunning) return;
  m_bLiveUpdateRunning = TRUE;
  if (m_pMainDialog->m_pDBAutoUpdate) m_pMainDialog->m_pDBAutoUpdate->Disable();
  std::unique_ptr<CLiveUpdateDlg> dialog(NewLiveUpdateDlg(m_pMainDialog->m_pFrame));
  dialog->DoModal();
  m_bLiveUpdateRunning = FALSE;
}

void CTrayIconWnd::ShowAbout() { m_pMainDialog->ShowAbout(); }

void CTrayIconWnd::OnDestroy() { CDialog::OnDestroy(); }
