#include "shell/MainDialog.h"

IMPLEMENT_DYNAMIC(CMainDialog, CSkinableDialog)

CMainDialog::CMainDialog(UINT nIDTemplate, CWnd* pParentWnd) : CSkinableDialog(nIDTemplate, pParentWnd) {}

CMainDialog::~CMainDialog() = default;

void CMainDialog::ShowMainWindow(BOOL bShow, BOOL bKeepTaskbar) {
  if (!m_hWnd) return;
  if (bShow) {
    ShowWindow(SW_RESTORE);
    ShowWindow(SW_SHOW);
  } else {
    ShowWindow(SW_MINIMIZE);
    ShowWindow(SW_HIDE);
  }
}
