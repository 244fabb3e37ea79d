// CLiveUpdateDlg: the interactive update. A worker reads the download server's update page,
// fetches a newer program installer or database package, or else the table updates; back on
// the user-interface thread the dialog installs the package or merges the tables.
#pragma once

#include <atomic>

#include "core/Afx.h"
#include "core/Collections.h"
#include "database/StationRecord.h"
#include "skin/SkinProgressCtrl.h"
#include "skin/SkinableDialog.h"
#include "system/Thread.h"
#include "ui/Button.h"
#include "ui/Static.h"

// Sent by the worker when its network part is finished (wParam and lParam 0).
#define WM_LIVEUPDATE_DONE 888

// What DownloadFile fetches.
enum LiveUpdateDownloadKind {
  LIVE_UPDATE_PROGRAM_INSTALLER = 0,
  LIVE_UPDATE_DATABASE_PACKAGE = 1,
};

// The values the update page announces, each empty or 0 when its marker is absent.
struct LiveUpdatePage {
  int nBuild = 0;
  // The build check is skipped (the page's build was past the largest int).
  BOOL bSkipBuildCheck = FALSE;
  CString strExeFile;
  int nDatabaseVersion = 0;
  CString strDllFile;
  BOOL bHasDllFile = FALSE;
};

class CLiveUpdateDlg : public CSkinableDialog {
  DECLARE_DYNAMIC(CLiveUpdateDlg)
 public:
  explicit CLiveUpdateDlg(CWnd* pParent);
  ~CLiveUpdateDlg() override;

  BOOL OnInitDialog() override;
  void ReadTableVersions();
  void InitControls();
  static UINT UpdateThreadProc(LPVOID pParam);
  BOOL DownloadFile(CString strPath, int nKind, int nAttempt);
  BOOL BackupUserData();
  BOOL RunAndWait(CString strCommandLine);
  int GetProgramBuild();
  BOOL CloseChannelDatabase();
  BOOL OpenChannelDatabase();

  // The markers of the update page, read without ever going past the text.
  static LiveUpdatePage ParseUpdatePage(const CString& strText);
  // The text after the first `name="` (not at the very start) up to the next quote; FALSE when
  // the marker or its closing quote is missing.
  static BOOL FindMarkerValue(const CString& strText, LPCSTR lpszName, CString& strValue);
  // atoi of the C run time, saturating at the int range.
  static int SaturatingAtoi(const CString& strText);

  // The local versions of ids 9, 14, 15, 1 and 2, in that order.
  static constexpr int kVersionCount = 5;
  static constexpr int kBannerTargetIndex = 0;
  static constexpr int kStationIndex = 4;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnStart();
  afx_msg LRESULT OnUpdateDone(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCancelButton();

  CSkinProgressCtrl m_ctlProgress;
  CStatic m_ctlStatus;
  CButton m_btnStart;
  CButton m_btnCancel;
  CString m_strUpdateURL;
  CString m_strUpdateGuid;
  // needs: CDatabaseUpdater m_updater;
  CList<CString, const CString&> m_lstFavourites;
  CList<CStationRecord, const CStationRecord&> m_lstUserStations;
  CWinThread* m_pWorker;
  long m_lTableVersions[kVersionCount];
  std::atomic<BOOL> m_bCancel;
  BOOL m_bProgramDownloaded;
  BOOL m_bDatabaseDownloaded;
  CString m_strDownloadFolder;
  CStatic m_ctlVersion;
  // The window given at construction.
  CWnd* m_pParent;

  DECLARE_MESSAGE_MAP()
};
