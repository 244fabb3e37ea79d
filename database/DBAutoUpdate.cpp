#include "database/DBAutoUpdate.h"

#include <algorithm>
#include <chrono>

#include "core/Exceptions.h"
#include "database/ClientDBManager.h"
#include "foundation/AppSettings.h"
#include "foundation/FreeHelpers.h"
#include "resource.h"
#include "shell/MainDialog.h"

namespace {

// Busy from here to the end of the scope, whatever way it is left.
class BusyScope {
 public:
  explicit BusyScope(BOOL& bBusy) : m_bBusy(bBusy) { m_bBusy = TRUE; }
  ~BusyScope() { m_bBusy = FALSE; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  BOOL& m_bBusy;
};

// How often a wait on the user-interface thread looks at its messages.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

}  // namespace

IMPLEMENT_DYNAMIC(CDBAutoUpdate, CDialog)

BEGIN_MESSAGE_MAP(CDBAutoUpdate, CDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDBAutoUpdate::CDBAutoUpdate(CMainDialog* pOwner)
    : CDialog(IDD_DB_AUTO_UPDATE, pOwner),
      m_lLocalBannerTargetVersion(1),
      m_lLocalStationVersion(1),
      m_nState(DB_AUTO_WAITING),
      m_bEnabled(TRUE),
      m_lInterval(DB_AUTO_UPDATE_FIRST_WAIT),
      m_bFirstWait(TRUE),
      m_tCycleStart(0),
      m_tNow(0),
      m_bBusy(FALSE),
      m_bWorkerRunning(FALSE),
      m_pOwner(pOwner) {}

CDBAutoUpdate::~CDBAutoUpdate() { StopWorker(); }

BOOL CDBAutoUpdate::OnInitDialog() { return CDialog::OnInitDialog(); }

void CDBAutoUpdate::DoDataExchange(CDataExchange*) {}

time_t CDBAutoUpdate::CurrentTime() const { return time(nullptr); }

void CDBAutoUpdate::Checkpoint(int nCode) {
  if (m_pOwner && m_pOwner->m_pSettings) m_pOwner->m_pSettings->SetLoadProgramSteps(nCode);
}

// The update address, the installation identifier and both local versions.
void CDBAutoUpdate::ReadLocalState() {
  if (!m_pOwner) return;
  if (m_pOwner->m_pSettings) m_strUpdateAddress = m_pOwner->m_pSettings->GetBT011Url();
  m_strInstallationId = m_pOwner->GetUpdateGuid();
  if (CClientDBManager* pManager = m_pOwner->m_pDBManager) {
    m_lLocalBannerTargetVersion = pManager->GetTableVersion(DBT_BANNER);
    m_lLocalStationVersion = pManager->GetTableVersion(DBT_STATION);
  }
}

BOOL CDBAutoUpdate::Start() {
  Checkpoint(DB_AUTO_STEP_START);
  if (m_pOwner && m_pOwner->m_pDBManager) {
    m_updater.m_pDBManager = m_pOwner->m_pDBManager;
    Checkpoint(DB_AUTO_STEP_MANAGER);
    m_updater.LoadUpdateServerAddress();
  }
  Checkpoint(DB_AUTO_STEP_TIMER);
  if (GetSafeHwnd()) SetTimer(IDT_DB_AUTO_UPDATE, DB_AUTO_UPDATE_PERIOD_MS, nullptr);
  m_tCycleStart = m_tNow = CurrentTime();
  m_bFirstWait = TRUE;
  m_nState = DB_AUTO_WAITING;
  Checkpoint(DB_AUTO_STEP_CYCLE);
  ReadLocalState();
  Checkpoint(DB_AUTO_STEP_LOCAL_STATE);
  m_bEnabled = m_pOwner && m_pOwner->m_pSettings ? m_pOwner->m_pSettings->valueFive : FALSE;
  return TRUE;
}

long CDBAutoUpdate::Rearm() {
  if (m_pOwner && m_pOwner->m_pSettings) m_pOwner->m_pSettings->MarkUrlTableDirty();
  m_tCycleStart = m_tNow = CurrentTime();
  m_bFirstWait = TRUE;
  m_nState = DB_AUTO_WAITING;
  m_bEnabled = TRUE;
  ReadLocalState();
  return m_lLocalStationVersion;
}

void CDBAutoUpdate::SetEnabled(BOOL bEnabled) {
  if (bEnabled) Rearm();
  else m_bEnabled = FALSE;
}

void CDBAutoUpdate::Disable() { m_bEnabled = FALSE; }

void CDBAutoUpdate::OnTimer(UINT_PTR nIDEvent) {
  if ((nIDEvent != IDT_DB_AUTO_UPDATE && nIDEvent != IDT_DB_AUTO_MERGE) || m_bBusy) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  {
    // A message box of the merge runs a loop that delivers these timers again; the flag keeps
    // those ticks out, and goes down however the step ends.
    BusyScope busy(m_bBusy);
    try {
      if (nIDEvent == IDT_DB_AUTO_UPDATE) {
        StepMachine();
      } else if (!m_bEnabled || m_nState != DB_AUTO_MERGE) {
        StopMerging();
      } else {
        MergeSlice();
        if (!IsMerging()) m_nState = DB_AUTO_REREAD;
      }
    } catch (CException* e) {
      // An engine error ends this cycle; the next one starts from the wait.
      StopMerging();
      e->ReportError();
      e->Delete();
      m_nState = DB_AUTO_WAITING;
    } catch (...) {
      StopMerging();
      m_nState = DB_AUTO_WAITING;
    }
  }
  CDialog::OnTimer(nIDEvent);
}

void CDBAutoUpdate::StepMachine() {
  if (!m_bEnabled) {
    // An unfinished cycle is abandoned, a merge under way stopped: its version stays, so its rows
    // come again.
    StopMerging();
    m_nState = DB_AUTO_WAITING;
    return;
  }
  CClientDBManager* pManager = m_pOwner ? m_pOwner->m_pDBManager : nullptr;
  switch (m_nState) {
    case DB_AUTO_WAITING: {
      if (m_bFirstWait) {
        m_lInterval = DB_AUTO_UPDATE_FIRST_WAIT;
      } else {
        m_lInterval = pManager ? pManager->GetAutoUpdateFreq() : 0;
        if (m_lInterval < DB_AUTO_UPDATE_MIN_FREQ || m_lInterval > DB_AUTO_UPDATE_MAX_FREQ)
          m_lInterval = DB_AUTO_UPDATE_DEFAULT_FREQ;
      }
      m_tNow = CurrentTime();
      if (m_tNow - m_tCycleStart >= m_lInterval) {
        // A worker that ends meanwhile has handed over already; its state stays.
        int waiting = DB_AUTO_WAITING;
        if (m_nState.compare_exchange_strong(waiting, DB_AUTO_FETCH)) {
          m_tCycleStart = m_tNow;
          m_bFirstWait = FALSE;
        }
      }
      break;
    }
    case DB_AUTO_FETCH:
      if (!m_bWorkerRunning) StartWorker();
      break;
    case DB_AUTO_FETCHED: m_nState = DB_AUTO_MERGE; break;
    case DB_AUTO_MERGE:
      // Without a window of its own the merge's slices come with these ticks.
      if (IsMerging())
        MergeSlice();
      else
        Merge();
      if (!IsMerging()) m_nState = DB_AUTO_REREAD;
      break;
    case DB_AUTO_REREAD:
      // The cycle's answer is merged: its rows, a gigabyte for the largest, go now, not at the
      // next check an hour on.
      m_updater.ReleaseRows();
      if (pManager) pManager->m_bReloadAutoUpdateFreq = TRUE;
      ReadLocalState();
      m_nState = DB_AUTO_WAITING;
      break;
    default: m_nState = DB_AUTO_WAITING; break;
  }
}

void CDBAutoUpdate::StartWorker() {
  if (m_bStopRequested) return;
  JoinFinishedWorker();
  if (CClientDBManager* pManager = m_pOwner ? m_pOwner->m_pDBManager : nullptr) {
    m_lLocalBannerTargetVersion = pManager->GetTableVersion(DBT_BANNER);
    m_lLocalStationVersion = pManager->GetTableVersion(DBT_STATION);
  }
  // Set only now: an engine error in the reads above leaves no worker counted as running.
  m_bWorkerRunning = TRUE;
  m_request.strAddress = m_strUpdateAddress;
  m_request.strGuid = m_strInstallationId;
  m_request.lBannerTargetVersion = m_lLocalBannerTargetVersion;
  m_request.lStationVersion = m_lLocalStationVersion;
  try {
    m_worker = std::thread(UpdateThreadProc, this);
  } catch (...) {
    m_bWorkerRunning = FALSE;
    return;
  }
  SetThreadName(0, "threadchk");
}

// What is newer than the local copy goes in, each table's version stored once its merge has run
// to its end; a table whose merge failed or was stopped keeps its version, so its rows come again.
void CDBAutoUpdate::Merge() {
  StopMerging();
  // After the end of the background update nothing is written any more.
  if (m_bStopRequested) return;
  m_nMergeStep = MERGE_BANNERS;
  if (m_updater.m_lBannerTargetVersion > m_lLocalBannerTargetVersion) m_updater.BeginBannerTargetMerge();
  MergeSlice();
  if (IsMerging() && GetSafeHwnd()) SetTimer(IDT_DB_AUTO_MERGE, DB_AUTO_MERGE_PERIOD_MS, nullptr);
}

void CDBAutoUpdate::MergeSlice() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CDatabaseUpdater::MERGE_SLICE_MS);
  while (IsMerging()) {
    if (m_updater.IsMerging()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (m_updater.ContinueMerge((DWORD)std::max<long long>(1, left.count()))) return;
    }
    EndMerge(m_nMergeStep);
  }
}

// What follows a table's merge, and the next table's merge begun.
void CDBAutoUpdate::EndMerge(MergeStep step) {
  if (step == MERGE_BANNERS) {
    if (m_updater.m_lBannerTargetVersion > m_lLocalBannerTargetVersion) {
      CAppSettings* pSettings = m_pOwner ? m_pOwner->m_pSettings : nullptr;
      m_updater.SaveBannerTargetVersion();
      m_updater.SaveAutoUpdateFreq();
      m_lLocalBannerTargetVersion = m_updater.m_lBannerTargetVersion;
      m_updater.LoadUpdateServerAddress();
      // The link targets are rebuilt at their next read (from the Banner rows as merged).
      if (pSettings) pSettings->MarkUrlTableDirty();
    }
    m_nMergeStep = MERGE_STATIONS;
    // New stations stop being new, in slices of their own before the answer's rows.
    if (m_updater.m_lStationVersion > m_lLocalStationVersion) m_updater.BeginStationMerge(TRUE);
    return;
  }
  if (m_updater.m_lStationVersion > m_lLocalStationVersion) {
    m_updater.SaveStationVersion();
    m_lLocalStationVersion = m_updater.m_lStationVersion;
  }
  StopMerging();
}

void CDBAutoUpdate::StopMerging() {
  m_updater.StopMerge();
  m_nMergeStep = MERGE_NONE;
  if (GetSafeHwnd()) KillTimer(IDT_DB_AUTO_MERGE);
}

UINT CDBAutoUpdate::UpdateThreadProc(LPVOID pParam) {
  auto* self = static_cast<CDBAutoUpdate*>(pParam);
  if (!self) return 1;
  self->RunWorker();
  return 1;
}

void CDBAutoUpdate::RunWorker() {
  if (m_bWorkerRunning) {
    const FetchRequest request = m_request;
    m_updater.Reset();
    m_updater.ResetDocument();
    m_updater.FetchBannerTargetUpdates(request.strAddress, request.strGuid, IntToString(request.lBannerTargetVersion));
    if (!m_bStopRequested)
      m_updater.FetchStationUpdates(request.strAddress, request.strGuid, IntToString(request.lStationVersion));
    // An answer that comes while disabled, or after a stop, is dropped.
    if (!m_bStopRequested && m_bEnabled) m_nState = DB_AUTO_FETCHED;
  }
  {
    std::lock_guard<std::mutex> lock(m_doneLock);
    m_bWorkerRunning = FALSE;
  }
  m_done.notify_all();
}

void CDBAutoUpdate::JoinFinishedWorker() {
  if (m_worker.joinable()) m_worker.join();
}

void CDBAutoUpdate::StopWorker() {
  m_bStopRequested = true;
  if (IsMerging()) {
    StopMerging();
    m_nState = DB_AUTO_WAITING;
  }
  // A fetch in flight ends now rather than at its time-outs; the cancel is never lifted, since
  // no worker starts after this.
  m_updater.Cancel();
  if (m_bWorkerRunning) {
    // The worker may be waiting for an answer; the program's windows keep being served meanwhile.
    // The layer's PeekMessage dispatches every message waiting for this thread, posted or sent,
    // whatever its flag; a quit is only looked at, so it stays for the loop that owns it.
    std::unique_lock<std::mutex> lock(m_doneLock);
    while (m_bWorkerRunning) {
      lock.unlock();
      MSG msg;
      PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
      lock.lock();
      m_done.wait_for(lock, kPumpInterval, [this] { return !m_bWorkerRunning; });
    }
  }
  JoinFinishedWorker();
}

void CDBAutoUpdate::OnDestroy() {
  CDialog::OnDestroy();
  KillTimer(IDT_DB_AUTO_UPDATE);
  StopMerging();
  // Whatever the worker still brings is not merged any more, so its fetch ends now.
  m_bStopRequested = true;
  m_updater.Cancel();
}
