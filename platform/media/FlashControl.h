// The Shockwave Flash control of the layer: its class id and dispatch ids. The control is a
// stand-in that plays the movie for real in the web engine, with the Flash player of the npm
// package @ruffle-rs/ruffle (bundled into the program's "flash" folder at build time) driving the
// movie through a small bridge movie of ours (tools/swfgen) that exposes the frame operations.
// A dialog template's control site of this class id, or CWnd::CreateControl with it, makes one.
//
// What a host can rely on:
// - Every property and method answers at once from the control's last view of the movie, which
//   the control refreshes from the engine several times a second; a command (Movie, Play, Stop,
//   GotoFrame, Loop, Quality) is sent to the engine in order and its effect is seen at once by
//   the reads that follow it (GotoFrame(n) then CurrentFrame gives n).
// - ReadyState: 0 loading (from a Movie put until the movie's header is read), 4 complete (the
//   movie plays or can play), 1 uninitialised (the movie failed: not found, not a movie, a
//   broken movie whose tags run past its end, a compressed movie that does not inflate or
//   declares more than 64 MB, a network error, or no header within the load time). PercentLoaded is 0 to 100, and -1 and
//   CurrentFrame -1 when the movie failed. Frames count from 0, as GotoFrame takes them.
// - The engine runs under the web pages' profile: an off-the-record profile, no pop-ups, no file
//   outside the control's own folder, and no network but the movie's own address.
// - The control fires no events. Without a display the engine cannot start: the control then
//   reads as a movie that failed.
#pragma once

#include "media/OleControl.h"

// {D27CDB6E-AE6D-11CF-96B8-444553540000}
extern const CLSID CLSID_ShockwaveFlash;

// Dispatch ids of the control's properties and methods.
enum : DISPID {
  DISPID_FLASH_READYSTATE = -525,
  DISPID_FLASH_MOVIE = 102,
  DISPID_FLASH_QUALITY = 105,
  DISPID_FLASH_LOOP = 106,
  DISPID_FLASH_FRAMENUM = 107,
  DISPID_FLASH_PLAY = 112,
  DISPID_FLASH_STOP = 113,
  DISPID_FLASH_BACK = 114,
  DISPID_FLASH_FORWARD = 115,
  DISPID_FLASH_REWIND = 116,
  DISPID_FLASH_BACKGROUNDCOLOR = 123,
  DISPID_FLASH_TOTALFRAMES = 124,
  DISPID_FLASH_PLAYING = 125,
  DISPID_FLASH_STOPPLAY = 126,
  DISPID_FLASH_GOTOFRAME = 127,
  DISPID_FLASH_CURRENTFRAME = 128,
  DISPID_FLASH_ISPLAYING = 129,
  DISPID_FLASH_PERCENTLOADED = 130,
  DISPID_FLASH_FRAMELOADED = 131,
  DISPID_FLASH_FLASHVARS = 170,
};

// The control's ready states.
enum : long {
  FLASH_READYSTATE_LOADING = 0,
  FLASH_READYSTATE_UNINITIALIZED = 1,
  FLASH_READYSTATE_LOADED = 2,
  FLASH_READYSTATE_INTERACTIVE = 3,
  FLASH_READYSTATE_COMPLETE = 4,
};
