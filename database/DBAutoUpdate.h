// CDBAutoUpdate: the hidden window of the background table update. Its 2-second timer drives a
// small state machine: wait for the check interval, fetch the BannerTarget and Station answers
// on a worker, then merge what is newer on the user-interface thread and re-read the local
// state. The worker is joined before anything it uses goes away.
#pragma once

#include <atomic>
#include <ctime>
#include <thread>

#include "core/Afx.h"
#include "ui/Dialog.h"

class CMainDialog;

#define IDT_DB_AUTO_UPDATE 116
#define DB_AUTO_UPDATE_PERIOD_MS 2000

// The first wait after a start or re-arm, and the bounds of the server's interval (seconds).
#define DB_AUTO_UPDATE_FIRST_WAIT 120
#define DB_AUTO_UPDATE_MIN_FREQ 1800
#define DB_AUTO_UPDATE_MAX_FREQ 43200
#define DB_AUTO_UPDATE_DEFAULT_FREQ 3600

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
  ~CDBAutoUpdate() override;

  BOOL OnInitDialog() override;
  BOOL Start();
  long Rearm();
  void SetEnabled(BOOL bEnabled);
  void Disable();
  int GetState() const { return m_nState; }
  // Idle: waiting, and no worker still fetching (the state alone does not say that).
  BOOL IsIdle() const { return m_nState == DB_AUTO_WAITING && !m_bWorkerRunning; }
  // Asks a running worker to stop and waits for it, keeping the message loop running.
  void StopWorker();

  static UINT UpdateThreadProc(LPVOID pParam);

  // Members in the order of the design.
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
  // needs: CDatabaseUpdater m_updater (database/DatabaseUpdater.h)
  std::atomic<BOOL> m_bWorkerRunning;

  CMainDialog* m_pOwner;

 // The state machine, one step a tick of IDT_DB_AUTO_UPDATE.
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()
};
