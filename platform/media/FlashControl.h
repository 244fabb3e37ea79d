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
//   the reads that follow it (GotoFrame(n) then CurrentFrame gives n). A Play given while the
//   movie loads (ReadyState 0) leaves it to its first frame: a movie that stops there stays on it.
// - ReadyState: 0 loading (from a Movie put until the movie's header is read), 4 complete (the
//   movie plays or can play), 1 uninitialised (the movie failed: not found, not a movie, a
//   broken movie whose tags run past its end, a compressed movie that does not inflate or
//   declares more than 64 MB, a network error, or no header within the load time). PercentLoaded is 0 to 100, and -1 and
//   CurrentFrame -1 when the movie failed. Frames count from 0, as GotoFrame takes them.
// - The engine runs under the web pages' profile: an off-the-record profile, no pop-ups, no file
//   outside the control's own folder, no peer connections, and no network but the movie's own
//   address. The movie runs no script of the control's page (ExternalInterface.call and getURL
//   of a javascript: address do nothing) and navigates nothing; only the bridge talks to the
//   page. Each movie gets a bridge of its own, and a page that is no longer the one the control
//   made (written over, its process ended) fails the movie it shows and is replaced for the next.
// - The members this player carries out: ReadyState, TotalFrames, Playing, Quality and its text
//   form Quality2 ("Low", "High", "AutoLow", "AutoHigh", "Medium", "Best"), Loop, Movie, FrameNum,
//   FlashVars (kept, not handed to the movie), BackgroundColor (read: the movie's own, 0xRRGGBB),
//   Menu (read: FALSE, the control never shows a menu of its own), Play, Stop, Back, Forward,
//   Rewind, StopPlay, GotoFrame, CurrentFrame, IsPlaying, PercentLoaded, FrameLoaded, LoadMovie
//   into layer 0 (as a Movie put), TPlay, TStopPlay, TGotoFrame and TCurrentFrame on the movie's
//   root ("/" or "_level0"), and EnforceLocalSecurity (the control is always confined).
// - Every other member, and the cases above outside what is listed (another layer, another
//   target, a put of a read-only answer, a Quality2 text not in the list), does nothing and
//   answers E_NOTIMPL with the control's failure value: -1 for a number (FALSE through a yes/no
//   read that asks for more than 0), an empty text for a text.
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
  DISPID_FLASH_SETZOOMRECT = 109,
  DISPID_FLASH_PLAY = 112,
  DISPID_FLASH_STOP = 113,
  DISPID_FLASH_BACK = 114,
  DISPID_FLASH_FORWARD = 115,
  DISPID_FLASH_REWIND = 116,
  DISPID_FLASH_ZOOM = 118,
  DISPID_FLASH_PAN = 119,
  DISPID_FLASH_SCALEMODE = 120,
  DISPID_FLASH_ALIGNMODE = 121,
  DISPID_FLASH_BACKGROUNDCOLOR = 123,
  DISPID_FLASH_TOTALFRAMES = 124,
  DISPID_FLASH_PLAYING = 125,
  DISPID_FLASH_STOPPLAY = 126,
  DISPID_FLASH_GOTOFRAME = 127,
  DISPID_FLASH_CURRENTFRAME = 128,
  DISPID_FLASH_ISPLAYING = 129,
  DISPID_FLASH_PERCENTLOADED = 130,
  DISPID_FLASH_FRAMELOADED = 131,
  DISPID_FLASH_FLASHVERSION = 132,
  DISPID_FLASH_WMODE = 133,
  DISPID_FLASH_SALIGN = 134,
  DISPID_FLASH_MENU = 135,
  DISPID_FLASH_BASE = 136,
  DISPID_FLASH_SCALE = 137,
  DISPID_FLASH_DEVICEFONT = 138,
  DISPID_FLASH_EMBEDMOVIE = 139,
  DISPID_FLASH_BGCOLOR = 140,
  DISPID_FLASH_QUALITY2 = 141,
  DISPID_FLASH_LOADMOVIE = 142,
  DISPID_FLASH_TGOTOFRAME = 143,
  DISPID_FLASH_TGOTOLABEL = 144,
  DISPID_FLASH_TCURRENTFRAME = 145,
  DISPID_FLASH_TCURRENTLABEL = 146,
  DISPID_FLASH_TPLAY = 147,
  DISPID_FLASH_TSTOPPLAY = 148,
  DISPID_FLASH_SETVARIABLE = 151,
  DISPID_FLASH_GETVARIABLE = 152,
  DISPID_FLASH_TSETPROPERTY = 153,
  DISPID_FLASH_TGETPROPERTY = 154,
  DISPID_FLASH_TCALLFRAME = 155,
  DISPID_FLASH_TCALLLABEL = 156,
  DISPID_FLASH_TSETPROPERTYNUM = 157,
  DISPID_FLASH_TGETPROPERTYNUM = 158,
  DISPID_FLASH_SWREMOTE = 159,
  DISPID_FLASH_FLASHVARS = 170,
  DISPID_FLASH_ALLOWSCRIPTACCESS = 171,
  DISPID_FLASH_TGETPROPERTYASNUMBER = 172,
  DISPID_FLASH_MOVIEDATA = 190,
  DISPID_FLASH_INLINEDATA = 191,
  DISPID_FLASH_SEAMLESSTABBING = 192,
  DISPID_FLASH_ENFORCELOCALSECURITY = 193,
  DISPID_FLASH_PROFILE = 194,
  DISPID_FLASH_PROFILEADDRESS = 195,
  DISPID_FLASH_PROFILEPORT = 196,
  DISPID_FLASH_CALLFUNCTION = 198,
  DISPID_FLASH_SETRETURNVALUE = 199,
  DISPID_FLASH_DISABLELOCALSECURITY = 200,
  DISPID_FLASH_ALLOWNETWORKING = 201,
  DISPID_FLASH_ALLOWFULLSCREEN = 202,
};

// The control's ready states.
enum : long {
  FLASH_READYSTATE_LOADING = 0,
  FLASH_READYSTATE_UNINITIALIZED = 1,
  FLASH_READYSTATE_LOADED = 2,
  FLASH_READYSTATE_INTERACTIVE = 3,
  FLASH_READYSTATE_COMPLETE = 4,
};
