// The Windows Media Player control of the layer: its class id, dispatch ids, play states, event
// ids and the interfaces of its sub-objects. The control itself is a stand-in on libmpv
// (WmpControl.cpp); a dialog template's control site of this class id, or CWnd::CreateControl
// with it, makes one.
//
// Event contract (what a host can rely on):
// - A state change that a host command causes (URL put, controls stop, pause, play) is fired
//   inside that call, before it returns: stopping a play that has not ended fires Stopped (1)
//   at once, and putting a URL first stops what plays, then fires Transitioning (9).
// - A failure is never fired inside a host's call: one the control finds there (an address it
//   refuses, a local playlist without an entry, no engine) leaves the play Transitioning and is
//   fired from the event loop after the call has returned, like the engine's; a stop or a new
//   URL before then drops it.
// - Everything the engine reports later (buffering, playing, end of media, errors) is queued to
//   the user-interface thread and fired from its event loop, never from the engine's threads.
//   Each queued event carries the play it belongs to; one of a play that has since been stopped
//   or replaced is dropped, so nothing of a previous address reaches the next.
// - A play runs Transitioning (9), Buffering (6), Playing (3), with Buffering (6) and Playing
//   (3) again when the stream stalls, and ends either with MediaEnded (8), EndOfStream (5201)
//   and Stopped (1), or with a failure: the play state becomes Undefined (0) without an event,
//   then Error (5501) and MediaError (5821) are fired, and no Stopped follows (a stop the error
//   handler makes says nothing), so the failure is the last word of that play. Ready (10) comes
//   only from a URL put while automatic start is off, never during a start.
// - A stream that breaks off while it plays (its server goes, or it ends short of its length, or
//   a live stream ends) fails; one that plays to its end ends. A play whose server says nothing
//   for 15 seconds, while it opens or while it waits for the network, fails too.
// - "rtspu://" plays as rtsp over UDP.
// - Playlists (ASX, the "[Reference]" form, M3U; local or over HTTP) are read by the control
//   itself, bounded in size and entries, and their entries played in order; nothing in them is
//   run, and an entry that fails is skipped while others follow. ASX is read as players read it
//   (any letter case, values with or without quotes, comments and CDATA skipped, references
//   relative to the playlist's address or its BASE), in UTF-8 or UTF-16 with a byte-order mark.
//   A playlist named by ENTRYREF is read in its place, three levels deep at most. Entries of a
//   playlist from the network never name local files, at any level. An address of a playlist,
//   or of a server's script (.php, .asp ...), is read first: what its answer's type or first
//   bytes show to be media is played as a stream. A playlist over HTTP is read on a worker
//   thread (the user-interface thread goes on meanwhile) and its entries come back through the
//   event loop tagged with their play, like the engine's events: a stop or a new URL before they
//   arrive cancels the read and drops them. A playlist that cannot be read, or is too large,
//   ends the play with the failure events. Every request (playlists and streams) carries the
//   program's agent name.
// - Mouse and keys over the picture fire the control's mouse and key events (control
//   co-ordinates); the buttons also reach the parent window as its own button messages.
// - A handler may destroy the control inside an event; it goes once the event loop runs again.
#pragma once

#include "media/OleControl.h"

// {6BF52A52-394A-11D3-B153-00C04F79FAA6}
extern const CLSID CLSID_WindowsMediaPlayer;

extern const IID IID_IWMPCdromCollection;
extern const IID IID_IWMPControls3;
extern const IID IID_IWMPMediaCollection;
extern const IID IID_IWMPError;
extern const IID IID_IWMPNetwork;
extern const IID IID_IWMPSettings2;
extern const IID IID_IWMPMedia;
extern const IID IID_IWMPCdrom;
extern const IID IID_IWMPErrorItem;

// Dispatch ids of the control's properties.
enum : DISPID {
  DISPID_WMPCORE_URL = 1,
  DISPID_WMPCORE_OPENSTATE = 2,
  DISPID_WMPCORE_CONTROLS = 4,
  DISPID_WMPCORE_SETTINGS = 5,
  DISPID_WMPCORE_CURRENTMEDIA = 6,
  DISPID_WMPCORE_NETWORK = 7,
  DISPID_WMPCORE_MEDIACOLLECTION = 8,
  DISPID_WMPCORE_PLAYSTATE = 10,
  DISPID_WMPCORE_CDROMCOLLECTION = 14,
  DISPID_WMPCORE_ERROR = 17,
  DISPID_WMPOCX_FULLSCREEN = 21,
  DISPID_WMPOCX_ENABLECONTEXTMENU = 22,
  DISPID_WMPOCX_UIMODE = 23,
  DISPID_WMPOCX_STRETCHTOFIT = 24,
};

// Event ids.
enum : DISPID {
  DISPID_WMPCOREEVENT_OPENSTATECHANGE = 5001,
  DISPID_WMPCOREEVENT_STATUSCHANGE = 5002,
  DISPID_WMPCOREEVENT_PLAYSTATECHANGE = 5101,  // (long NewState)
  DISPID_WMPCOREEVENT_AUDIOLANGUAGECHANGE = 5102,
  DISPID_WMPCOREEVENT_ENDOFSTREAM = 5201,  // (long Result)
  DISPID_WMPCOREEVENT_POSITIONCHANGE = 5202,
  DISPID_WMPCOREEVENT_MARKERHIT = 5203,
  DISPID_WMPCOREEVENT_DURATIONUNITCHANGE = 5204,
  DISPID_WMPCOREEVENT_SCRIPTCOMMAND = 5301,
  DISPID_WMPCOREEVENT_DISCONNECT = 5401,
  DISPID_WMPCOREEVENT_BUFFERING = 5402,  // (BOOL Start)
  DISPID_WMPCOREEVENT_NEWSTREAM = 5403,
  DISPID_WMPCOREEVENT_ERROR = 5501,  // ()
  DISPID_WMPCOREEVENT_WARNING = 5601,
  DISPID_WMPCOREEVENT_CDROMMEDIACHANGE = 5701,
  DISPID_WMPCOREEVENT_PLAYLISTCHANGE = 5801,
  DISPID_WMPCOREEVENT_MEDIACHANGE = 5802,
  DISPID_WMPCOREEVENT_CURRENTMEDIAITEMAVAILABLE = 5803,
  DISPID_WMPCOREEVENT_CURRENTPLAYLISTCHANGE = 5804,
  DISPID_WMPCOREEVENT_CURRENTPLAYLISTITEMAVAILABLE = 5805,
  DISPID_WMPCOREEVENT_CURRENTITEMCHANGE = 5806,
  DISPID_WMPCOREEVENT_MEDIACOLLECTIONCHANGE = 5807,
  DISPID_WMPCOREEVENT_MODECHANGE = 5819,
  DISPID_WMPCOREEVENT_MEDIAERROR = 5821,  // (LPDISPATCH pMediaObject)
  DISPID_WMPOCXEVENT_SWITCHEDTOPLAYERAPPLICATION = 6501,
  DISPID_WMPOCXEVENT_SWITCHEDTOCONTROL = 6502,
  DISPID_WMPOCXEVENT_PLAYERDOCKEDSTATECHANGE = 6503,
  DISPID_WMPOCXEVENT_PLAYERRECONNECT = 6504,
  DISPID_WMPOCXEVENT_CLICK = 6505,  // (short nButton, short nShiftState, long fX, long fY)
  DISPID_WMPOCXEVENT_DOUBLECLICK = 6506,  // (short nButton, short nShiftState, long fX, long fY)
  DISPID_WMPOCXEVENT_KEYDOWN = 6507,  // (short nKeyCode, short nShiftState)
  DISPID_WMPOCXEVENT_KEYPRESS = 6508,  // (short nKeyAscii)
  DISPID_WMPOCXEVENT_KEYUP = 6509,  // (short nKeyCode, short nShiftState)
  DISPID_WMPOCXEVENT_MOUSEDOWN = 6510,  // (short nButton, short nShiftState, long fX, long fY)
  DISPID_WMPOCXEVENT_MOUSEMOVE = 6511,  // (short nButton, short nShiftState, long fX, long fY)
  DISPID_WMPOCXEVENT_MOUSEUP = 6512,  // (short nButton, short nShiftState, long fX, long fY)
  DISPID_WMPOCXEVENT_DEVICECONNECT = 6513,
  DISPID_WMPOCXEVENT_DEVICEDISCONNECT = 6514,
  DISPID_WMPOCXEVENT_DEVICESTATUSCHANGE = 6515,
  DISPID_WMPOCXEVENT_DEVICESYNCSTATECHANGE = 6516,
  DISPID_WMPOCXEVENT_DEVICESYNCERROR = 6517,
};

// Play states (playState, PlayStateChange).
enum WMPPlayState {
  wmppsUndefined = 0,
  wmppsStopped = 1,
  wmppsPaused = 2,
  wmppsScanForward = 4,
  wmppsScanReverse = 5,
  wmppsPlaying = 3,
  wmppsBuffering = 6,
  wmppsWaiting = 7,
  wmppsMediaEnded = 8,
  wmppsTransitioning = 9,
  wmppsReady = 10,
  wmppsReconnecting = 11,
};

// Open states (openState).
enum WMPOpenState {
  wmposUndefined = 0,
  wmposPlaylistOpenNoMedia = 6,
  wmposMediaOpening = 12,
  wmposMediaOpen = 13,
  wmposMediaWaiting = 11,
};

struct IWMPMedia : IDispatch {
  virtual HRESULT get_sourceURL(CString* pbstrSourceURL) = 0;
  virtual HRESULT get_name(CString* pbstrName) = 0;
  virtual HRESULT get_imageSourceWidth(long* pWidth) = 0;
  virtual HRESULT get_imageSourceHeight(long* pHeight) = 0;
  virtual HRESULT get_duration(double* pDuration) = 0;
};

struct IWMPControls3 : IDispatch {
  virtual HRESULT play() = 0;
  virtual HRESULT stop() = 0;
  virtual HRESULT pause() = 0;
  virtual HRESULT get_currentPosition(double* pdCurrentPosition) = 0;
  // S_FALSE and NULL without a current item.
  virtual HRESULT get_currentItem(IWMPMedia** ppIWMPMedia) = 0;
};

struct IWMPSettings2 : IDispatch {
  virtual HRESULT get_autoStart(VARIANT_BOOL* pfAutoStart) = 0;
  virtual HRESULT put_autoStart(VARIANT_BOOL fAutoStart) = 0;
  virtual HRESULT get_mute(VARIANT_BOOL* pfMute) = 0;
  virtual HRESULT put_mute(VARIANT_BOOL fMute) = 0;
  // 0 to 100.
  virtual HRESULT get_volume(long* plVolume) = 0;
  virtual HRESULT put_volume(long lVolume) = 0;
  virtual HRESULT get_enableErrorDialogs(VARIANT_BOOL* pfEnableErrorDialogs) = 0;
  virtual HRESULT put_enableErrorDialogs(VARIANT_BOOL fEnableErrorDialogs) = 0;
};

struct IWMPNetwork : IDispatch {
  // Bits per second of the current stream; 0 without one.
  virtual HRESULT get_bandWidth(long* plBandwidth) = 0;
  virtual HRESULT get_maxBandwidth(long* lMaxBandwidth) = 0;
  virtual HRESULT put_maxBandwidth(long lMaxBandwidth) = 0;
  // Milliseconds.
  virtual HRESULT get_bufferingTime(long* plBufferingTime) = 0;
  virtual HRESULT put_bufferingTime(long lBufferingTime) = 0;
  virtual HRESULT get_bufferingProgress(long* plBufferingProgress) = 0;
};

struct IWMPErrorItem : IDispatch {
  virtual HRESULT get_errorCode(long* phr) = 0;
  virtual HRESULT get_errorDescription(CString* pbstrDescription) = 0;
};

struct IWMPError : IDispatch {
  virtual HRESULT clearErrorQueue() = 0;
  virtual HRESULT get_errorCount(long* plNumErrors) = 0;
  virtual HRESULT get_item(long dwIndex, IWMPErrorItem** ppErrorItem) = 0;
};

struct IWMPMediaCollection : IDispatch {};

struct IWMPCdrom : IDispatch {
  virtual HRESULT get_driveSpecifier(CString* pbstrDrive) = 0;
};

struct IWMPCdromCollection : IDispatch {
  virtual HRESULT get_count(long* plCount) = 0;
  // E_INVALIDARG and NULL for a drive that is not there (this machine has none).
  virtual HRESULT item(long lIndex, IWMPCdrom** ppItem) = 0;
};
