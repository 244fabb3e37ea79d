// CPlayerHost: what the Windows Media and RealPlayer hosts share beside their dialog base: the
// calls they make through the application's main window (each does nothing while its part is
// missing, and tests override them), the station status they write and the failure routine.
#pragma once

#include "core/Afx.h"
#include "foundation/BackgroundFetch.h"
#include "playback/PlayTypes.h"

class CWnd;

class CPlayerHost {
 public:
  virtual ~CPlayerHost() = default;

 protected:
  // The host's player kind, as the player screen knows it.
  explicit CPlayerHost(int nKind) : m_nHostKind(nKind) {}

  // The control bar, the player screen, the frame, the station page and the main dialog.
  virtual void EnableDisplayModeButton(BOOL bEnable);
  virtual void ResetTransportButtons();
  virtual void RepaintControlBar();
  virtual void SendControlBarCommand(UINT nID);
  virtual void ShowPlayer(int nKind);
  // Whether the player screen reports this host's kind as playing.
  virtual BOOL IsScreenPlaying();
  virtual int GetShownKind();
  virtual void SetStatusText(CString strText);
  virtual void SelectTab(UINT nCommand);
  virtual void SetAlwaysOnTop(BOOL bOn);
  virtual BOOL IsPlayerPage();
  virtual int UpdateStationStatus(CString strSN, int nStatus);
  virtual int AddToFavourites(int nGroup, CString strSN);
  // Opens the editor for the station the menu names (the one this host plays).
  virtual void ViewModifyDetails(CString strSN);
  virtual int ReportChannelUnavailable(CString strSN, CString strName);
  // The options "valueThirteen" (always on top) and "valueFifteen" (hide the pointer).
  virtual int GetAlwaysOnTopOption();
  virtual int GetHidePointerOption();

  // The station's status (1 playing, 4 failed), written only when it differs from the kept one.
  void WriteStationStatus(STATIONPLAYREC& station, int nStatus);
  // The failure of a play, handled once: status 4, and the report to the main dialog while the
  // player screen still plays this host's kind.
  void ReportStreamFailure(STATIONPLAYREC& station, BOOL& bFailureReported);

  // The player context menu of a host's dialog at a point of its client area, with TPM_RETURNCMD:
  // "Now Playing: " and the station's name (disabled), Stop, Play in Full Screen (only while the
  // clip plays), Send to Back or Always on Top by the option, Add To Favorites where the host
  // offers it, View / Modify details of the name. *pbMenuOpen (when given) is TRUE while the menu
  // is up. It carries out the command chosen, all but full screen, which the host does its own
  // way; the command, 0 for none.
  int RunPlayerMenu(CWnd* pOwner, CPoint point, const STATIONPLAYREC& station, BOOL bPlaying, BOOL bFavourites,
                    BOOL* pbMenuOpen);

  // A play whose listing page (playlist or stream page) comes on a worker while the user interface
  // goes on: FALSE without a window, else hWnd gets WM_PLAYLIST_FETCHED with the ticket when it has
  // arrived and TakeListingPage gives the play and its page. A new fetch, or DropListingPage, drops
  // the one under way.
  BOOL StartListingPageFetch(HWND hWnd, const STATIONPLAYREC& rec);
  BOOL TakeListingPage(WPARAM nTicket, STATIONPLAYREC& rec, CString& strPage);
  void DropListingPage() { m_listingFetch.Cancel(); }

 private:
  const int m_nHostKind;
  CBackgroundFetch m_listingFetch;
  STATIONPLAYREC m_pendingStation;
};
