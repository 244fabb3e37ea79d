#include "skin/PopupDlg.h"

#include "resource.h"

IMPLEMENT_DYNAMIC(CPopupDlg, CDialog)

CPopupDlg::CPopupDlg(CWnd* pParent) : CDialog(IDD_POPUP, pParent) {}

CPopupDlg::~CPopupDlg() = default;

// Escape keeps the dialog for the next page.
void CPopupDlg::OnCancel() { ShowWindow(SW_HIDE); }
