// CPlayerControlViewer: the control bar along the bottom of the frame. Its skinned buttons play
// and stop, mute, pick a favourite or a display mode, keep the frame on top, add an own channel,
// search, update and open the home page; a slider sets the volume. It also runs every request to
// play a station (PlayStation): it reads the station's row, checks its address, makes sure the
// host of its kind exists, guarding the creation of the Windows Media and RealPlayer controls
// with checkpoints that outlive a crash, and starts it on the player screen.
#pragma once

#include <vector>

#include "core/Afx.h"
#include "playback/PlayTypes.h"
#include "skin/SkinButton.h"
#include "skin/SkinLabel.h"
#include "skin/SkinSliderCtrl.h"
#include "skin/SkinableDialog.h"

class CAppSettings;
class CClientDBManager;
class CMainDialog;
class CPlayerScreenViewer;
class CStationListPage;
class CTabPagesViewer;

// Commands of the bar's buttons.
#define IDC_CTRL_ALWAYS_ON_TOP_PRESSED 98
#define IDC_CTRL_ALWAYS_ON_TOP 99
#define IDC_CTRL_MUTE 12008
#define IDC_CTRL_ADD_CHANNEL 12199
#define IDC_CTRL_FAVOURITES 12200
#define IDC_CTRL_DISPLAY_MODE 12201
// No button carries it: the Stop command sends it to show the home page.
#define IDC_CTRL_HOME 12203
#define IDC_CTRL_PLAY 12206
#define IDC_CTRL_STOP 12208
#define IDC_CTRL_UNMUTE 12211
#define IDC_CTRL_SEARCH 12213
#define IDC_CTRL_LIVE_UPDATE 12214
#define IDC_CTRL_LOGO 12312
// Controls of the bar's template.
#define IDC_CTRL_VOLUME_LABEL 1018
#define IDC_CTRL_VOLUME_SLIDER 1139

#define IDT_VOLUME_POLL 112
// Stops playback; nothing in the program sends it.
#define WM_CONTROL_STOP (WM_USER + 151)

// The commands of the display-mode menu.
#define DISPLAY_MENU_TITLE 0
#define DISPLAY_MENU_FULL_SCREEN 1
#define DISPLAY_MENU_NORMAL 2
#define DISPLAY_MENU_MINI 3

class CPlayerControlViewer : public CSkinableDialog {
  DECLARE_DYNAMIC(CPlayerControlViewer)

 public:
  // The frame is the parent the bar is created in; when none is given here, the parent window
  // given to Create is taken.
  explicit CPlayerControlViewer(CTabPagesViewer* pFrame = nullptr);
  ~CPlayerControlViewer() override;

  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;

  // The play request. TRUE only when it brought the station already playing to the front.
  virtual BOOL PlayStation(CString strStationSN);
  // Stores the station as the last one and starts it on the player screen; the two strings are
  // not used. Returns 0.
  int StartPlayback(CString strSN, CString strName, CString strURL, int nKind, int nLocal, CString strUnused1,
                    CString strUnused2, int nStatus);
  // The PlayerKind of a Station.PlayerTypeSN code.
  int GetPlayerKind(CString strPlayerTypeSN);
  BOOL IsStreamURL(CString strURL);
  BOOL IsLocalPath(CString strURL);
  int GetWmpControlSteps();
  int GetRmControlSteps();
  // Stored and flushed at once.
  void SetWmpControlSteps(int nCode);
  void SetRmControlSteps(int nCode);

  // Runs the Stop command.
  virtual void StopMedia();
  // The idle transport state: Play shown, Stop hidden, display mode disabled; the compact layout
  // returns to the normal one.
  void ResetTransportButtons();
  void EnableDisplayModeButton(BOOL bEnable);
  virtual void ShowAlwaysOnTopButtons(BOOL bOnTop);
  virtual void SetCompactMode(BOOL bCompact);
  void InitVolumeSlider();
  // Shows 0 to 1999 as the volume; other values are ignored.
  void SetVolumeLabel(int nVolume);

  // Accessors.
  int GetCurrentPlayerKind() const { return m_nPlayerKind; }
  // The player screen sets it when it shows a host.
  void SetCurrentPlayerKind(int nKind) { m_nPlayerKind = nKind; }
  int GetShownVolume() const { return m_nShownVolume; }
  void SetShownVolume(int nVolume) { m_nShownVolume = nVolume; }
  BOOL IsMuted() const { return m_bMuted; }
  CString GetLastSN() const { return m_strLastSN; }
  CString GetLastURL() const { return m_strLastURL; }
  CString GetLastName() const { return m_strLastName; }
  BOOL IsPlayButtonEnabled() const;
  BOOL IsPlayButtonVisible() const;
  BOOL IsStopButtonEnabled() const;
  BOOL IsStopButtonVisible() const;
  BOOL IsFavouritesButtonEnabled() const;
  // Moves and redraws the bar.
  void MoveBar(int x, int y, int cx, int cy);

  // The parent frame.
  CTabPagesViewer* m_pFrame;
  CSkinButton m_btnAddChannel;
  CSkinButton m_btnDisplayMode;
  CSkinButton m_btnPlay;
  CSkinButton m_btnStop;
  CSkinButton m_btnMute;
  CSkinButton m_btnUnmute;
  CSkinButton m_btnFavourites;
  CSkinButton m_btnSearch;
  CSkinButton m_btnLiveUpdate;
  // Shown while the frame is not topmost.
  CSkinButton m_btnAlwaysOnTop;
  // Shown while the frame is topmost.
  CSkinButton m_btnAlwaysOnTopPressed;
  // 0 to 100.
  CSkinSliderCtrl m_sliderVolume;
  CSkinButton m_btnLogo;
  // The volume number.
  CSkinLabel m_lblVolume;
  // The slider position the last timer tick read.
  int m_nLastPolledPos;
  // Timer 112 runs.
  BOOL m_bVolumePolling;
  BOOL m_bMuted;
  // The number last written to the volume label.
  int m_nShownVolume;
  // PlayerKind of the station last started: -1 until the bar is initialised, then 0.
  int m_nPlayerKind;
  CString m_strLastSN;
  CString m_strLastURL;
  CString m_strLastName;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Enter and Escape do nothing.
  void OnOK() override {}
  void OnCancel() override {}
  // The bar cannot be dragged.
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) {}

  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnStopMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSliderMoving(WPARAM wParam, LPARAM lParam);
  void StartVolumePoll();

  void OnPlay();
  void OnStop();
  void OnMute(BOOL bMute);
  void ShowFavouritesMenu();
  void ShowDisplayModeMenu();
  void OnSearch();

  // What the bar works with, through the frame and its owner; NULL while there is none.
  CPlayerScreenViewer* Screen() const;
  CMainDialog* Owner() const;
  CAppSettings* Settings() const;
  CClientDBManager* DBManager() const;
  CStationListPage* StationPage() const;
  // A message box with this bar as parent; TRUE when it was closed with OK.
  BOOL ShowMessage(const CString& strText);
  BOOL ShowMessageStyled(const CString& strText, int nStyle);
  void SelectTab(UINT nCommand);
  // The bar's calls on the player screen, each in one place (tests put answering ones in).
  virtual BOOL IsScreenHostCreated(int nKind);
  // Makes the Windows Media, RealPlayer or Flash host.
  virtual BOOL CreateScreenHost(int nKind);
  virtual void PlayOnScreen(int nKind, CString strURL, int nLocal, CString strName, CString strSN, int nStatus);
  virtual void StopOnScreen(int nKind);
  virtual void ResumeOnScreen(int nKind);
  virtual void MuteOnScreen(int nKind, BOOL bMute);
  virtual void SetScreenVolume(int nKind, int nVolume);
  virtual int GetScreenVolume(int nKind);
  virtual void SetScreenFullScreen(int nKind);
  virtual void ToggleScreenFlashFullScreen();
  // The crash guard for the Windows Media (1) and RealPlayer (2) kinds; FALSE ends the request.
  BOOL GuardControlCreation(int nKind);
  void CreateButton(CSkinButton& button, UINT nID, UINT nNormal, UINT nHover, UINT nPressed, UINT nDisabled,
                    int x, int y, const CString& strTip);
  void PlaceButton(CSkinButton& button, int x, int y);

  // The SNs of the favourites menu's stations, by their place in it.
  std::vector<CString> m_favouriteSNs;

  DECLARE_MESSAGE_MAP()
};
