#include "shell/MainDialog.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/DBAutoUpdate.h"
#include "database/ScheduleTaskRecordset.h"
#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "foundation/ScreenHelpers.h"
#include "inet/WinInet.h"
#include "media/MediaPreload.h"
#include "mixer/Mixer.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/QuovantaAbout.h"
#include "shell/QuovantaApp.h"
#include "shell/SearchArea.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "shell/TrayIconWnd.h"
#include "skin/QuovantaMessageDlg.h"
#include "skin/SkinBitmap.h"
#include "system/Process.h"
#include "system/Shell.h"
#include "system/Tick.h"
#include "ui/Menu.h"
#include "ui/MessageBox.h"
#include "ui/Signals.h"
#include "ui/Ui.h"

namespace {

constexpr int kMessageBoxWidth = 350;
constexpr int kMessageBoxHeight = 180;
constexpr int kFrameCentreWidth = 1000;
constexpr int kFrameCentreHeight = 600;
constexpr int kHiddenX = 600;
constexpr int kHiddenY = 2000;
constexpr int kHiddenSize = 10;
constexpr int kTrayAttempts = 6;
constexpr int kInitialDisplayMode = 202010;
constexpr UINT kFrameExitCommand = 2004;
// The start-up tick (every 500 ms) at which the media library is opened in the background: well
// after the home page even on a busy machine (the opening holds the dynamic loader, which the web
// engine needs while it starts), and before most first plays.
constexpr int kMediaPreloadTick = 20;
// Fetched and ignored before the connection state is asked.
constexpr DWORD kOfflineFlag = 0x20;

// A value put into an address: everything but the unreserved characters percent-encoded.
CString EncodeQueryValue(const CString& value) {
  static const char hex[] = "0123456789ABCDEF";
  CString out;
  for (int i = 0; i < value.GetLength(); ++i) {
    unsigned char c = (unsigned char)value[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMainDialog, CSkinableDialog)

BEGIN_MESSAGE_MAP(CMainDialog, CSkinableDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_HELPINFO()
  ON_WM_SYSKEYDOWN()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_SHOW_MAIN_WINDOW, OnShowMainWindow)
  ON_MESSAGE(WM_ACTIVATE_INSTANCE, OnActivateInstance)
  ON_MESSAGE(WM_PLAY_SCHEDULED_TASK, OnPlayScheduledTask)
  ON_MESSAGE(WM_RUN_QUEUED_HANDOVERS, OnRunQueuedHandOvers)
END_MESSAGE_MAP()

CMainDialog::CMainDialog(CWnd* pParent, long lTaskId, int nAttempt)
    : CSkinableDialog(IDD_MAIN_DIALOG, pParent),
      m_pSettings(nullptr),
      m_pTrayIconWnd(nullptr),
      m_pFrame(nullptr),
      m_pDBManager(nullptr),
      m_pDBAutoUpdate(nullptr),
      m_bTrayIconAdded(FALSE),
      m_hIcon(nullptr),
      m_bShown(TRUE),
      m_bKeepInTaskbar(TRUE),
      m_bFirstTick(FALSE),
      m_nAttempt(nAttempt),
      m_bStartupFinished(FALSE),
      m_lTaskId(lTaskId),
      m_nBoxX(0),
      m_nBoxY(0),
      m_nReportKey(0),
      m_bStartupFailed(FALSE),
      m_mapReportQueue(10) {
  m_mapReportQueue.InitHashTable(17);
  m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
  int width = 0, height = 0;
  GetScreenResolution(width, height);
  m_nBoxX = (width - kMessageBoxWidth) / 2;
  m_nBoxY = (height - kMessageBoxHeight) / 2;
}

CMainDialog::~CMainDialog() {
  // The background update's worker ends before anything goes; the wait keeps the message loop
  // running. So does the thread that prepares the start-up's skins, if it still runs.
  if (m_pDBAutoUpdate) m_pDBAutoUpdate->StopWorker();
  CSkinableDialog::EndSkinsAhead();
  delete m_pDBAutoUpdate;
  m_pDBAutoUpdate = nullptr;
  if (m_pFrame) {
    if (m_pFrame->GetSafeHwnd()) m_pFrame->DestroyWindow();
    delete m_pFrame;
    m_pFrame = nullptr;
  }
  delete m_pSettings;
  m_pSettings = nullptr;
  delete m_pDBManager;
  m_pDBManager = nullptr;
  if (m_pTrayIconWnd) {
    if (m_bTrayIconAdded) m_pTrayIconWnd->RemoveIcon();
    delete m_pTrayIconWnd;
    m_pTrayIconWnd = nullptr;
  }
  m_mapReportQueue.RemoveAll();
  m_pReportSender.reset();
}

void CMainDialog::DoDataExchange(CDataExchange* pDX) {}
void CMainDialog::OnOK() {}
void CMainDialog::OnCancel() {}

void CMainDialog::PostNcDestroy() { delete this; }

void CMainDialog::SetCheckpoint(int nCode) {
  if (m_pSettings) m_pSettings->SetLoadProgramSteps(nCode);
}

// ---- start-up ---------------------------------------------------------------------------------

CTabPagesViewer* CMainDialog::NewFrame(int nDisplayMode) { return new CTabPagesViewer(this, nDisplayMode); }
CTrayIconWnd* CMainDialog::NewTrayIconWnd() { return new CTrayIconWnd(this); }

BOOL CMainDialog::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  m_bStartupFinished = FALSE;
  // The player screen sets the volume while the frame is made: the sound device opens meanwhile.
  AfxOpenMixerAhead();

  m_pSettings = new CAppSettings();
  m_pSettings->LoadAll();
  PrepareSkinsAhead();

  int previous = m_pSettings->load_program_steps;
  if (previous != STARTUP_CLEAN_CODE_A && previous != STARTUP_CLEAN_CODE_B) {
    CString text;
    text.LoadString(IDS_PREVIOUS_STARTUP_FAILED);
    AfxMessageBox(text + IntToString(previous) + " !", MB_OK);
  }

  AfxEnableControlContainer();
  SetSkin(IDB_MAIN_DIALOG_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  m_pDBManager = new CClientDBManager(this);
  // Deriving the file's key takes longer than making the frame: it runs meanwhile, and the first
  // lookup waits for it, so the file is still open before the frame shows.
  if (m_pDBManager->m_pDatabase) m_pDBManager->m_pDatabase->StartOpening();
  m_pSettings->SetBannerSource(CAppSettings::BannersOf(m_pDBManager));

  m_pDBAutoUpdate = new CDBAutoUpdate(this);
  if (!m_pDBAutoUpdate->Create(IDD_DB_AUTO_UPDATE, this)) SetCheckpoint(STARTUP_UPDATER_WINDOW_FAILED);

  m_pFrame = NewFrame(kInitialDisplayMode);
  BOOL frameMade = m_pFrame->Create(IDD_TAB_PAGES, this);
  if (!frameMade) {
    SetCheckpoint(STARTUP_FRAME_FAILED);
    if (m_nAttempt == 6) {
      CQuovantaMessageDlg box(nullptr, MsgMainContainerFailed(), m_nBoxY, m_nBoxX, 0);
      box.DoModal();
    }
    // Nothing after this may use a frame that is not there: the attempt fails, and the
    // application object tries again or ends. The start-up is over all the same, so the next
    // attempt (or the next start) does not report this one as a start that died.
    delete m_pFrame;
    m_pFrame = nullptr;
    SetCheckpoint(STARTUP_DONE);
    return TRUE;
  }

  m_pFrame->ShowWindow(SW_HIDE);
  SetCheckpoint(STARTUP_FRAME_STEP_DONE);

  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    CString about;
    about.LoadString(IDS_ABOUTBOX);
    if (!about.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SetCheckpoint(STARTUP_SYSTEM_MENU_DONE);

  // The frame goes on the screen before the web engine starts, which holds this thread for a
  // while: the page views wait for the frame's first paint, or at the latest the first start-up
  // tick.
  m_pFrame->HoldPageViewsUntilPainted();
  m_bStartupFailed = !StartProgram();
  if (m_bStartupFailed) m_pFrame->ReleasePageViews();

  CreateTrayIcon();

  UpdateWindow();
  MoveWindow(kHiddenX, kHiddenY, kHiddenSize, kHiddenSize);
  // Every window of the start-up has its skin by now: what was prepared and not taken goes.
  CSkinableDialog::EndSkinsAhead();

  SetCheckpoint(STARTUP_DONE);
  SetTimer(IDT_STARTUP, 500, nullptr);

  if (!m_bStartupFailed) {
    if (m_pFrame->m_pSearchArea) m_pFrame->m_pSearchArea->FillSearchScopes();
    m_pFrame->FillCountryListAfterPaint();
    if (m_pSettings->IsFirstRun()) {
      CString question;
      question.LoadString(IDS_FIRST_RUN_QUESTION);
      if (ShowMessage(m_pFrame, question) && m_pTrayIconWnd) m_pTrayIconWnd->RunLiveUpdate();
      m_pSettings->SetFirstRun(0);
    }
    m_pFrame->PostMessage(WM_STARTUP_COMPLETE, 0, 0);
  }

  m_bStartupFinished = TRUE;
  // A second start that came while this ran waited in the queue; it runs after what was posted.
  m_bHandOverReady = TRUE;
  if (m_bActivatePending || m_arrPendingTasks.GetSize() > 0) PostMessage(WM_RUN_QUEUED_HANDOVERS, 0, 0);
  return TRUE;
}

void CMainDialog::PrepareSkinsAhead() {
  // The skins of the frame and its pages, in the order they are set: the control bar, the
  // player screen with its info page, the station page and its browser, the genre selector, the
  // game page and its browser, the search box; then the stored display mode's frame and player
  // screen, and the page host.
  std::vector<UINT> ids = {IDB_CONTROL_BAR, IDB_LIST_PAGE,   IDB_BROWSER_SKIN, IDB_LIST_PAGE,  IDB_BROWSER_SKIN,
                           IDB_GENRE_SEL,   IDB_LIST_PAGE,   IDB_BROWSER_SKIN, IDB_SEARCH_AREA};
  if (m_pSettings->valueThree == DISPLAY_MODE_NORMAL) ids.insert(ids.end(), {IDB_FRAME_NORMAL, IDB_LIST_PAGE});
  if (m_pSettings->valueThree == DISPLAY_MODE_COMPACT) ids.insert(ids.end(), {IDB_FRAME_COMPACT, IDB_WMP_SKIN_COMPACT});
  ids.push_back(IDB_WMP_SKIN);
  CSkinableDialog::PrepareSkinsAhead(ids.data(), (int)ids.size(), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
}

void CMainDialog::PlaceFrame() {
  m_pFrame->SetDisplayMode(m_pSettings->valueThree);
  int width = 0, height = 0;
  GetScreenResolution(width, height);
  m_pFrame->SetWindowPos(&CWnd::wndTop, (width - kFrameCentreWidth) / 2, (height - kFrameCentreHeight) / 2, 0, 0,
                         SWP_NOSIZE);
}

BOOL CMainDialog::StartProgram() {
  // A file whose indexes are sorted again at this first open (seconds over a large catalogue):
  // the frame shows first, with the sort's progress in it. Events go on meanwhile; the frame's
  // parts take no input until the database is open.
  CChannelDatabase* db = m_pDBManager->m_pDatabase;
  const BOOL shownFirst = m_pSettings->valueSix == 0 && db && db->IsIndexSortAhead();
  if (shownFirst) {
    PlaceFrame();
    CTabPagesViewer* frame = m_pFrame;
    frame->ShowDatabaseProgress(CChannelDatabase::SortProgressText(), 0);
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->UpdateWindow();
    db->SetSortProgressView(
        [frame](int nPercent) { frame->ShowDatabaseProgress(CChannelDatabase::SortProgressText(), nPercent); });
    // Its page host is made now, while the page views wait for the frame's paint: the web engine
    // starts with them during the sort, not after it, and the lists take input as it ends.
    if (frame->m_pPlayerScreen) frame->m_pPlayerScreen->CreateHTMLHost();
  }
  const BOOL loaded = m_pDBManager->LoadAllLookups();
  if (shownFirst) {
    db->SetSortProgressView(nullptr);
    m_pFrame->EndDatabaseProgress();
  }
  if (!loaded) {
    m_pFrame->ShowWindow(SW_HIDE);
    CString text;
    text.LoadString(IDS_DATABASE_ACCESS_FAILED);
    CQuovantaMessageDlg box(nullptr, text, m_nBoxY, m_nBoxX, 0);
    box.DoModal();
    return FALSE;
  }
  m_pSettings->LoadUrlTable();
  SetCheckpoint(STARTUP_TABLES_LOADED);

  // A frame shown for the sort was placed then; where the user dragged it meanwhile it stays.
  if (!shownFirst) PlaceFrame();

  if (m_pDBAutoUpdate->GetSafeHwnd()) {
    m_pDBAutoUpdate->Start();
    if (m_pSettings->valueFive) m_pDBAutoUpdate->Rearm();
  }
  SetCheckpoint(STARTUP_UPDATER_STARTED);
  SetCheckpoint(STARTUP_HTML_HOST_CREATING);

  CPlayerScreenViewer* screen = m_pFrame->m_pPlayerScreen;
  if (screen && (screen->m_pHTMLViewer || screen->CreateHTMLHost())) {
    SetCheckpoint(STARTUP_HTML_HOST_CREATED);
    screen->m_pHTMLViewer->SetPageURLs("", "");
    screen->NavigateHTML(-1, m_pSettings->GetBT018Url());
    screen->m_pHTMLViewer->ShowMainPage();
    screen->ShowPlayer(-1);
  } else {
    SetCheckpoint(STARTUP_HTML_HOST_FAILED);
    CString text;
    text.LoadString(IDS_HTML_CONTROLS_FAILED);
    CQuovantaMessageDlg box(nullptr, text, m_nBoxY, m_nBoxX, 0);
    box.DoModal();
  }

  if (m_pSettings->valueSix == 0)
    ShowMainWindow(TRUE, TRUE);
  else
    ShowMainWindow(FALSE, FALSE);

  SetTimer(IDT_STATION_REPORT, 1000, nullptr);
  SetCheckpoint(STARTUP_PROGRAM_STARTED);
  return TRUE;
}

BOOL CMainDialog::CreateTrayIcon() {
  if (!m_pTrayIconWnd) m_pTrayIconWnd = NewTrayIconWnd();
  for (int i = 0; i < kTrayAttempts; ++i) {
    if (m_pTrayIconWnd->AddIcon()) {
      m_bTrayIconAdded = TRUE;
      return TRUE;
    }
  }
  return FALSE;
}

void CMainDialog::ShowAbout() {
  CQuovantaAbout about(nullptr);
  about.DoModal();
}

BOOL CMainDialog::OnHelpInfo(HELPINFO* pHelpInfo) {
  if (m_pSettings) m_pSettings->OpenHelpFile();
  return TRUE;
}

HCURSOR CMainDialog::OnQueryDragIcon() { return m_hIcon; }

void CMainDialog::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_F1 && nRepCnt == 1 && nFlags == 0x3B) {
    if (m_pSettings) m_pSettings->OpenHelpFile();
    return;
  }
  CSkinableDialog::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

void CMainDialog::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { CSkinableDialog::OnKeyDown(nChar, nRepCnt, nFlags); }

void CMainDialog::OnLButtonUp(UINT nFlags, CPoint point) { CSkinableDialog::OnLButtonUp(nFlags, point); }

void CMainDialog::OnPaint() { CSkinableDialog::OnPaint(); }

void SetThreadName(DWORD dwThreadId, LPCSTR lpszThreadName) {}

// ---- run time ---------------------------------------------------------------------------------

BOOL CMainDialog::ShowMessage(CWnd* pParent, CString strText) { return ShowMessageStyled(pParent, strText, 0); }

BOOL CMainDialog::ShowMessageStyled(CWnd* pParent, CString strText, int nStyle) {
  CQuovantaMessageDlg box(pParent, strText, 0, 0, nStyle);
  return box.DoModal() == IDOK;
}

void CMainDialog::ShowMainWindow(const BOOL& bShow, const BOOL& bKeepInTaskbar) {
  m_bShown = bShow;
  m_bKeepInTaskbar = bKeepInTaskbar;
  if (bShow) {
    if (m_pFrame && m_pFrame->GetSafeHwnd()) {
      m_pFrame->ShowWindow(SW_SHOWNORMAL);
      m_pFrame->SetFocus();
      m_pFrame->SetForegroundWindow();
      // Through the frame's switch, so that the bar's button says what the window does.
      m_pFrame->SetAlwaysOnTop(m_pSettings && m_pSettings->valueThirteen);
    }
    ShowWindow(SW_RESTORE);
  } else {
    ShowWindow(SW_MINIMIZE);
    // The frame is owned by this window and goes with it when it is minimised.
    if (m_pFrame && m_pFrame->GetSafeHwnd()) m_pFrame->ShowWindow(SW_HIDE);
  }
  if (!bKeepInTaskbar) ShowWindow(SW_HIDE);
}

LRESULT CMainDialog::OnShowMainWindow(WPARAM wParam, LPARAM lParam) {
  BOOL show = (BOOL)wParam;
  ShowMainWindow(show, FALSE);
  return 0;
}

LRESULT CMainDialog::OnActivateInstance(WPARAM wParam, LPARAM lParam) {
  if (!m_bHandOverReady) {
    m_bActivatePending = TRUE;
    return 0;
  }
  ShowMainWindow(TRUE, TRUE);
  return 0;
}

void CMainDialog::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    ShowAbout();
    return;
  }
  if (!m_pFrame || !m_pFrame->GetSafeHwnd()) {
    CSkinableDialog::OnSysCommand(nID, lParam);
    return;
  }
  switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
      m_bShown = FALSE;
      m_bKeepInTaskbar = TRUE;
      ShowWindow(SW_MINIMIZE);
      m_pFrame->ShowWindow(SW_HIDE);
      CSkinableDialog::OnSysCommand(nID, lParam);
      return;
    case SC_RESTORE:
      m_bShown = TRUE;
      m_bKeepInTaskbar = TRUE;
      m_pFrame->ShowWindow(SW_RESTORE);
      m_pFrame->SetActiveWindow();
      CSkinableDialog::OnSysCommand(nID, lParam);
      return;
    case SC_MOVE: return;
    case SC_MAXIMIZE:
      ShowWindow(SW_HIDE);
      m_pFrame->ShowWindow(SW_RESTORE);
      m_pFrame->SetActiveWindow();
      return;
    case SC_CLOSE:
      AfxGetApp()->DoWaitCursor(1);
      if (m_pFrame->m_pControlBar) m_pFrame->m_pControlBar->StopMedia();
      Sleep(500);
      if (m_pTrayIconWnd) m_pTrayIconWnd->RemoveIcon();
      AfxGetApp()->DoWaitCursor(-1);
      ExitProgram();
      CSkinableDialog::OnSysCommand(nID, lParam);
      return;
    default: CSkinableDialog::OnSysCommand(nID, lParam); return;
  }
}

void CMainDialog::OnClose() { ExitProgram(); }

// Every off-air station becomes online again at the exit. In a large catalogue that is many
// rows (a quarter of a million takes seconds), so the statement goes in parts of kExitRankBatch
// rows, each its own transaction, and stops once the exit has had its share of the grace (the
// exit runs this more than once: the Close, then the window's own close): the exit, and the
// merge of the journal after it, end in time, and what is left is done at the next exit.
constexpr long kExitRankBatch = 4096;

void CMainDialog::ExitProgram() {
  if (m_exitRankEnd == std::chrono::steady_clock::time_point{})
    m_exitRankEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(AfxGetExitSignalGrace() * 2 / 5);
  CChannelDatabase* db = m_pDBManager ? m_pDBManager->m_pDatabase : nullptr;
  if (db && db->IsOpen()) {
    CString sql;
    sql.Format("UPDATE Station SET QualityRank=3 WHERE StationSN IN (SELECT TOP %ld StationSN FROM Station WHERE "
               "QualityRank=4)",
               kExitRankBatch);
    // The end comes also when the statement fails (a locked or read-only file).
    try {
      do db->Execute(sql, dbFailOnError);
      while (db->GetRecordsAffected() == kExitRankBatch && std::chrono::steady_clock::now() < m_exitRankEnd);
    } catch (CException* e) {
      e->Delete();
    } catch (...) {
    }
  }
  // The loop's code becomes the exit status: a failed start-up ends as a failure.
  PostQuitMessage(m_bStartupFailed ? 1 : 0);
}

void CMainDialog::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == IDT_STARTUP) {
    if (!m_bFirstTick) {
      m_bFirstTick = TRUE;
      if (m_pFrame) {
        m_pFrame->FillPendingCountryList();
        m_pFrame->ReleasePageViews();
      }
      if (m_lTaskId > 0) ShowMainWindow(TRUE, TRUE);
    }
    if (++m_nStartupTicks == kMediaPreloadTick && !m_bStartupFailed) AfxPreloadMediaLibrary();
    if (m_bStartupFailed && m_bStartupFinished) {
      m_bStartupFinished = FALSE;
      if (m_pFrame) m_pFrame->SelectTab(kFrameExitCommand);
    }
    return;
  }
  if (nIDEvent == IDT_STATION_REPORT) {
    if (!m_mapReportQueue.IsEmpty()) SendStationReports();
    return;
  }
  CSkinableDialog::OnTimer(nIDEvent);
}

// Sends station reports and connectivity requests on a thread of its own, one at a time in the
// order they were handed over, so that a slow server never holds the user interface. It uses nothing of the
// dialog; destroying it drops the reports not yet sent and cancels the one on its way, so the
// program's end never waits for a report.
class CStationReportSender {
 public:
  CStationReportSender() : m_thread([this] { Run(); }) {}
  ~CStationReportSender() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bStopping = true;
    }
    // The request on its way ends at once, as does one the thread is just about to start.
    m_fetcher.Cancel();
    m_changed.notify_all();
    m_thread.join();
  }
  CStationReportSender(const CStationReportSender&) = delete;
  CStationReportSender& operator=(const CStationReportSender&) = delete;

  void Send(const CString& strURL) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_queue.push_back(strURL);
    }
    m_changed.notify_all();
  }

 private:
  // A report is a small request whose answer is not used.
  static constexpr DWORD kConnectTimeoutMs = 3000;
  static constexpr DWORD kReceiveTimeoutMs = 3000;
  static constexpr DWORD kTotalTimeoutMs = 5000;

  void Run() {
    m_fetcher.SetTimeouts(kConnectTimeoutMs, kReceiveTimeoutMs, kTotalTimeoutMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
      if (m_bStopping) return;
      const CString strURL = m_queue.front();
      m_queue.pop_front();
      lock.unlock();
      m_fetcher.ResetPos();
      m_fetcher.ParseText("");
      m_fetcher.LoadFromUrl(strURL);
      lock.lock();
    }
  }

  CXmlWebDocument m_fetcher;  // the thread's; the destructor only cancels it
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<CString> m_queue;
  bool m_bStopping = false;
  std::thread m_thread;  // last: it starts once everything it uses exists
};

void CMainDialog::SendStationReports() {
  while (!m_mapReportQueue.IsEmpty()) {
    m_nReportKey = (int)m_mapReportQueue.GetCount() - 1;
    m_strReportSN.Empty();
    m_mapReportQueue.Lookup(m_nReportKey, m_strReportSN);
    if (!m_strReportSN.IsEmpty()) {
      CString base = m_pSettings ? m_pSettings->GetBT016Url() : CString();
      // Without a report address no report can reach a server; the entry goes all the same.
      if (!base.IsEmpty()) {
        m_strReportURL = base + "?stationSN=" + EncodeQueryValue(m_strReportSN) + "&origin=1";
        if (!m_pReportSender) m_pReportSender = std::make_unique<CStationReportSender>();
        m_pReportSender->Send(m_strReportURL);
      }
    }
    m_mapReportQueue.RemoveKey(m_nReportKey);
  }
}

int CMainDialog::ReportChannelUnavailable(CString strStationSN, CString strStationName) {
  if (strStationSN.IsEmpty() || (strStationSN[0] != 'U' && strStationSN[0] != 'u')) {
    if (CMainDialog* main = dynamic_cast<CMainDialog*>(AfxGetMainWnd()))
      main->QueueStationReport(strStationSN);
    else
      QueueStationReport(strStationSN);
  }
  if (m_pFrame && m_pFrame->m_pPlayerScreen)
    m_pFrame->m_pPlayerScreen->ShowLoadingNotice("Channel Unavailable", strStationName);
  return 0;
}

void CMainDialog::QueueStationReport(CString strStationSN) {
  m_mapReportQueue.SetAt((int)m_mapReportQueue.GetCount(), strStationSN);
}

LRESULT CMainDialog::OnPlayScheduledTask(WPARAM wParam, LPARAM lParam) {
  long taskId = (long)lParam;
  if (taskId < 0) return 0;
  if (!m_bHandOverReady) {
    m_arrPendingTasks.Add(taskId);
    return 0;
  }
  if (!m_pDBManager) return 0;
  CDaoRecordset* set = m_pDBManager->OpenRecordset(DBT_SCHEDULETASK,
                                                   CString("select * from scheduletask where taskid=") + IntToString((int)taskId));
  if (!set) return 0;
  CString sn, name;
  long action = 0;
  BOOL found = FALSE;
  try {
    if (!set->IsEOF()) {
      auto* tasks = static_cast<CScheduleTaskRecordset*>(set);
      sn = tasks->GetStationSN();
      name = tasks->GetStationName();
      action = tasks->m_ActionType;
      found = TRUE;
    }
    set->Close();
  } catch (CException* e) {
    e->Delete();
  }
  delete set;
  if (!found || action != 1) return 0;
  if (m_pSettings && m_pSettings->valueTwelve == 0) {
    if (!ShowMessage(this, MsgPlayScheduledChannel(name))) return 0;
  }
  if (m_pFrame && m_pFrame->m_pControlBar) m_pFrame->m_pControlBar->PlayStation(sn);
  return 0;
}

LRESULT CMainDialog::OnRunQueuedHandOvers(WPARAM wParam, LPARAM lParam) {
  RunQueuedHandOvers();
  return 0;
}

void CMainDialog::RunQueuedHandOvers() {
  if (!m_bHandOverReady) return;
  if (m_bActivatePending) {
    m_bActivatePending = FALSE;
    OnActivateInstance(0, 0);
  }
  while (m_arrPendingTasks.GetSize() > 0) {
    long taskId = m_arrPendingTasks[0];
    m_arrPendingTasks.RemoveAt(0);
    OnPlayScheduledTask(0, taskId);
  }
}

BOOL CMainDialog::ReregisterWMPControl() {
  m_pSettings->SetWmpControlSteps(1);
  if (m_pSettings->IsWmpInstalled()) {
    m_pSettings->SetWmpControlSteps(2);
    m_pSettings->SetWmpControlSteps(3);
    return TRUE;
  }
  // No registration tool exists here; the detection is asked again after the code of the wait.
  int code = m_pSettings->valueSixteen;
  BOOL shortWait = code == 2 || code == 3 || code == 4 || code == 5 || code == 8 || code == 9;
  m_pSettings->SetWmpControlSteps(shortWait ? 2 : 3);
  if (m_pSettings->IsWmpInstalled()) return TRUE;
  CQuovantaMessageDlg box(m_pFrame, "", m_nBoxY, m_nBoxX, shortWait ? 1 : 2);
  box.DoModal();
  return FALSE;
}

BOOL CMainDialog::ReregisterRealControl() {
  m_pSettings->SetRmControlSteps(1);
  if (m_pSettings->IsRealPlayerInstalled()) {
    m_pSettings->SetRmControlSteps(2);
    m_pSettings->SetRmControlSteps(3);
    return TRUE;
  }
  int code = m_pSettings->valueSixteen;
  BOOL shortWait = code == 2 || code == 3 || code == 4 || code == 5 || code == 9;
  m_pSettings->SetRmControlSteps(shortWait ? 2 : 3);
  if (m_pSettings->IsRealPlayerInstalled()) return TRUE;
  CQuovantaMessageDlg box(m_pFrame, "", m_nBoxY, m_nBoxX, 3);
  box.DoModal();
  return FALSE;
}

BOOL CMainDialog::IsInternetConnected() {
  // The answer is not used, so the request goes with the reports, off the user-interface thread: a
  // slow server never holds the pages. The program's own update server is asked, no third party.
  if (!m_pReportSender) m_pReportSender = std::make_unique<CStationReportSender>();
  m_pReportSender->Send(CString(STREAM_PREFIX_HTTP) + GetUpdateServerHost() + "/");
  DWORD flags = 0;
  // Connected and not marked offline, whatever other bits come with the offline one.
  return InternetGetConnectedState(&flags, 0) && (flags & kOfflineFlag) == 0;
}

ScheduleTaskInfo* CMainDialog::GetScheduleTask(long lTaskId) {
  if (!m_pDBManager) return nullptr;
  CDaoRecordset* set = m_pDBManager->OpenRecordset(DBT_SCHEDULETASK, CString("select  * from scheduletask where TaskID=") + IntToString((int)lTaskId));
  if (!set) return nullptr;
  ScheduleTaskInfo* info = nullptr;
  try {
    if (!set->IsEOF()) {
      auto* t = static_cast<CScheduleTaskRecordset*>(set);
      info = new ScheduleTaskInfo;
      info->TaskID = t->m_TaskID;
      info->StationSN = t->GetStationSN();
      info->StationName = t->GetStationName();
      info->ActionType = t->m_ActionType;
      info->Directory = t->GetDirectory();
      info->FileName = t->GetFileName();
      info->MaxSize = t->m_MaxSize;
      info->MaxTime = t->m_MaxTime;
      info->DefinedTime = t->GetDefinedTime();
    }
    set->Close();
  } catch (CException* e) {
    e->Delete();
  }
  delete set;
  return info;
}

long CMainDialog::AddScheduleTask(CString strStationSN, CString strStationName, long lActionType,
                                  CString strDirectory, CString strFileName, long lMaxSize, long lMaxTime) {
  if (!m_pDBManager) return -1;
  CDaoRecordset* set = m_pDBManager->OpenRecordset(DBT_SCHEDULETASK, "select   * from scheduletask");
  if (!set) return -1;
  auto* tasks = static_cast<CScheduleTaskRecordset*>(set);
  long taskId = -1;
  try {
    if (!set->IsEOF()) set->MoveLast();
    set->AddNew();
    tasks->SetStationSN(strStationSN);
    tasks->SetStationName(strStationName);
    tasks->m_ActionType = lActionType;
    tasks->SetDirectory(strDirectory);
    tasks->SetFileName(strFileName);
    tasks->m_MaxSize = lMaxSize;
    tasks->m_MaxTime = lMaxTime;
    tasks->SetDefinedTime("");
    set->Update();
    // The added row comes after every row the set had.
    set->MoveLast();
    taskId = tasks->m_TaskID;
    set->Close();
  } catch (CException* e) {
    e->Delete();
    taskId = -1;
  }
  delete set;
  return taskId;
}

long CMainDialog::AddScheduleTask(CString strStationSN, CString strStationName, long lActionType) {
  return AddScheduleTask(strStationSN, strStationName, lActionType, "", "", 0, 0);
}

void CMainDialog::ShowTrayMenu() {
  if (m_pTrayIconWnd) m_pTrayIconWnd->ShowTrayMenu();
}

void CMainDialog::FocusFrame() {
  if (m_pFrame && m_pFrame->GetSafeHwnd()) m_pFrame->SetFocus();
}

BOOL CMainDialog::IsFrameVisible() const {
  return m_pFrame && m_pFrame->GetSafeHwnd() && m_pFrame->IsWindowVisible();
}

// ---- destruction ------------------------------------------------------------------------------

void CMainDialog::OnDestroy() {
  CSkinableDialog::OnDestroy();
  KillTimer(IDT_STATION_REPORT);
  if (m_pFrame && m_pFrame->GetSafeHwnd()) m_pFrame->DestroyWindow();
  if (m_pDBAutoUpdate && m_pDBAutoUpdate->GetSafeHwnd()) m_pDBAutoUpdate->DestroyWindow();
}
