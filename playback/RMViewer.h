// CRMViewer: the host of the RealPlayer control, a skinned child dialog of the player screen that
// plays one station at a time. It turns a listing site's stream page into a temporary playlist,
// watches the control's events and state for failures and stalls, writes the station's status,
// reports a failed station once, fits the picture to the clip's shape and hides the pointer over
// a resting picture. The player's context menu over the picture lives in the wrapper.
#pragma once

#include <ctime>

#include "core/Afx.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerHost.h"
#include "playback/RMPlayerWrapper.h"
#include "resource.h"
#include "skin/SkinableDialog.h"

class CStdioFile;

// The watch timer, the pointer-hiding timer and the once-only timer after an empty stream page.
#define IDT_RM_WATCH 115
#define IDT_RM_HIDE_POINTER 88
#define IDT_RM_EMPTY_PAGE 120

// The control's play states the host acts on.
#define RM_STATE_STOPPED 0
#define RM_STATE_CONTACTING 1
#define RM_STATE_BUFFERING 2
#define RM_STATE_PLAYING 3

// The name of the temporary playlist in the user's temporary folder.
#define RM_TEMP_PLAYLIST "zqvtempram.ram"

class CRMViewer : public CSkinableDialog, public CPlayerHost {
  DECLARE_DYNAMIC(CRMViewer)

 public:
  explicit CRMViewer(CWnd* pParent = nullptr);
  ~CRMViewer() override;

  BOOL OnInitDialog() override;
  virtual void PlayStation(STATIONPLAYREC rec);
  virtual void StopPlaying();
  virtual void Play();
  // Not called by the program.
  void Pause();
  // Enters full screen while the clip plays.
  void SetFullScreen();
  // The player screen's form: TRUE enters full screen as above, FALSE does nothing.
  virtual void SetFullScreen(BOOL bOn);
  virtual void SetMute(BOOL bMute);
  BOOL GetMute();
  virtual void SetVolume(int nVolume);
  int GetVolume();
  virtual void ResizePlayer(BOOL bCompact);
  void SetupPlayer();
  void OnStreamFailed();
  // Not called by the program.
  int GetMaxBandwidth();
  int GetBandwidth();
  BOOL MoveViewer(int x, int y, int cx, int cy);

  // Members not called by the program.
  void ResetControl();
  BOOL CanPlay();
  BOOL CanStop();
  BOOL CanPause();
  BOOL HasPicture();
  long GetErrorIndicator();
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

  // The stream-page extraction, as text in and text out.
  // Whether the address is a listing site's stream page that is fetched and turned into a playlist.
  static BOOL IsStreamPage(const CString& strURL);
  // The page text split so that every address begins a line.
  static CString SplitAddresses(const CString& strText);
  // The playlist the split lines give: each usable line trimmed and ended by a line feed.
  static CString FilterAddressLines(const CString& strText);
  // Both steps over a page text already trimmed; "" when nothing usable is left.
  static CString ExtractPlaylist(const CString& strPage);
  // The temporary playlist's path (its address: tempplaylist::AddressOf).
  static CString GetTempPlaylistPath();

  // Where the picture goes for a clip of the given size in an area: the control's and the
  // dialog's rectangles (left, top, width, height). FALSE when the clip gave no size.
  struct CFitting {
    int controlX, controlY, controlWidth, controlHeight;
    int dialogX, dialogY, dialogWidth, dialogHeight;
  };
  static BOOL FitPicture(long nClipWidth, long nClipHeight, int nAreaWidth, int nAreaHeight, CFitting* pFitting);
  static CFitting FullArea(int nAreaWidth, int nAreaHeight);

  // The control's events.
  void OnStateChange(long lNewState);
  void OnPlayerError(short nSeverity, long lCode, long lUserCode, LPCSTR pszText, LPCSTR pszUserText,
                     LPCSTR pszMoreInfo);
  void OnPlayRequest();
  void OnPositionChange(long l1, long l2, long l3);
  void OnPlayerMouseMove(long lButtons, long lX, long lY);
  void OnConsoleClick(long l1, long l2, long l3);
  void OnClipInfo(LPCSTR pszTitle, LPCSTR pszAuthor);
  void OnQuietEvent();

  STATIONPLAYREC m_station;
  CRMPlayerWrapper m_player;
  int m_nLastTickX;
  int m_nLastTickY;
  int m_nEventX;
  int m_nEventY;
  int m_nFullScreenEvents;
  int m_nRestartCount;
  BOOL m_bTimerBusy;
  BOOL m_bPlaying;
  BOOL m_bHasPlayed;
  BOOL m_bFailureReported;
  time_t m_tPlayStart;
  BOOL m_bWasFullScreen;
  BOOL m_bFullScreenPending;
  BOOL m_bStoppedWatch;
  time_t m_tStoppedSince;
  int m_nPointerCount;
  CStdioFile* m_pPlaylistFile;

 private:
  // The rest of a play once its stream page, if it has one, is there ("" when none arrived).
  void PlayWithStreamPage(const STATIONPLAYREC& rec, CString strPage);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPlaylistFetched(WPARAM wParam, LPARAM lParam);

  // What the host reaches through the main window beside what every host does.
  virtual void HidePlayButton();
  virtual void HideInfoPage();
  // Whether one of the program's own top-level windows is titled "RealPlayer".
  virtual BOOL RealPlayerWindowExists();
  // The stream page's raw text, "" when nothing arrived.
  virtual CString DownloadStreamPage(const CString& strURL);
  // The clock of the watches, in whole seconds.
  virtual time_t CurrentTime();
  // The area the picture is fitted into.
  virtual void GetFittingArea(int* pWidth, int* pHeight);

  // ShowCursor(TRUE) until the count is 0 or more, without raising a count that is already.
  void MakePointerVisible();
  // The dialog's own context menu at a point of its client area.
  void ShowContextMenu(CPoint point);
  // The picture fitting on a Playing report.
  void OnPlaying();
  // The timers' work.
  void OnWatchTick();
  void OnPointerTick();
  void ArmWatchTimers();
  void OnEmptyPageTick();
  virtual BOOL IsPointerOverPicture();
  // The extracted playlist written to the temporary file; its address, or "" when the file
  // could not be written (the station's own address is played then). *pbEmpty is set when the
  // page held nothing usable.
  CString WriteTempPlaylist(const CString& strPage, BOOL* pbEmpty);

  // The control's members the watch needs; tests may answer them.
  virtual long GetPlayState();
  virtual BOOL GetFullScreenState();
  virtual long GetErrorState();

  BOOL m_bPageWasEmpty;
  BOOL m_bCompact;

  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()
};
