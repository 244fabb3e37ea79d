// CWMPViewer: the host of the Windows Media control, a skinned child dialog of the player screen
// that plays one station at a time. It cleans a listing site's downloaded playlist into a
// temporary file, watches the control's events and state for the moment the picture can be shown
// and for failures, writes the station's status, reports a failed station once, hides the pointer
// over a resting picture and offers the player's context menu.
#pragma once

#include <ctime>

#include "core/Afx.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerHost.h"
#include "playback/WMPPlayerEx.h"
#include "resource.h"
#include "skin/SkinableDialog.h"

class CStdioFile;

// The watch timer and the pointer-hiding timer.
#define IDT_WMP_WATCH 114
#define IDT_HIDE_POINTER 88

// The control's play states the host acts on.
#define WMP_STATE_UNDEFINED 0
#define WMP_STATE_STOPPED 1
#define WMP_STATE_PLAYING 3
#define WMP_STATE_BUFFERING 6
#define WMP_STATE_MEDIA_ENDED 8
#define WMP_STATE_READY 10

// The name of the temporary playlist in the user's temporary folder.
#define WMP_TEMP_PLAYLIST "zqvtempasx.asx"

class CWMPViewer : public CSkinableDialog, public CPlayerHost {
  DECLARE_DYNAMIC(CWMPViewer)

 public:
  explicit CWMPViewer(CWnd* pParent = nullptr);
  ~CWMPViewer() override;

  BOOL OnInitDialog() override;
  void SetupPlayer();
  void PlayStation(STATIONPLAYREC rec);
  void StopPlaying();
  int Play();
  void Pause();
  void SetFullScreen();
  void SetMute(BOOL bMute);
  BOOL GetMute();
  void SetVolume(int nVolume);
  // -1 when the control gives nothing.
  int GetVolume();
  void ResizePlayer(BOOL bCompact);
  void OnStreamFailed();
  int GetMaxBandwidth();
  int GetBandwidth();

  // Not called by the program.
  void MoveAndRedraw(int x, int y, int cx, int cy);
  // The current item's picture size; (0, 0) without an item.
  CSize GetPictureSize();
  long GetOpenState();
  void ClearErrorQueue();
  void SetBufferingTime(long lMilliseconds);
  // The number of entries in the error queue, each description read once; 2 when the count
  // cannot be read.
  long GetErrorCount();
  CString GetErrorDescription(long lIndex);
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

  // The playlist rewrite, as text in and text out.
  // Whether the address is a listing site's playlist that is downloaded and cleaned.
  static BOOL NeedsPlaylistRewrite(const CString& strURL, int nLocal);
  // The downloaded text cleaned into one entry; "" when nothing is left.
  static CString RewritePlaylist(const CString& strText);
  // Steps of RewritePlaylist.
  static CString FilterPlaylistTags(const CString& strText);
  static CString RemoveEmptyEntries(const CString& strText);
  static CString MergeEntries(const CString& strText);
  // The temporary playlist's path (its address: tempplaylist::AddressOf).
  static CString GetTempPlaylistPath();

  // The control's events the host acts on.
  void OnPlayStateChange(long lNewState);
  void OnEndOfStream(long lResult);
  void OnPlayerError();
  void OnPlayerMediaError(LPDISPATCH pMediaObject);
  void OnPlayerKeyPress(short nKeyAscii);
  void OnPlayerMouseMove(short nButton, short nShiftState, long fX, long fY);

  STATIONPLAYREC m_station;
  CWMPPlayerEx m_player;
  int m_nLastTickX;
  int m_nLastTickY;
  int m_nEventX;
  int m_nEventY;
  BOOL m_bMenuOpen;
  time_t m_tStartTime;  // when the picture of this play was shown
  BOOL m_bPlaying;
  BOOL m_bPictureShown;
  BOOL m_bFailureReported;
  BOOL m_bPlayingReported;
  int m_nPointerCount;
  CStdioFile* m_pPlaylistFile;

 private:
  // The rest of a play once its playlist, if it needed one, is there ("" when none arrived).
  void PlayWithPlaylist(const STATIONPLAYREC& rec, const CString& strPlaylist);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg LRESULT OnPlaylistFetched(WPARAM wParam, LPARAM lParam);

  // The playlist download: the raw text of the address, "" when nothing arrived.
  virtual CString DownloadPlaylist(const CString& strURL);
  // The clock, in whole seconds: when the picture was shown.
  virtual time_t CurrentTime();

  // ShowCursor(TRUE) until the count is 0 or more, without raising a count that is already.
  void MakePointerVisible();
  // The context menu at a point of the client area.
  void ShowContextMenu(CPoint point);
  // The timers' work.
  void OnWatchTick();
  // Brings the picture of this play to the front, once, while it plays.
  void ShowPicture();
  void OnPointerTick();
  void ArmWatchTimers();
  virtual BOOL IsPointerOverPicture();
  // The cleaned playlist written to the temporary file; its address, or "" when nothing was
  // written (also when the page is no ASX playlist, or nothing in it is left to play: the
  // control reads that at its address). Its references keep the network's rule: relative ones
  // made absolute against the page's address, those naming local files dropped.
  CString WriteTempPlaylist(const CString& strText, const CString& strPageURL);

  // The control's properties and sub-objects; each does nothing (or gives 0) without its
  // interface.
  virtual long GetPlayState();
  BOOL GetFullScreenState();
  void PutFullScreen(BOOL bFull);
  void PutURL(const CString& strURL);
  void ControlsPlay();
  void ControlsPause();
  void ControlsStop();

  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()
};
