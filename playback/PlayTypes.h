// What the playback classes share: the codes that name a player host, the record that carries a
// station to the Windows Media and RealPlayer hosts, and the checkpoints that guard the creation
// of those two controls across runs.
#pragma once

#include "core/Afx.h"

// PlayerKind: the host a station plays on. The control bar keeps the kind of the current station,
// the player screen the kind it shows.
#define PLAYER_WMP 1
#define PLAYER_REAL 2
#define PLAYER_HTML 3
#define PLAYER_HTML_INFO 4
#define PLAYER_FLASH 5
#define PLAYER_QUICKTIME 6
#define PLAYER_HOME (-1)
#define PLAYER_LOADING (-2)

// Posted to a host's own window when the playlist or stream page of a play has arrived.
#define WM_PLAYLIST_FETCHED (WM_APP + 90)

// The Station.PlayerTypeSN codes that name a kind; every other code plays on RealPlayer.
#define PLAYER_TYPE_REAL "PT1"
#define PLAYER_TYPE_WMP "PT2"
#define PLAYER_TYPE_FLASH "PT3"
#define PLAYER_TYPE_HTML "PT5"

// One station as the player screen hands it to a host, by value.
struct STATIONPLAYREC {
  // Always -1 from the control bar.
  int nIndex = -1;
  // Station.LongStreamURL when it is not empty, else Station.StreamURL.
  CString strURL;
  // 1 when the address is a local path.
  int nLocal = 0;
  CString strName;
  CString strSN;
  // Station.QualityRank at the time of the request.
  int nStatus = 0;
};

// ControlSteps: how far the last attempt to make a media control got, one value per control,
// kept in "wmp_control_steps" and "rm_control_steps" and flushed at once. The settings turn a
// stored CONTROL_STEPS_CREATED into CONTROL_STEPS_NONE when they load.
#define CONTROL_STEPS_NONE 0
// Written by the main dialog's re-registration while it detects the control.
#define CONTROL_STEPS_DETECT_FIRST 1
#define CONTROL_STEPS_DETECT_SECOND 2
#define CONTROL_STEPS_DETECT_LAST 3
// Written by the player screen around the creation of the host: before its preparations, and
// just before the host window is made.
#define CONTROL_STEPS_CREATE_PREPARE 5
#define CONTROL_STEPS_CREATE_WINDOW 6
// The control cannot be used (its re-registration failed).
#define CONTROL_STEPS_UNUSABLE 40
// The control was found usable.
#define CONTROL_STEPS_USABLE 41
// Making the host failed.
#define CONTROL_STEPS_CREATE_FAILED 100
// The host was made; later requests skip the guard.
#define CONTROL_STEPS_CREATED 101
