// The RealPlayer control of the layer: its class id, dispatch ids, play states and event ids.
// The control itself is a stand-in on libmpv (RmControl.cpp); a dialog template's control site
// of this class id, or CWnd::CreateControl with it, makes one. Every member is a dispatch
// method (InvokeHelper with DISPATCH_METHOD) except the source, a property put.
//
// Event contract (what a host can rely on):
// - A state change that a host command causes (stop, play, pause, a new source) is fired inside
//   that call, before it returns: stopping what has not ended fires state Stopped (0) at once;
//   play fires Contacting (1) at once; a new source first stops what plays. A failure is never
//   fired inside a host's call: one the control finds there (an address it refuses, a playlist
//   without an entry, no engine) leaves the play Contacting and is fired from the event loop
//   after the call has returned; a stop or a new source before then drops it.
// - Everything the engine reports later is queued to the user-interface thread and fired from
//   its event loop, tagged with the play it belongs to; events of a play that has since been
//   stopped or replaced are dropped. A play runs Contacting (1), Buffering (2), Playing (3),
//   with Buffering (2) and Playing (3) again when the stream stalls and comes back.
// - A stream that plays to its end fires Stopped (0); nothing else follows, so a host's watch of
//   the stopped state sees only streams that really stopped. A stream that breaks off (its
//   server gone, cut short of its length, a live stream that ends) fails, and so does a play
//   whose server says nothing for 15 seconds while it opens or waits for the network.
// - A play that fails sets the error indicator (DISPID_RM_GETERRORINDICATOR) to a code other
//   than 0, goes to Stopped quietly and fires Error (1014); no Stopped event follows, so the
//   failure is the last word of that play. An entry of a playlist that fails while another
//   follows is skipped without a word, and the next entry is tried. A new source or a play
//   clears the indicator.
// - The clip's size (DISPID_RM_GETCLIPWIDTH/HEIGHT) is known once Playing was fired; an
//   audio-only stream reports 0 x 0.
// - RAM playlists (an address ending in ".ram" or ".rpm", local or over HTTP) are read by the
//   control itself: one address a line, LF or CR LF, "#" lines and blank lines skipped, a
//   byte-order mark allowed, bounded in bytes, lines and entries (and in time over HTTP, on a
//   worker); nothing in them is run, a playlist from the network names no local file. Other
//   playlists are read as the Windows Media control reads them (Wmp.h), and an address over
//   HTTP that turns out to be media plays as a stream. Every request carries the program's agent
//   name. "rtspu://" plays as rtsp over UDP.
// - Mouse moves over the picture fire MouseMove (1037) with control co-ordinates; every
//   button message of the picture reaches the control window first (a wrapper's
//   PreTranslateMessage may swallow it), then the parent window as its own button message.
// - Never fired, and why: PlayRequest (1021), PositionChange (1031) and ConsolePress/Release
//   (1034, 1035) belong to the control's own console and position display, which the stand-in
//   does not have; a host that handles them would otherwise leave full screen on its own or
//   synthesize clicks. The events in kRmQuietEvents report things the stand-in has no source
//   for (buffer percentages, clip authors, presentation changes) and are never fired either.
// - A handler may destroy the control inside an event; it goes once the event loop runs again.
#pragma once

#include "media/OleControl.h"

// {CFCDAA03-8BE4-11CF-B84B-0020AFBBCCFA}
extern const CLSID CLSID_RealPlayer;

// Dispatch ids. "BOOL in" members take a BOOL and return nothing.
enum : DISPID {
  DISPID_RM_SOURCE = 102,            // property put: the address to play; "" forgets it
  DISPID_RM_RESET = 201,             // stops and forgets the source and the error indicator
  DISPID_RM_DOSTOP = 202,
  DISPID_RM_CANPLAY = 205,           // BOOL: a source is set and it does not play
  DISPID_RM_CANSTOP = 206,           // BOOL: the state is not Stopped
  DISPID_RM_SETCAPTION = 215,        // text: a caption over the picture (kept; nothing is drawn)
  DISPID_RM_GETVOLUME = 226,         // short 0-100
  DISPID_RM_SETVOLUME = 227,         // short 0-100
  DISPID_RM_GETMUTE = 228,           // BOOL
  DISPID_RM_SETMUTE = 229,           // BOOL in
  DISPID_RM_SETSWITCH231 = 231,      // BOOL in; set-up switches: kept, no effect on playback
  DISPID_RM_GETBANDWIDTH = 243,      // long: bits per second of the current stream, 0 without
  DISPID_RM_SETSWITCH245 = 245,
  DISPID_RM_DOPLAY = 257,
  DISPID_RM_DOPAUSE = 258,
  DISPID_RM_GETPLAYSTATE = 260,      // long: an RMPlayState
  DISPID_RM_GETCLIPWIDTH = 265,      // long, 0 when unknown or audio only
  DISPID_RM_GETCLIPHEIGHT = 266,
  DISPID_RM_CANPAUSE = 267,          // BOOL: it plays
  DISPID_RM_HASPICTURE = 268,        // BOOL: the clip has a picture size
  DISPID_RM_LEAVEFULLSCREEN = 289,
  DISPID_RM_GETFULLSCREEN = 292,     // BOOL
  DISPID_RM_ENTERFULLSCREEN = 293,
  DISPID_RM_SETSWITCH295 = 295,
  DISPID_RM_SETSWITCH307 = 307,
  DISPID_RM_GETMAXBANDWIDTH = 319,   // long: bits per second the control asks for at most
  DISPID_RM_SETSWITCH326 = 326,
  DISPID_RM_GETERRORINDICATOR = 334, // long: 0, or the code of the last error of this play
  DISPID_RM_SETSWITCH338 = 338,
  DISPID_RM_SETSWITCH343 = 343,
  DISPID_RM_SETSWITCH353 = 353,
};

// Play states (GetPlayState, StateChange).
enum RMPlayState {
  rmpsStopped = 0,
  rmpsContacting = 1,
  rmpsBuffering = 2,
  rmpsPlaying = 3,
  rmpsPaused = 4,
};

// Event ids and their parameters.
enum : DISPID {
  DISPID_RMEVENT_CLIPINFO = 302,         // (BSTR title, BSTR author): a new clip's title is known
  DISPID_RMEVENT_STATECHANGE = 1013,     // (long NewState)
  DISPID_RMEVENT_ERROR = 1014,           // (short severity, long code, long userCode,
                                         //  BSTR text, BSTR userText, BSTR moreInfoUrl)
  DISPID_RMEVENT_PLAYREQUEST = 1021,     // () never fired
  DISPID_RMEVENT_POSITIONCHANGE = 1031,  // (long, long, long) never fired
  DISPID_RMEVENT_CONSOLEPRESS = 1034,    // (long, long, long) never fired
  DISPID_RMEVENT_CONSOLERELEASE = 1035,  // (long, long, long) never fired
  DISPID_RMEVENT_MOUSEMOVE = 1037,       // (long buttons, long x, long y)
};

// Events a host may map but the stand-in never fires.
inline constexpr DISPID kRmQuietEvents[] = {301, 303, 304, 1007, 1008, 1009, 1015, 1016, 1038, 1040, 1041, 1042};

// The error codes the indicator and the error event carry.
enum : long {
  RM_ERROR_NONE = 0,
  RM_ERROR_OPEN = 0x80040005L,      // the address could not be opened or played
  RM_ERROR_NO_ENTRY = 0x80040006L,  // a playlist without a playable entry, or a refused address
  RM_ERROR_ENGINE = 0x80040007L,    // the player could not start
};
