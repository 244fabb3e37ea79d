// CFlashViewer: the host of the Shockwave Flash control, a plain child dialog of the player
// screen that plays a station's movie. It knows no stream events: a 200-ms timer judges the movie
// alive or dead and fails the play after 60 dead ticks, counted over the whole play. It can leave
// the player screen for the whole screen (the player screen moves it), and stopping loads the
// empty movie from the program's help files.
#pragma once

#include "core/Afx.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerHost.h"
#include "playback/ShockwaveFlash.h"
#include "resource.h"
#include "ui/Dialog.h"

class CMenu;

// The liveness timer.
#define IDT_FLASH_WATCH 120
#ifndef IDT_HIDE_POINTER
#define IDT_HIDE_POINTER 88
#endif
// Dead ticks that fail a play.
#define FLASH_DEAD_TICKS 60
// The empty movie, under the program folder.
#define FLASH_EMPTY_MOVIE "HelpFiles\\null.swf"

class CFlashViewer : public CDialog, public CPlayerHost {
  DECLARE_DYNAMIC(CFlashViewer)

 public:
  // The normal area of the host in the player screen.
  static constexpr int kNormalWidth = 991;
  static constexpr int kNormalHeight = 429;

  CFlashViewer(CWnd* pParent = nullptr, int cx = kNormalWidth, int cy = kNormalHeight);
  ~CFlashViewer() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  // The status is not used. (The caller uses no result.)
  virtual void PlayStation(CString strURL, CString strName, CString strSN, int nStatus);
  void LoadMovie(CString strURL);
  virtual void Play();
  void Pause();
  virtual void StopPlaying();
  virtual void SetQuality(int nQuality);
  virtual BOOL MoveViewer(int x, int y, int cx, int cy);
  virtual void SetNormalSize();
  virtual void SetFullScreenSize();
  // Station status 1 or 4, written only when it differs from the kept one.
  void SetStationStatus(int nStatus);
  // The context menu at a point of the client area.
  void ShowContextMenu(CPoint point);

  // Not called by the program.
  long PercentLoaded();
  long TotalFrames();
  long CurrentFrame();
  void GotoFrame(long nFrame);
  BOOL IsPlaying();
  CString GetMovie();
  void SetMovie(CString strMovie);
  // Stops, kills both timers and destroys the window by default processing.
  void OnDestroyHost();

  // The empty movie's path: the program folder followed by FLASH_EMPTY_MOVIE.
  CString GetEmptyMovie();

  CShockwaveFlash m_movie;
  int m_nAppliedWidth;
  int m_nAppliedHeight;
  int m_nClientWidth;
  int m_nClientHeight;
  BOOL m_bFullScreen = FALSE;
  BOOL m_bPlaying = FALSE;
  CString m_strSN;
  CString m_strName;
  BOOL m_bPlayIssued = FALSE;
  int m_nLastTickX = 0;
  int m_nLastTickY = 0;
  int m_nPointerX = 0;
  int m_nPointerY = 0;
  int m_nPointerCount = 0;
  int m_nDeadTicks = 0;
  int m_nKeptStatus = 0;
  BOOL m_bTimerBusy = FALSE;
  BOOL m_bFailureReported = FALSE;
  // The quality last given through SetQuality (-1 before any), for the player screen's tests.
  int m_nQuality = -1;

  // The timers' work.
  void OnWatchTick();
  void OnPointerTick();
  void ArmWatchTimers();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);

  // What the host reaches through the application's main window beside what every host reaches
  // (CPlayerHost). Each does nothing while its part is missing.
  virtual void ToggleFlashFullScreen(BOOL bOn);
  // The control bar's Play button disabled and hidden, its Stop button enabled and shown; or
  // the Play button enabled and shown.
  virtual void ShowBarPlaying();
  virtual void ShowBarPaused();
  virtual CString GetAppFolder();
  // Where the pointer is, in screen co-ordinates; FALSE when unknown.
  virtual BOOL GetPointerPos(POINT* pPoint);
  virtual BOOL IsPointerOverPicture();
  // The menu's choice (TrackPopupMenu with TPM_RETURNCMD).
  virtual int TrackMenu(CMenu& menu, CPoint screenPoint);

  // The probe of one liveness tick: FALSE when a read failed.
  virtual BOOL ProbeMovie(long* pPercent, long* pFrame, BOOL* pIsPlaying, long* pReadyState);

  // ShowCursor(TRUE) until the count is 0 or more.
  void MakePointerVisible();

  DECLARE_MESSAGE_MAP()
};
