#include "database/LiveUpdateDlg.h"

#include <climits>

#include "resource.h"
#include "ui/DataExchange.h"

IMPLEMENT_DYNAMIC(CLiveUpdateDlg, CSkinableDialog)

BEGIN_MESSAGE_MAP(CLiveUpdateDlg, CDialog)
  ON_BN_CLICKED(IDOK, OnStart)
  ON_BN_CLICKED(IDCANCEL, OnCancelButton)
  ON_MESSAGE(WM_LIVEUPDATE_DONE, OnUpdateDone)
END_MESSAGE_MAP()

CLiveUpdateDlg::CLiveUpdateDlg(CWnd* pParent)
    : CSkinableDialog(IDD_LIVE_UPDATE, pParent),
      m_pWorker(nullptr),
      m_bCancel(FALSE),
      m_bProgramDownloaded(FALSE),
      m_bDatabaseDownloaded(FALSE),
      m_pParent(pParent) {
  for (long& lVersion : m_lTableVersions) lVersion = 1;
}

CLiveUpdateDlg::~CLiveUpdateDlg() = default;

void CLiveUpdateDlg::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIVE_UPDATE_PROGRESS, m_ctlProgress);
  DDX_Control(pDX, IDC_LIVE_UPDATE_STATUS, m_ctlStatus);
  DDX_Control(pDX, IDOK, m_btnStart);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_LIVE_UPDATE_VERSION, m_ctlVersion);
}

BOOL CLiveUpdateDlg::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  ReadTableVersions();
  InitControls();
  m_bProgramDownloaded = FALSE;
  m_bDatabaseDownloaded = FALSE;
  return TRUE;
}

void CLiveUpdateDlg::ReadTableVersions() {}

void CLiveUpdateDlg::InitControls() {}

void CLiveUpdateDlg::OnStart() {}

UINT CLiveUpdateDlg::UpdateThreadProc(LPVOID pParam) { return 0; }

BOOL CLiveUpdateDlg::DownloadFile(CString strPath, int nKind, int nAttempt) { return FALSE; }

LRESULT CLiveUpdateDlg::OnUpdateDone(WPARAM wParam, LPARAM lParam) { return 1; }

BOOL CLiveUpdateDlg::BackupUserData() { return FALSE; }

BOOL CLiveUpdateDlg::RunAndWait(CString strCommandLine) { return FALSE; }

int CLiveUpdateDlg::GetProgramBuild() { return 0; }

void CLiveUpdateDlg::OnCancelButton() { OnCancel(); }

void CLiveUpdateDlg::OnCancel() { EndDialog(IDCANCEL); }

void CLiveUpdateDlg::OnOK() { EndDialog(IDOK); }

BOOL CLiveUpdateDlg::CloseChannelDatabase() { return FALSE; }

BOOL CLiveUpdateDlg::OpenChannelDatabase() { return FALSE; }

LiveUpdatePage CLiveUpdateDlg::ParseUpdatePage(const CString& strText) { return LiveUpdatePage(); }

BOOL CLiveUpdateDlg::FindMarkerValue(const CString& strText, LPCSTR lpszName, CString& strValue) { return FALSE; }

int CLiveUpdateDlg::SaturatingAtoi(const CString& strText) { return 0; }
