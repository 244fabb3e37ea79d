// CTabPagesViewer: the visible frame with its tabs. For now the least frame the main dialog
// needs: a window from its template that shows itself when the start-up is complete and runs
// the exit command.
#pragma once

#include "core/Afx.h"
#include "skin/SkinableDialog.h"

class CMainDialog;
class CPlayerControlViewer;
class CPlayerScreenViewer;
class CStationListPage;
class CSearchArea;

#define DISPLAY_MODE_NORMAL 202020
#define DISPLAY_MODE_COMPACT 202030
#define TAB_COMMAND_EXIT 2004

class CTabPagesViewer : public CSkinableDialog {
 public:
  CTabPagesViewer(CMainDialog* pOwner, int nDisplayMode);
  ~CTabPagesViewer() override;

  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;
  void SetDisplayMode(int nMode);
  void SelectTab(UINT nCommand);
  void SetAlwaysOnTop(BOOL bOn);

  CMainDialog* m_pOwner;
  int m_nDisplayMode;
  CPlayerControlViewer* m_pControlBar;
  CPlayerScreenViewer* m_pPlayerScreen;
  CStationListPage* m_pStationPage;
  CSearchArea* m_pSearchArea;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnStartupComplete(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
