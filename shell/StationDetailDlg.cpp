#include "shell/StationDetailDlg.h"

#include "resource.h"
#include "ui/DataExchange.h"

IMPLEMENT_DYNAMIC(CStationDetailDlg, CSkinableDialog)

BEGIN_MESSAGE_MAP(CStationDetailDlg, CSkinableDialog)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CStationDetailDlg::CStationDetailDlg(CWnd* pParent, CTabPagesViewer* pFrame, CString strSN, int nListMode,
                                     CString strCategoryValue, CString strListLabel)
    : CSkinableDialog(IDD_STATION_DETAIL, pParent),
      m_strSN(strSN),
      m_bNew(strSN.IsEmpty()),
      m_nListMode(nListMode),
      m_strCategoryValue(strCategoryValue),
      m_strListLabel(strListLabel),
      m_pFrame(pFrame),
      m_bConfirmed(FALSE),
      m_rcWindow{} {}

CStationDetailDlg::~CStationDetailDlg() = default;

void CStationDetailDlg::DoDataExchange(CDataExchange* pDX) { CSkinableDialog::DoDataExchange(pDX); }

BOOL CStationDetailDlg::OnInitDialog() { return CSkinableDialog::OnInitDialog(); }

BOOL CStationDetailDlg::OnCommand(WPARAM wParam, LPARAM lParam) { return TRUE; }

void CStationDetailDlg::Validate() {}

BOOL CStationDetailDlg::SaveStation() { return FALSE; }

BOOL CStationDetailDlg::IsModified() { return FALSE; }

CString CStationDetailDlg::MakeUserSN(CString strPrefix, int nNumber) {
  CString sn;
  sn.Format("%s%05d", (LPCSTR)strPrefix, nNumber);
  return sn;
}

void CStationDetailDlg::OnCloseButton() {}

void CStationDetailDlg::ShowCompact() {}

void CStationDetailDlg::ShowExpanded() {}

BOOL CStationDetailDlg::IsStreamURLFormat(const CString& strURL) { return FALSE; }

BOOL CStationDetailDlg::IsRealMediaURL(const CString& strURL) { return FALSE; }

int CStationDetailDlg::FindFreeUserNumber(const std::function<int(int)>& probe) { return -1; }

void CStationDetailDlg::OnOK() {
  if (m_bConfirmed)
    CSkinableDialog::OnOK();
  else
    CSkinableDialog::OnCancel();
}

void CStationDetailDlg::OnMouseMove(UINT nFlags, CPoint point) {}

CClientDBManager* CStationDetailDlg::GetDBManager() { return nullptr; }

BOOL CStationDetailDlg::ShowMessage(const CString& strText) { return FALSE; }
