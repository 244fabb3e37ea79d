// CMainDialog: the program's hidden main window. It owns the settings, the database manager,
// the background updater, the tray window and the visible frame; its start-up runs inside the
// creation of its window, and it offers the services the other parts share.
#pragma once

#include <chrono>
#include <memory>

#include "core/Afx.h"
#include "foundation/AppSettings.h"
#include "foundation/XmlWebDocument.h"
#include "skin/SkinableDialog.h"

class CClientDBManager;
class CDBAutoUpdate;
class CStationReportSender;
class CTabPagesViewer;
class CTrayIconWnd;

#define IDT_STATION_REPORT 117
#define IDT_STARTUP 118
#define WM_STARTUP_COMPLETE (WM_USER + 2)
#define WM_SHOW_MAIN_WINDOW (WM_APP + 2)
// Hand-overs that arrived during the start-up are run when this arrives, after it.
#define WM_RUN_QUEUED_HANDOVERS (WM_APP + 89)

// The start-up checkpoints kept in "load_program_steps".
enum StartupCheckpoint {
  STARTUP_DONE = 0,
  STARTUP_UPDATER_WINDOW_FAILED = 3,
  STARTUP_FRAME_FAILED = 5,
  STARTUP_FRAME_STEP_DONE = 6,
  STARTUP_SYSTEM_MENU_DONE = 7,
  STARTUP_TABLES_LOADED = 8,
  STARTUP_UPDATER_STARTED = 11,
  STARTUP_HTML_HOST_CREATING = 121,
  STARTUP_HTML_HOST_CREATED = 122,
  STARTUP_HTML_HOST_FAILED = 125,
  STARTUP_PROGRAM_STARTED = 15,
};
// The previous start was clean when it left one of these.
#define STARTUP_CLEAN_CODE_A 0
#define STARTUP_CLEAN_CODE_B 10

// A copy of one ScheduleTask row.
struct ScheduleTaskInfo {
  long TaskID = 0;
  CString StationSN;
  CString StationName;
  long ActionType = 0;
  CString Directory;
  CString FileName;
  long MaxSize = 0;
  long MaxTime = 0;
  CString DefinedTime;
};

class CMainDialog : public CSkinableDialog {
  DECLARE_DYNAMIC(CMainDialog)

 public:
  CMainDialog(CWnd* pParent, long lTaskId, int nAttempt);
  ~CMainDialog() override;

  BOOL OnInitDialog() override;
  BOOL StartProgram();
  // The stored display mode applied to the frame, and the frame centred on the screen.
  void PlaceFrame();
  BOOL CreateTrayIcon();

  // Services of the other parts.
  BOOL ShowMessage(CWnd* pParent, CString strText);
  BOOL ShowMessageStyled(CWnd* pParent, CString strText, int nStyle);
  void ShowMainWindow(const BOOL& bShow, const BOOL& bKeepInTaskbar);
  int ReportChannelUnavailable(CString strStationSN, CString strStationName);
  void QueueStationReport(CString strStationSN);
  BOOL IsInternetConnected();
  BOOL ReregisterWMPControl();
  BOOL ReregisterRealControl();
  void ExitProgram();
  void ShowAbout();
  CString GetUpdateGuid() const { return m_strUpdateGuid; }

  ScheduleTaskInfo* GetScheduleTask(long lTaskId);
  // A new row of ScheduleTask; its TaskID, or -1 when it could not be added.
  long AddScheduleTask(CString strStationSN, CString strStationName, long lActionType, CString strDirectory,
                       CString strFileName, long lMaxSize, long lMaxTime);
  long AddScheduleTask(CString strStationSN, CString strStationName, long lActionType);
  void ShowTrayMenu();
  void FocusFrame();
  BOOL IsFrameVisible() const;
  BOOL GetShownFlag() const { return m_bShown; }
  BOOL IsStartupFinished() const { return m_bStartupFinished; }
  CTabPagesViewer* GetFrame() const { return m_pFrame; }
  CClientDBManager* GetDBManager() const { return m_pDBManager; }
  // Not called by the program.
  CAppSettings* GetSettings() const { return m_pSettings; }
  CDBAutoUpdate* GetAutoUpdate() const { return m_pDBAutoUpdate; }

  // Members the other parts read directly.
  CAppSettings* m_pSettings;
  CTrayIconWnd* m_pTrayIconWnd;
  CTabPagesViewer* m_pFrame;
  CClientDBManager* m_pDBManager;
  CDBAutoUpdate* m_pDBAutoUpdate;
  BOOL m_bTrayIconAdded;
  HICON m_hIcon;
  BOOL m_bShown;
  BOOL m_bKeepInTaskbar;
  BOOL m_bFirstTick;
  int m_nAttempt;
  BOOL m_bStartupFinished;
  long m_lTaskId;
  int m_nBoxX;
  int m_nBoxY;
  CString m_strUpdateGuid;
  CString m_strReportURL;
  CString m_strReportSN;
  int m_nReportKey;
  BOOL m_bStartupFailed;
  CMap<int, int, CString, const CString&> m_mapReportQueue;
  // Sends what a tick takes from the queue, off the user-interface thread; made at the first report.
  std::unique_ptr<CStationReportSender> m_pReportSender;
  // The ticks of IDT_STARTUP so far.
  int m_nStartupTicks = 0;
  // Until when the exit turns off-air stations online; set by the exit's first call.
  std::chrono::steady_clock::time_point m_exitRankEnd{};

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  // Writes a start-up checkpoint (written and flushed at once).
  virtual void SetCheckpoint(int nCode);
  // The frame and the tray window the start-up makes.
  virtual CTabPagesViewer* NewFrame(int nDisplayMode);
  virtual CTrayIconWnd* NewTrayIconWnd();
  void SendStationReports();
  void RunQueuedHandOvers();

  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnShowMainWindow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnActivateInstance(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayScheduledTask(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRunQueuedHandOvers(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The frame's skins are loaded and cut beside the start-up's other work.
  void PrepareSkinsAhead();
  // Hand-overs of a second start that arrived before the start-up was over.
  BOOL m_bHandOverReady = FALSE;
  BOOL m_bActivatePending = FALSE;
  CArray<long, long> m_arrPendingTasks;
};

// Workers call it with their names when they start; names are not kept.
void SetThreadName(DWORD dwThreadId, LPCSTR lpszThreadName);
