// CDBAutoUpdate: the hidden window of the background table update. Its 2-second timer drives a
// small state machine: wait for the check interval, fetch the BannerTarget and Station answers
// on a worker, then merge what is newer on the user-interface thread and re-read the local
// state. The worker gets copies of what it asks with, hands over only through the state, and
// is joined before anything it uses goes away. A merge runs in slices on a quick timer of its
// own, so the window's events go on between them, however large the answer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include "core/Afx.h"
#include "database/DatabaseUpdater.h"
#include "ui/Dialog.h"

class CMainDialog;

#define IDT_DB_AUTO_UPDATE 116
#define DB_AUTO_UPDATE_PERIOD_MS 2000
// The slices of a merge that did not end within its first one.
#define IDT_DB_AUTO_MERGE 117
#define DB_AUTO_MERGE_PERIOD_MS 1

// The first wait after a start or re-arm, and the bounds of the server's interval (seconds).
#define DB_AUTO_UPDATE_FIRST_WAIT 120
#define DB_AUTO_UPDATE_MIN_FREQ 1800
#define DB_AUTO_UPDATE_MAX_FREQ 43200
#define DB_AUTO_UPDATE_DEFAULT_FREQ 3600

// The start-up checkpoints of Start.
#define DB_AUTO_STEP_START 11901
#define DB_AUTO_STEP_MANAGER 11902
#define DB_AUTO_STEP_TIMER 11903
#define DB_AUTO_STEP_CYCLE 11904
#define DB_AUTO_STEP_LOCAL_STATE 11905

enum DBAutoUpdateState {
  DB_AUTO_WAITING = 0,
  DB_AUTO_FETCH = 1,
  DB_AUTO_FETCHED = 2,
  DB_AUTO_MERGE = 3,
  DB_AUTO_REREAD = 4,
};

class CDBAutoUpdate : public CDialog {
  DECLARE_DYNAMIC(CDBAutoUpdate)

 public:
  explicit CDBAutoUpdate(CMainDialog* pOwner);
  // Stops and joins a worker that still runs.
  ~CDBAutoUpdate() override;

  BOOL OnInitDialog() override;
  BOOL Start();
  // Restarts the wait and re-reads the local state; the local Station version.
  long Rearm();
  void SetEnabled(BOOL bEnabled);
  void Disable();
  int GetState() const { return m_nState; }
  // Idle: waiting, and no worker still fetching (the state alone does not say that: a tick
  // while disabled sets it to 0 under a running worker).
  BOOL IsIdle() const { return m_nState == DB_AUTO_WAITING && !m_bWorkerRunning && !IsMerging(); }
  BOOL IsMerging() const { return m_nMergeStep != MERGE_NONE; }
  // The end of the background update: a running worker's fetch is cancelled (its answer is
  // dropped, nothing is merged), a merge under way ends after its slice under way (the old
  // versions stay, so the next update merges the answer again) and the worker is waited for,
  // with the message loop running meanwhile; no worker starts after.
  void StopWorker();

  // The worker: pParam is the CDBAutoUpdate. Returns 1.
  static UINT UpdateThreadProc(LPVOID pParam);

  // The state machine, one step a tick of IDT_DB_AUTO_UPDATE.
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();

  long m_lLocalBannerTargetVersion;
  long m_lLocalStationVersion;
  CString m_strUpdateAddress;
  CString m_strInstallationId;
  std::atomic<int> m_nState;
  std::atomic<BOOL> m_bEnabled;
  long m_lInterval;
  BOOL m_bFirstWait;
  time_t m_tCycleStart;
  time_t m_tNow;
  BOOL m_bBusy;
  CDatabaseUpdater m_updater;
  std::atomic<BOOL> m_bWorkerRunning;

  CMainDialog* m_pOwner;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // The wall clock, in seconds.
  virtual time_t CurrentTime() const;
  // State 3: what is newer goes into the database; begins the merge and works its first slice.
  virtual void Merge();
  // One slice of the merge begun; the merge's end leaves IsMerging FALSE.
  void MergeSlice();

 private:
  // What a worker asks with, copied when it starts: the user-interface thread may rewrite the
  // members meanwhile.
  struct FetchRequest {
    CString strAddress;
    CString strGuid;
    long lBannerTargetVersion = 0;
    long lStationVersion = 0;
  };
  enum MergeStep { MERGE_NONE, MERGE_BANNERS, MERGE_STATIONS };
  void ReadLocalState();
  void StopMerging();
  void EndMerge(MergeStep step);
  void Checkpoint(int nCode);
  void StepMachine();
  void StartWorker();
  void RunWorker();
  void JoinFinishedWorker();

  FetchRequest m_request;
  MergeStep m_nMergeStep = MERGE_NONE;
  std::thread m_worker;
  std::atomic<bool> m_bStopRequested{false};
  std::mutex m_doneLock;
  std::condition_variable m_done;

  DECLARE_MESSAGE_MAP()
};
