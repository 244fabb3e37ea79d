// CTrayIconWnd: a hidden window that owns the program's notification-area icon, shows the tray
// menu and is the single entry to the interactive live update.
#pragma once

#include "core/Afx.h"
#include "ui/Dialog.h"
#include "ui/NotifyIcon.h"

class CLiveUpdateDlg;
class CMainDialog;

#define WM_TRAY_NOTIFY (WM_APP + 1)
#define TRAY_ICON_UID 128

class CTrayIconWnd : public CDialog {
 public:
  explicit CTrayIconWnd(CMainDialog* pMainDialog);
  ~CTrayIconWnd() override;

  BOOL AddIcon();
  BOOL RemoveIcon();
  BOOL ShowTrayMenu();
  void RunLiveUpdate();

  // Not called by the program: the hidden window made without the icon step (TRUE when it
  // exists), the icon loaded into the member, three members that answer TRUE, one that does
  // nothing, and the main dialog's about box.
  BOOL CreateTrayWindow();
  BOOL LoadTrayIcon();
  BOOL Reserved1() { return TRUE; }
  BOOL Reserved2() { return TRUE; }
  BOOL Reserved3() { return TRUE; }
  void Reserved4() {}
  void ShowAbout();

  CMainDialog* m_pMainDialog;
  BOOL m_bWindowCreated;
  HICON m_hIcon;
  NOTIFYICONDATA m_IconData;
  BOOL m_bLiveUpdateRunning;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The live update dialog, shown modally over the parent.
  virtual CLiveUpdateDlg* NewLiveUpdateDlg(CWnd* pParent);

  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnUpdateLanguageMenu(CCmdUI* pCmdUI);
  afx_msg void OnSelectLanguage(UINT nID);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void FillIconData();
};
