#include "database/LiveUpdateDlg.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "database/ClientDBManager.h"
#include "database/DBAutoUpdate.h"
#include "database/DbTableId.h"
#include "database/MyFavourLinkRecordset.h"
#include "database/StationRecordset.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "foundation/FileVersion.h"
#include "foundation/FreeHelpers.h"
#include "foundation/XmlWebDocument.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "skin/QuovantaMessageDlg.h"
#include "system/Process.h"
#include "system/SpecialFolders.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"
#include "ui/WinApp.h"

namespace {

constexpr COLORREF kBarColor = 0x0000FF00;
constexpr int kProgressStep = 10;
constexpr char kInstallerArguments[] = "/verysilent /suppressmsgboxes /nocancel";
constexpr char kProgramInstallerName[] = "update_exe.exe";
constexpr char kDatabasePackageName[] = "update_dll.exe";
// The page is small; a slow or silent server must not hold the worker for long.
constexpr DWORD kPageConnectTimeoutMs = 10000;
constexpr DWORD kPageReceiveTimeoutMs = 15000;
constexpr DWORD kPageTotalTimeoutMs = 30000;
constexpr int kMaxDownloadPath = 512;

CMainDialog* MainDialog() { return dynamic_cast<CMainDialog*>(AfxGetMainWnd()); }

CClientDBManager* DBManager() {
  CMainDialog* main = MainDialog();
  return main ? main->m_pDBManager : nullptr;
}

CDBAutoUpdate* AutoUpdate() {
  CMainDialog* main = MainDialog();
  return main ? main->m_pDBAutoUpdate : nullptr;
}

// The host (and port) of an address, with or without its scheme, in lower case.
CString HostOf(const CString& strUrl) {
  CString host = strUrl;
  const int nScheme = host.Find("://");
  if (nScheme >= 0) host = host.Mid(nScheme + 3);
  const int nEnd = host.FindOneOf("/?#");
  if (nEnd >= 0) host = host.Left(nEnd);
  host.MakeLower();
  return host;
}

}  // namespace

BOOL LiveUpdatePage::AnnouncesProgram(int nOwnBuild) const {
  return !bSkipBuildCheck && nBuild != 0 && nOwnBuild < nBuild;
}

BOOL LiveUpdatePage::WantsProgram(int nOwnBuild) const { return AnnouncesProgram(nOwnBuild) && bHasExeFile; }

BOOL LiveUpdatePage::WantsPackage(long lLocalVersion) const {
  // Versions are ints on the wire; the difference is taken in 64 bits so that it cannot wrap.
  const long long lLocal = lLocalVersion < INT_MIN ? INT_MIN : lLocalVersion > INT_MAX ? INT_MAX : lLocalVersion;
  return (long long)nDatabaseVersion - lLocal > 2 && bHasDllFile;
}

IMPLEMENT_DYNAMIC(CLiveUpdateDlg, CSkinableDialog)

// No skin: the dialog keeps the standard dialog's handling, not the skinned base's.
BEGIN_MESSAGE_MAP(CLiveUpdateDlg, CDialog)
  ON_BN_CLICKED(IDOK, OnStart)
  ON_BN_CLICKED(IDCANCEL, OnCancelButton)
  ON_MESSAGE(WM_LIVEUPDATE_DONE, OnUpdateDone)
  ON_MESSAGE(WM_LIVEUPDATE_STATUS, OnWorkerStatus)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CLiveUpdateDlg::CLiveUpdateDlg(CWnd* pParent)
    : CSkinableDialog(IDD_LIVE_UPDATE, pParent),
      m_pWorker(nullptr),
      m_bCancel(FALSE),
      m_bProgramDownloaded(FALSE),
      m_bDatabaseDownloaded(FALSE),
      m_pParent(pParent) {
  for (long& lVersion : m_lTableVersions) lVersion = 1;
  m_pageDocument.SetTimeouts(kPageConnectTimeoutMs, kPageReceiveTimeoutMs, kPageTotalTimeoutMs);
  if (CMainDialog* main = MainDialog()) {
    if (main->m_pSettings) m_strUpdateURL = main->m_pSettings->GetBT011Url();
    m_strUpdateGuid = main->GetUpdateGuid();
  }
  if (CDBAutoUpdate* autoUpdate = AutoUpdate()) autoUpdate->SetEnabled(FALSE);
}

CLiveUpdateDlg::~CLiveUpdateDlg() {
  // The dialog never ends while its worker runs; this only guards an end forced from outside
  // (the program quitting inside the modal loop). The worker posts, never sends, so it cannot
  // be waiting for this thread.
  if (m_pWorker) {
    CancelFetches();
    ReleaseWorker();
    DropDownloads();
  }
}

void CLiveUpdateDlg::CancelFetches() {
  // The flag first: a fetch that ends by the cancel finds the worker asked to stop.
  m_bCancel = TRUE;
  m_pageDocument.Cancel();
  m_updater.Cancel();
  if (m_pProgramPackage) m_pProgramPackage->Cancel();
  if (m_pDatabasePackage) m_pDatabasePackage->Cancel();
}

void CLiveUpdateDlg::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIVE_UPDATE_PROGRESS, m_ctlProgress);
  DDX_Control(pDX, IDC_LIVE_UPDATE_STATUS, m_ctlStatus);
  DDX_Control(pDX, IDOK, m_btnStart);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_LIVE_UPDATE_VERSION, m_ctlVersion);
}

BOOL CLiveUpdateDlg::OnInitDialog() {
  char szFolder[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, szFolder, CSIDL_COMMON_APPDATA, FALSE);
  m_strDownloadFolder = CString(szFolder) + "Quovantero/";
  CSkinableDialog::OnInitDialog();
  ReadTableVersions();
  InitControls();
  m_bProgramDownloaded = FALSE;
  m_bDatabaseDownloaded = FALSE;
  return TRUE;
}

void CLiveUpdateDlg::ReadTableVersions() {
  CClientDBManager* manager = DBManager();
  if (!manager) return;
  m_updater.m_pDBManager = manager;
  m_updater.LoadUpdateServerAddress();
  static const int kIds[kVersionCount] = {DBT_BANNER, DBT_PLAYERTYPE, DBT_STATIONTYPE,
                                          DBT_CATEGORY, DBT_STATION};
  for (int i = 0; i < kVersionCount; ++i) m_lTableVersions[i] = manager->GetTableVersion(kIds[i]);
}

void CLiveUpdateDlg::InitControls() {
  m_ctlProgress.SetRange(0, 100);
  m_ctlProgress.SetStep(kProgressStep);
  m_ctlProgress.SetPos(0);
  m_ctlProgress.SetBarColor(kBarColor);
  m_ctlProgress.SetKeepTransparentStyle(TRUE);
  m_ctlProgress.ShowWindow(SW_SHOW);
  HICON hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
  SetIcon(hIcon, FALSE);
  SetIcon(hIcon, TRUE);
  m_ctlVersion.SetWindowText(IntToString((int)m_lTableVersions[kStationIndex]));
  m_btnCancel.GetWindowText(m_strCancelText);
}

void CLiveUpdateDlg::OnStart() {
  if (m_pWorker || m_bWaitingForIdle) return;
  m_btnStart.EnableWindow(FALSE);
  // A new run after one that did not complete: the button cancels again.
  if (m_bFinished) m_btnCancel.SetWindowText(m_strCancelText);
  m_ctlProgress.SetPos(0);
  // No worker runs, so no cancel of the last run can come any more.
  m_bCancel = FALSE;
  m_pageDocument.ResetCancel();
  m_updater.ResetCancel();
  m_bProgramDownloaded = FALSE;
  m_bDatabaseDownloaded = FALSE;
  m_nProgramResult = -1;
  m_nPackageResult = -1;
  m_dwPageError = 0;
  m_dwTablesError = 0;
  m_bFinished = FALSE;
  // Fresh downloads each run; the last run's private folders go with their packages.
  m_pProgramPackage.reset(NewUpdatePackage(LIVE_UPDATE_PROGRAM_INSTALLER));
  m_pDatabasePackage.reset(NewUpdatePackage(LIVE_UPDATE_DATABASE_PACKAGE));
  SetStatus(IDS_UPDATING_IN_PROGRESS);
  // The background update must be idle before the worker starts, so that the two never fetch
  // at once. Its timer runs on this thread, so the wait goes through the message loop.
  m_bWaitingForIdle = TRUE;
  AfxDoWaitCursor(1);
  OnTimer(IDT_LIVE_UPDATE_WAIT);
  if (m_bWaitingForIdle) SetTimer(IDT_LIVE_UPDATE_WAIT, LIVE_UPDATE_WAIT_MS, nullptr);
}

void CLiveUpdateDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == IDT_LIVE_UPDATE_MERGE) {
    if (m_bInMergeSlice) return;
    m_bInMergeSlice = TRUE;
    MergeSlice();
    m_bInMergeSlice = FALSE;
    if (!m_nMergeStep) {
      KillTimer(IDT_LIVE_UPDATE_MERGE);
      FinishRun();
    }
    return;
  }
  if (nIDEvent != IDT_LIVE_UPDATE_WAIT) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  if (m_bWaitingForIdle) {
    CDBAutoUpdate* autoUpdate = AutoUpdate();
    if (autoUpdate) {
      autoUpdate->SetEnabled(FALSE);
      if (!autoUpdate->IsIdle()) return;
    }
    KillTimer(IDT_LIVE_UPDATE_WAIT);
    m_bWaitingForIdle = FALSE;
    AfxDoWaitCursor(-1);
    StartWorker();
    return;
  }
  if (m_bStopping && m_pWorker && WaitForSingleObject(m_pWorker->m_hThread, 0) == WAIT_OBJECT_0) {
    KillTimer(IDT_LIVE_UPDATE_WAIT);
    ReleaseWorker();
    // A cancelled run leaves nothing behind to run or install, however far it got.
    DropDownloads();
    m_bStopping = FALSE;
    m_bCancel = FALSE;
    m_btnStart.EnableWindow(TRUE);
    if (m_bCloseWhenStopped) OnCancel();
  }
}

CUpdatePackage* CLiveUpdateDlg::NewUpdatePackage(int nKind) { return new CUpdatePackage(nKind); }

void CLiveUpdateDlg::StartWorker() {
  CWinThread* worker = AfxBeginThread(&CLiveUpdateDlg::UpdateThreadProc, this, THREAD_PRIORITY_NORMAL, 0,
                                      CREATE_SUSPENDED);
  if (!worker) {
    m_btnStart.EnableWindow(TRUE);
    return;
  }
  // Kept until joined: the dialog waits on the thread before it forgets it.
  worker->m_bAutoDelete = FALSE;
  m_pWorker = worker;
  SetThreadName(worker->m_nThreadID, "getupdate");
  worker->ResumeThread();
}

void CLiveUpdateDlg::ReleaseWorker() {
  if (!m_pWorker) return;
  WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
  delete m_pWorker;
  m_pWorker = nullptr;
}

UINT CLiveUpdateDlg::UpdateThreadProc(LPVOID pParam) {
  static_cast<CLiveUpdateDlg*>(pParam)->RunWorker();
  return 0;
}

void CLiveUpdateDlg::PostStatus(UINT nStringId, int nSteps) {
  if (m_bCancel) return;
  ::PostMessage(m_hWnd, WM_LIVEUPDATE_STATUS, nStringId, nSteps);
}

void CLiveUpdateDlg::SetStatus(UINT nStringId) { m_ctlStatus.SetWindowText(LoadText(nStringId)); }

LRESULT CLiveUpdateDlg::OnWorkerStatus(WPARAM wParam, LPARAM lParam) {
  // A cancelled worker's last words are not shown over the cancel notice.
  if (m_bStopping) return 0;
  if (wParam) SetStatus((UINT)wParam);
  for (LPARAM i = 0; i < lParam; ++i) m_ctlProgress.StepIt();
  return 0;
}

void CLiveUpdateDlg::RunWorker() {
  const CString strPageUrl = GetLiveUpdatePageUrl();
  m_pageDocument.LoadFromUrl(strPageUrl);
  if (m_bCancel) return;
  // Only a page that came whole is read: a cut one may have lost the end of a marker's value.
  // A failed fetch is said by the run's last line, once the dialog is ready again.
  m_dwPageError = m_pageDocument.m_dwFetchError;
  if (m_dwPageError) PostStatus(0, 1);
  if (!m_dwPageError && !m_pageDocument.m_strRawText.IsEmpty()) {
    const LiveUpdatePage info = ParseUpdatePage(m_pageDocument.m_strRawText);
    const int nOwnBuild = GetProgramBuild();
    if (info.WantsProgram(nOwnBuild)) {
      // Only the build the page announces, and only one newer than this program, may run.
      if (m_pProgramPackage) m_pProgramPackage->SetAcceptedNumber(nOwnBuild, info.nBuild);
      m_bProgramDownloaded = DownloadFile(info.strExeFile, LIVE_UPDATE_PROGRAM_INSTALLER, 0);
    } else if (info.AnnouncesProgram(nOwnBuild)) {
      // A newer build with nothing to fetch is no up-to-date program.
      m_nProgramResult = UPR_NOT_OFFERED;
    }
    if (m_bCancel) return;
    // A download that failed or did not verify is said as such, never "up to date".
    UINT nProgramStatus = IDS_PROGRAM_FILE_UP_TO_DATE;
    if (m_bProgramDownloaded)
      nProgramStatus = IDS_PROGRAM_FILE_DOWNLOADED;
    else if (m_nProgramResult >= 0)
      nProgramStatus = IDS_INSTALLER_REJECTED;
    PostStatus(nProgramStatus, 1);
    if (info.WantsPackage(m_lTableVersions[kStationIndex])) {
      PostStatus(IDS_DOWNLOADING_DATABASE, 0);
      if (m_pDatabasePackage) m_pDatabasePackage->SetAcceptedNumber(m_lTableVersions[kStationIndex], 0);
      m_bDatabaseDownloaded = DownloadFile(info.strDllFile, LIVE_UPDATE_DATABASE_PACKAGE, 0);
    }
    if (m_bCancel) return;
  }
  if (!m_bDatabaseDownloaded) {
    // Rows fetched are not rows written: "updated" waits for the merge, which decides the text.
    m_updater.Reset();
    m_updater.ResetDocument();
    // A server that let a request run into its time-out holds the next one as long: once its
    // failure is said, nothing more is asked of it and the run ends. A table not asked for is
    // as one whose fetch failed: version 0, nothing to merge.
    const BOOL bTablesHostSilent =
        m_dwPageError == ERROR_INTERNET_TIMEOUT &&
        HostOf(strPageUrl) == HostOf(CDatabaseUpdater::BuildRequestUrl(m_strUpdateURL, "", "", ""));
    if (bTablesHostSilent) {
      m_updater.m_lBannerTargetVersion = 0;
    } else {
      const BOOL bBanners = m_updater.FetchBannerTargetUpdates(
          m_strUpdateURL, m_strUpdateGuid, IntToString((int)m_lTableVersions[kBannerTargetIndex]));
      if (m_bCancel) return;
      PostStatus(bBanners || m_updater.GetFetchError() ? 0 : IDS_CORE_COMPONENTS_UP_TO_DATE, 1);
    }
    if (bTablesHostSilent || m_updater.GetFetchError() == ERROR_INTERNET_TIMEOUT) {
      m_updater.m_lStationVersion = 0;
      m_dwTablesError = ERROR_INTERNET_TIMEOUT;
    } else {
      m_updater.FetchStationUpdates(m_strUpdateURL, m_strUpdateGuid,
                                    IntToString((int)m_lTableVersions[kStationIndex]));
      if (m_bCancel) return;
      m_dwTablesError = m_updater.GetFetchError();
    }
  }
  if (m_bCancel) return;
  PostStatus(0, 1);
  // Posted after every status, so the dialog reads the results only once they are written.
  ::PostMessage(m_hWnd, WM_LIVEUPDATE_DONE, 0, 0);
}

BOOL CLiveUpdateDlg::DownloadFile(CString strPath, int nKind, int nAttempt) {
  CUpdatePackage* package =
      nKind == LIVE_UPDATE_PROGRAM_INSTALLER ? m_pProgramPackage.get() : m_pDatabasePackage.get();
  int& nResult = nKind == LIVE_UPDATE_PROGRAM_INSTALLER ? m_nProgramResult : m_nPackageResult;
  if (!package || !IsSafeDownloadPath(strPath)) {
    nResult = UPR_DOWNLOAD_FAILED;
    return FALSE;
  }
  // The package downloads into its own private folder, beside the signature, and keeps the
  // file only when the signature confirms it.
  static const DWORD kAccessTypes[] = {INTERNET_OPEN_TYPE_PRECONFIG, INTERNET_OPEN_TYPE_DIRECT,
                                      INTERNET_OPEN_TYPE_PROXY};
  if (nAttempt < 0 || nAttempt > 2) nAttempt = 2;
  nResult = package->Download(CString(STREAM_PREFIX_HTTP) + GetDownloadServerHost() + "/" + strPath,
                              kAccessTypes[nAttempt]);
  // Only a server that could not be reached at all is tried again, the next way round.
  if (nResult == UPR_UNREACHABLE && nAttempt < 2 && !m_bCancel) return DownloadFile(strPath, nKind, nAttempt + 1);
  return nResult == UPR_OK;
}

LRESULT CLiveUpdateDlg::OnUpdateDone(WPARAM wParam, LPARAM lParam) {
  // A result that arrives after Cancel is dropped: the worker is stopping or has stopped.
  if (m_bStopping || !m_pWorker) return 1;
  ReleaseWorker();
  m_btnCancel.EnableWindow(FALSE);
  SetStatus(IDS_INSTALLING_DATABASE);
  if (m_bDatabaseDownloaded) {
    m_bDatabaseDownloaded = FALSE;
    InstallPackage();
  } else {
    MergeTables();
    if (m_nMergeStep) return 1;
  }
  FinishRun();
  return 1;
}

void CLiveUpdateDlg::FinishRun() {
  m_ctlProgress.SetPos(100);
  const BOOL bFailed = ShowOutcome();
  if (CClientDBManager* manager = DBManager()) {
    manager->m_bReloadAutoUpdateFreq = TRUE;
    m_lTableVersions[kStationIndex] = manager->GetTableVersion(DBT_STATION);
    m_lTableVersions[kBannerTargetIndex] = manager->GetTableVersion(DBT_BANNER);
  }
  m_ctlVersion.SetWindowText(IntToString((int)m_lTableVersions[kStationIndex]));
  m_updater.LoadUpdateServerAddress();
  m_btnCancel.EnableWindow(TRUE);
  m_btnCancel.SetWindowText(LoadText(IDS_LIVE_UPDATE_OK));
  // A run that did not complete can be tried again; one that brought a program to install
  // ends with the dialog.
  if (bFailed && !m_bProgramDownloaded) m_btnStart.EnableWindow(TRUE);
  m_bFinished = TRUE;
}

void CLiveUpdateDlg::InstallPackage() {
  BackupUserData();
  m_ctlProgress.StepIt();
  // The package checks itself, carries the favourites and user channels over, has the manager
  // close (a bounded number of tries) and swaps the file in; on any failure the old database
  // stays in place and open.
  CClientDBManager* manager = DBManager();
  m_nPackageResult = manager && m_pDatabasePackage ? m_pDatabasePackage->Install(manager) : UPR_CLOSE_FAILED;
  if (m_pDatabasePackage) m_pDatabasePackage->Discard();
  if (m_nPackageResult == UPR_OK) SetStatus(IDS_PACKAGE_INSTALLED);
}

void CLiveUpdateDlg::MergeTables() {
  StopMerging();
  if (!DBManager()) return;
  m_bBannersWritten = m_bStationsWritten = FALSE;
  m_nMergeStep = 1;
  if (m_updater.m_lBannerTargetVersion > m_lTableVersions[kBannerTargetIndex]) m_updater.BeginBannerTargetMerge();
  m_bInMergeSlice = TRUE;
  MergeSlice();
  m_bInMergeSlice = FALSE;
  if (m_nMergeStep) SetTimer(IDT_LIVE_UPDATE_MERGE, LIVE_UPDATE_MERGE_PERIOD_MS, nullptr);
}

void CLiveUpdateDlg::MergeSlice() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CDatabaseUpdater::MERGE_SLICE_MS);
  while (m_nMergeStep) {
    if (m_updater.IsMerging()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (m_updater.ContinueMerge((DWORD)std::max<long long>(1, left.count()))) return;
    }
    EndMergeStep();
  }
}

void CLiveUpdateDlg::EndMergeStep() {
  CClientDBManager* manager = DBManager();
  if (m_nMergeStep == 1) {
    if (manager && m_updater.m_lBannerTargetVersion > m_lTableVersions[kBannerTargetIndex]) {
      m_bBannersWritten = m_updater.GetMergeResult();
      if (m_updater.SaveBannerTargetVersion()) m_lTableVersions[kBannerTargetIndex] = m_updater.m_lBannerTargetVersion;
      m_updater.SaveAutoUpdateFreq();
      if (CMainDialog* main = MainDialog(); main && main->m_pSettings) main->m_pSettings->MarkUrlTableDirty();
    }
    m_nMergeStep = 2;
    // New stations stop being new, in slices of their own before the answer's rows.
    if (manager && m_updater.m_lStationVersion > m_lTableVersions[kStationIndex]) m_updater.BeginStationMerge(TRUE);
    return;
  }
  if (manager && m_updater.m_lStationVersion > m_lTableVersions[kStationIndex]) {
    m_bStationsWritten = m_updater.GetMergeResult();
    if (m_updater.SaveStationVersion()) m_lTableVersions[kStationIndex] = m_updater.m_lStationVersion;
  }
  m_nMergeStep = 0;
  // Merged: the answer's rows go now, not with the dialog.
  m_updater.ReleaseRows();
  if (m_bStationsWritten)
    SetStatus(IDS_CHANNELS_UPDATED);
  else if (m_bBannersWritten)
    SetStatus(IDS_CORE_COMPONENTS_UPDATED);
  else
    SetStatus(IDS_CHANNELS_UP_TO_DATE);
}

void CLiveUpdateDlg::StopMerging() {
  m_updater.StopMerge();
  m_nMergeStep = 0;
  if (GetSafeHwnd()) KillTimer(IDT_LIVE_UPDATE_MERGE);
}

BOOL CLiveUpdateDlg::ShowOutcome() {
  // Later lines weigh more: a fetch that failed over the merge's text, a download that did not
  // come through over both.
  CString text;
  m_ctlStatus.GetWindowText(text);
  BOOL bFailed = FALSE;
  auto say = [&](const CString& line) {
    text = line;
    bFailed = TRUE;
  };
  if (m_dwTablesError) say(LoadText(FetchFailureText(m_dwTablesError)));
  if (m_dwPageError) say(LoadText(FetchFailureText(m_dwPageError)));
  if (m_nPackageResult >= 0 && m_nPackageResult != UPR_OK) say(FailureText(IDS_PACKAGE_REJECTED, m_nPackageResult));
  if (m_nProgramResult >= 0 && m_nProgramResult != UPR_OK) say(FailureText(IDS_INSTALLER_REJECTED, m_nProgramResult));
  if (m_bProgramDownloaded)
    text = bFailed ? text + " " + LoadText(IDS_RESTART_AFTER_CLOSE) : LoadText(IDS_UPDATE_COMPLETE_RESTART);
  m_ctlStatus.SetWindowText(text);
  return bFailed;
}

UINT CLiveUpdateDlg::FetchFailureText(DWORD dwError) {
  return dwError == ERROR_INTERNET_CANNOT_CONNECT || dwError == ERROR_INTERNET_NAME_NOT_RESOLVED
             ? IDS_LIVE_UPDATE_UNREACHABLE
             : IDS_LIVE_UPDATE_BAD_ANSWER;
}

void CLiveUpdateDlg::DropDownloads() {
  m_bProgramDownloaded = FALSE;
  m_bDatabaseDownloaded = FALSE;
  if (m_pProgramPackage) m_pProgramPackage->Discard();
  if (m_pDatabasePackage) m_pDatabasePackage->Discard();
}

CString CLiveUpdateDlg::FailureText(UINT nStringId, int nResult) const {
  CString text = LoadText(nStringId);
  const CString detail = CUpdatePackage::DescribeResult(nResult);
  if (!detail.IsEmpty()) text += " " + detail;
  return text;
}

BOOL CLiveUpdateDlg::BackupUserData() {
  CClientDBManager* manager = DBManager();
  if (!manager) return FALSE;
  m_lstFavourites.RemoveAll();
  m_lstUserStations.RemoveAll();
  CDaoRecordset* pSet = nullptr;
  try {
    pSet = manager->OpenRecordset(DBT_MYFAVOURLINK, "select  * from MyFavourLink");
    if (!pSet) return FALSE;
    auto* links = static_cast<CMyFavourLinkRecordset*>(pSet);
    for (; !links->IsEOF(); links->MoveNext()) m_lstFavourites.AddTail(links->GetStationSN());
    links->Close();
    delete links;
    pSet = manager->OpenRecordset(DBT_STATION, "select  * from station where stationsn like 'ussn*'");
    if (!pSet) return FALSE;
    auto* stations = static_cast<CStationRecordset*>(pSet);
    for (; !stations->IsEOF(); stations->MoveNext()) {
      CStationRecord record;
      record.StationSN = stations->GetStationSN();
      record.CategorySN = stations->GetCategorySN();
      record.GenreID = stations->GetGenreID();
      record.StationTypeSN = stations->GetStationTypeSN();
      record.PlayerTypeSN = stations->GetPlayerTypeSN();
      record.LanguageID = stations->GetLanguageID();
      record.CountryID = stations->GetCountryID();
      record.StationName = stations->GetStationName();
      record.WebURL = stations->GetWebURL();
      record.StreamURL = stations->GetStreamURL();
      record.City = stations->GetCity();
      record.State = stations->GetState();
      record.Bandwidth = stations->GetBandwidth();
      record.QualityRank = stations->GetQualityRank();
      record.UserComments = stations->GetUserComments();
      record.LongStreamURL = stations->GetPlayStreamURL();
      record.IsUserDefined = 1;
      record.RetryCount = 0;
      record.StatusCode = 0;
      m_lstUserStations.AddTail(record);
    }
    stations->Close();
    delete stations;
  } catch (CException* e) {
    e->Delete();
    if (pSet) {
      if (pSet->IsOpen()) pSet->Close();
      delete pSet;
    }
    return FALSE;
  }
  return TRUE;
}

BOOL CLiveUpdateDlg::RunAndWait(CString strCommandLine) {
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  CString strLine = strCommandLine;
  if (!CreateProcessA(nullptr, strLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    strLine.ReleaseBuffer();
    return FALSE;
  }
  strLine.ReleaseBuffer();
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD dwExitCode = 1;
  if (!GetExitCodeProcess(pi.hProcess, &dwExitCode)) dwExitCode = 1;
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return dwExitCode == 0;
}

int CLiveUpdateDlg::GetProgramBuild() {
  CFileVersion version;
  if (!version.Create()) return 0;
  const int nBuild = SaturatingAtoi(version.GetPrivateBuild());
  return nBuild == INT_MAX || nBuild == INT_MIN ? 0 : nBuild;
}

void CLiveUpdateDlg::OnCancelButton() {
  if (m_pWorker || m_bWaitingForIdle) {
    if (m_bStopping) {
      m_bCloseWhenStopped = TRUE;
      return;
    }
    if (m_bWaitingForIdle) {
      // Nothing runs yet: the wait is simply given up.
      KillTimer(IDT_LIVE_UPDATE_WAIT);
      m_bWaitingForIdle = FALSE;
      AfxDoWaitCursor(-1);
      SetStatus(IDS_LIVE_UPDATE_CANCELLED);
      m_btnStart.EnableWindow(TRUE);
      return;
    }
    // The worker stops at its next check and a fetch or download in progress at once; Start
    // comes back once the worker has ended.
    CancelFetches();
    m_bStopping = TRUE;
    SetStatus(IDS_LIVE_UPDATE_CANCELLED);
    SetTimer(IDT_LIVE_UPDATE_WAIT, LIVE_UPDATE_WAIT_MS, nullptr);
    return;
  }
  OnCancel();
}

void CLiveUpdateDlg::OnCancel() {
  // Closed in the middle of a merge: it ends after its slice under way, keeps the old version, and
  // its rows come again with the next update.
  StopMerging();
  if (m_pWorker) {
    // Closed from outside while the worker runs: stop it first, close when it has gone.
    if (!m_bStopping) OnCancelButton();
    m_bCloseWhenStopped = TRUE;
    return;
  }
  RestoreBackgroundUpdate();
  if (m_bProgramDownloaded) {
    m_bProgramDownloaded = FALSE;
    CQuovantaMessageDlg box(nullptr, LoadText(IDS_ACCESS_CONTROL_NOTICE), 0, 0, 10);
    box.DoModal();
    // The very bytes that were checked run, straight from the private folder, without a shell.
    if (m_pProgramPackage && m_pProgramPackage->IsVerified()) {
      const std::vector<CString> args = AfxSplitCommandLine(kInstallerArguments);
      m_nProgramResult = m_pProgramPackage->Run(args, FALSE);
      if (m_nProgramResult == UPR_OK) {
        if (CMainDialog* main = MainDialog()) main->PostMessage(WM_CLOSE);
      }
    }
  }
  EndDialog(IDCANCEL);
}

void CLiveUpdateDlg::OnOK() {
  RestoreBackgroundUpdate();
  EndDialog(IDOK);
}

void CLiveUpdateDlg::RestoreBackgroundUpdate() {
  CMainDialog* main = MainDialog();
  if (main && main->m_pDBAutoUpdate && main->m_pSettings)
    main->m_pDBAutoUpdate->SetEnabled(main->m_pSettings->GetValueFive());
}

BOOL CLiveUpdateDlg::CloseChannelDatabase() {
  CClientDBManager* manager = DBManager();
  return manager ? manager->CloseDatabase() : FALSE;
}

BOOL CLiveUpdateDlg::OpenChannelDatabase() {
  CClientDBManager* manager = DBManager();
  return manager ? manager->OpenDatabase() : FALSE;
}

BOOL CLiveUpdateDlg::FindMarkerValue(const CString& strText, LPCSTR lpszName, CString& strValue) {
  strValue.Empty();
  const CString strMarker = CString(lpszName) + "=\"";
  const int nAt = strText.Find(strMarker);
  // A marker at the very first character counts as absent, as it always has.
  if (nAt <= 0) return FALSE;
  const int nStart = nAt + strMarker.GetLength();
  const int nEnd = strText.Find('"', nStart);
  if (nEnd < 0) return FALSE;
  strValue = strText.Mid(nStart, nEnd - nStart);
  return TRUE;
}

int CLiveUpdateDlg::SaturatingAtoi(const CString& strText) {
  const char* p = strText.GetString();
  const char* end = p + strText.GetLength();
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  long long value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > (long long)INT_MAX + 1) break;  // saturated either way
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return (int)value;
}

BOOL CLiveUpdateDlg::IsSafeDownloadPath(const CString& strPath) {
  const int n = strPath.GetLength();
  if (n == 0 || n > kMaxDownloadPath) return FALSE;
  for (int i = 0; i < n; ++i) {
    const char c = strPath[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::strchr("-._~/", c) != nullptr;
    if (!ok) return FALSE;
  }
  // No part may climb out of the download server's folders.
  const CString strWrapped = "/" + strPath + "/";
  return strWrapped.Find("/../") < 0 && strWrapped.Find("/./") < 0;
}

LiveUpdatePage CLiveUpdateDlg::ParseUpdatePage(const CString& strText) {
  LiveUpdatePage page;
  CString strValue;
  if (FindMarkerValue(strText, "build", strValue)) {
    const int nBuild = SaturatingAtoi(strValue);
    if (nBuild == INT_MAX)
      page.bSkipBuildCheck = TRUE;
    else if (nBuild != INT_MIN)
      page.nBuild = nBuild;
  }
  if (FindMarkerValue(strText, "exefile", strValue) && IsSafeDownloadPath(strValue)) {
    page.bHasExeFile = TRUE;
    page.strExeFile = strValue;
  }
  if (FindMarkerValue(strText, "version", strValue)) {
    const int nVersion = SaturatingAtoi(strValue);
    if (nVersion != INT_MAX && nVersion != INT_MIN) page.nDatabaseVersion = nVersion;
  }
  if (FindMarkerValue(strText, "dllfile", strValue) && IsSafeDownloadPath(strValue)) {
    page.bHasDllFile = TRUE;
    page.strDllFile = strValue;
  }
  return page;
}
