// CLiveUpdateDlg: the interactive update. A worker reads the download server's update page,
// fetches a newer program installer or database package, or else the table updates; back on
// the user-interface thread the dialog installs the package or merges the tables.
#pragma once

#include <atomic>
#include <memory>

#include "core/Afx.h"
#include "core/Collections.h"
#include "database/DatabaseUpdater.h"
#include "database/StationRecord.h"
#include "database/UpdatePackage.h"
#include "foundation/XmlWebDocument.h"
#include "skin/SkinProgressCtrl.h"
#include "skin/SkinableDialog.h"
#include "system/Thread.h"
#include "ui/Button.h"
#include "ui/Static.h"

// Sent by the worker when its network part is finished (wParam and lParam 0).
#define WM_LIVEUPDATE_DONE 888
// Posted by the worker: wParam a string id for the status line (0 keeps it), lParam the steps
// of the progress bar.
#define WM_LIVEUPDATE_STATUS (WM_APP + 106)
// Polls, while Start waits, for the background update to be idle, and after a Cancel for the
// worker to have ended.
#define IDT_LIVE_UPDATE_WAIT 119
#define LIVE_UPDATE_WAIT_MS 200
// The slices of a table merge that did not end within its first one.
#define IDT_LIVE_UPDATE_MERGE 121
#define LIVE_UPDATE_MERGE_PERIOD_MS 1

// What DownloadFile fetches.
enum LiveUpdateDownloadKind {
  LIVE_UPDATE_PROGRAM_INSTALLER = 0,
  LIVE_UPDATE_DATABASE_PACKAGE = 1,
};

// What the update page announces; a value whose marker is missing is 0 or empty.
struct LiveUpdatePage {
  int nBuild = 0;
  // The page's build was past the largest int: the program is not checked.
  BOOL bSkipBuildCheck = FALSE;
  BOOL bHasExeFile = FALSE;
  CString strExeFile;
  int nDatabaseVersion = 0;
  BOOL bHasDllFile = FALSE;
  CString strDllFile;

  // A build newer than the one given, whether or not a file is named for it.
  BOOL AnnouncesProgram(int nOwnBuild) const;
  // A newer program than the build given, with a file to download.
  BOOL WantsProgram(int nOwnBuild) const;
  // A database more than two versions ahead of the local Station version.
  BOOL WantsPackage(long lLocalVersion) const;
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
  // The text after the first `name="` (one at the very first character does not count) up to
  // the next double quote; FALSE when the marker or its closing quote is missing.
  static BOOL FindMarkerValue(const CString& strText, LPCSTR lpszName, CString& strValue);
  // The C run time's atoi, saturating at the ends of the int range.
  static int SaturatingAtoi(const CString& strText);
  // A download path of the page as it may be put into an address: letters, digits and
  // "-._~/" only, no ".." part, at most 512 characters.
  static BOOL IsSafeDownloadPath(const CString& strPath);

  // The indexes of the local versions, which are kept for ids 9, 14, 15, 1 and 2.
  static constexpr int kVersionCount = 5;
  static constexpr int kBannerTargetIndex = 0;
  static constexpr int kStationIndex = 4;

  // What tests and the tray read.
  BOOL IsWorkerRunning() const { return m_pWorker != nullptr; }
  BOOL IsProgramDownloaded() const { return m_bProgramDownloaded; }
  // The worker delivered and the dialog installed or merged what it brought.
  BOOL IsFinished() const { return m_bFinished; }
  long GetLocalVersion(int nIndex) const { return m_lTableVersions[nIndex]; }

 protected:
  // The download of one kind; made on the user-interface thread before the worker starts.
  virtual CUpdatePackage* NewUpdatePackage(int nKind);

  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnStart();
  afx_msg LRESULT OnUpdateDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWorkerStatus(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCancelButton();
  afx_msg void OnTimer(UINT_PTR nIDEvent);

  CSkinProgressCtrl m_ctlProgress;
  CStatic m_ctlStatus;
  CButton m_btnStart;
  CButton m_btnCancel;
  CString m_strUpdateURL;
  CString m_strUpdateGuid;
  CDatabaseUpdater m_updater;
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

 private:
  // The worker's whole run; its status goes to the dialog as posted messages.
  void RunWorker();
  void PostStatus(UINT nStringId, int nSteps);
  void SetStatus(UINT nStringId);
  void StartWorker();
  // Joins a worker that has ended (or is about to) and forgets it.
  void ReleaseWorker();
  // Any thread: the worker stops at its next check, and whatever it is fetching (the page, a
  // table, a download) ends at once instead of at its time-outs.
  void CancelFetches();
  void InstallPackage();
  // The merge of what the worker fetched, a table at a time, in slices on a quick timer (the
  // dialog's events go on between them); at its end the status says whether rows were written
  // and the run finishes.
  void MergeTables();
  void MergeSlice();
  void EndMergeStep();
  // A merge under way is rolled back: the old versions stay, and the program's writes made
  // meanwhile. A merge whose commit runs already ends with it.
  void StopMerging();
  // The end of a run, after the installation or the merge.
  void FinishRun();
  // The failure line of a download or an installation that did not go through.
  CString FailureText(UINT nStringId, int nResult) const;
  // The status line of a page or table fetch that failed (ERROR_INTERNET_... code).
  static UINT FetchFailureText(DWORD dwError);
  // The last line of a run: whatever failed is said over what the merge or installation said;
  // TRUE when that was a failure.
  BOOL ShowOutcome();
  // After a Cancel: what the stopped worker brought is dropped, nothing runs or is installed.
  void DropDownloads();
  // The background update as the option "valueFive" says.
  void RestoreBackgroundUpdate();

  BOOL m_bFinished = FALSE;
  // The Cancel button's own text, which a finished run turns into "OK".
  CString m_strCancelText;
  // The table being merged (0: none, 1: the link targets, 2: the stations), what was written,
  // and a slice under way (a message box's loop may deliver the timer again).
  int m_nMergeStep = 0;
  BOOL m_bBannersWritten = FALSE;
  BOOL m_bStationsWritten = FALSE;
  BOOL m_bInMergeSlice = FALSE;
  // Start was pressed and waits for the background update to be idle.
  BOOL m_bWaitingForIdle = FALSE;
  // Cancel was pressed while the worker ran; the worker is winding down.
  BOOL m_bStopping = FALSE;
  // Cancel was pressed again while stopping: close once the worker is gone.
  BOOL m_bCloseWhenStopped = FALSE;
  // The downloads of this run and what became of them (UpdatePackageResult; -1 when the page
  // asked for none).
  std::unique_ptr<CUpdatePackage> m_pProgramPackage;
  std::unique_ptr<CUpdatePackage> m_pDatabasePackage;
  int m_nProgramResult = -1;
  int m_nPackageResult = -1;
  // How the page and the table fetches went (ERROR_INTERNET_... codes, 0 when answered).
  DWORD m_dwPageError = 0;
  DWORD m_dwTablesError = 0;
  // The update page, fetched by the worker; here so that Cancel can reach the fetch.
  CXmlWebDocument m_pageDocument;

  DECLARE_MESSAGE_MAP()
};
