// Windows of other processes: a top-level window of this process is published under its title so
// that other processes of the same user find it and send it messages, each answered before the
// sender goes on. Messages travel over local sockets in the data root's "run" folder, which only
// this user can enter; both ends also check that the peer runs as the same user. A sender that
// says nothing for a few seconds after it connected or was answered is let go, and when every
// slot of a window is held, the one held longest is freed for the next sender (see
// RemoteWindow.cpp for the senders that keep theirs), so no sender keeps one for good.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/String.h"
#include "core/Types.h"

// Answers one message that another process sent to a published window. Runs on the
// user-interface thread; it may run a modal loop for as long as it likes (a question to the user):
// the sender is told the message was taken, and that it is still being handled while the loop
// runs. Its result goes back to the sender.
typedef std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)> REMOTEWNDPROC;

// One message, one answer or one "taken" on the wire: always exactly nSize bytes, little-endian:
//   0 magic "QVWM"   4 version (16 bits)   6 kind (16 bits)   8 request id (64 bits, not 0)
//  16 message (32 bits)   20 flags, zero (32 bits)   24 wParam (64 bits)
//  32 lParam of a message, or the result of an answer (64 bits, signed)
// A message carries the numbers of a window message of the 32-bit system the program was made
// for: its number at most nMaxMessage, wParam unsigned and lParam signed 32-bit values; a wider
// one is no message the program sends, and is refused rather than cut. There is no text and no
// length on the wire: a frame of any other size is refused whole.
// The receiver sends "taken" (kind 3, the message's request id and number, no result) as soon as
// it reads a message, and again every nBusyBeatMs while the handler runs; then the answer (kind
// 2, the same id and number). A frame a peer may not send ends that peer's connection only.
struct CRemoteWindowFrame {
  static constexpr size_t nSize = 40;
  static constexpr uint32_t nMagic = 0x4D575651u;  // "QVWM"
  static constexpr uint16_t nVersion = 1;
  enum Kind : uint16_t { kindMessage = 1, kindAnswer = 2, kindTaken = 3 };
  static constexpr int nBusyBeatMs = 1000;
  static constexpr uint32_t nMaxMessage = 0xFFFF;
  static constexpr uint64_t nMaxWParam = 0xFFFFFFFFull;
  static constexpr int64_t nMinLParam = INT32_MIN;
  static constexpr int64_t nMaxLParam = INT32_MAX;

  uint16_t nKind = kindMessage;
  uint64_t nRequestId = 0;
  UINT nMessage = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;  // the result in an answer

  // TRUE for the numbers a message may carry.
  static BOOL IsWindowMessage(uint64_t message, uint64_t wParam, int64_t lParam);
  void Encode(BYTE (&out)[nSize]) const;
  // FALSE for anything but a well-formed frame of a known kind; nLength is what arrived.
  BOOL Decode(const BYTE* pData, size_t nLength);
};

// A top-level window of this process, findable by other processes under its title. Lives on the
// thread of the Qt application (the user-interface thread). While another publication of this
// or another process holds the same title, this one waits and takes the title over once it is
// free: the first window published under a title is the one found.
class CRemoteWindowPublication {
 public:
  CRemoteWindowPublication();
  ~CRemoteWindowPublication();  // unpublishes and drops every connection
  CRemoteWindowPublication(const CRemoteWindowPublication&) = delete;
  CRemoteWindowPublication& operator=(const CRemoteWindowPublication&) = delete;

  // Publishes under lpszTitle; pfnProc answers every message. FALSE when no Qt application
  // exists or this is not its thread. A publication already made is moved to the new title.
  BOOL Publish(LPCSTR lpszTitle, REMOTEWNDPROC pfnProc);
  // The window's new title: findable under it from now on and no longer under the old one.
  // Senders that found the window keep their connections, as a handle outlives a title.
  BOOL SetTitle(LPCSTR lpszTitle);
  // The window goes away: nobody finds it any more, and senders that found it fail from now on.
  void Unpublish();

  BOOL IsPublished() const;
  // TRUE while this publication holds its title (FALSE while it waits for it).
  BOOL IsFindable() const;
  CString GetTitle() const;
  // Senders connected now.
  int GetConnectionCount() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> m_pImpl;
};

// A window of another process of this user, found by its title; the sender's side. Usable on
// any thread and before any Qt application exists.
class CRemoteWindow {
 public:
  ~CRemoteWindow();
  CRemoteWindow(const CRemoteWindow&) = delete;
  CRemoteWindow& operator=(const CRemoteWindow&) = delete;

  // The window another process of this user publishes under lpszTitle (letter case ignored,
  // ASCII only), or NULL when there is none. Windows of this process are never found here.
  // The object belongs to the layer and stays valid until the process ends; finding the
  // same live window again gives the same object.
  static CRemoteWindow* Find(LPCSTR lpszTitle);
  // The object behind a handle from GetSafeHwnd, or NULL for any other handle.
  static CRemoteWindow* FromHandle(HWND hWnd);
  HWND GetSafeHwnd() const;

  // Long enough for a window that is busy starting up, short enough that a hung one does not
  // keep the sender for good.
  static constexpr UINT nDefaultTimeout = 10000;
  // A process stopped (SIGSTOP, a debugger) this long counts as one that cannot answer.
  static constexpr UINT nStoppedMs = 3000;

  // Why the last Send failed.
  enum Failure {
    failNone = 0,
    failGone,     // the window or its process went away (or never spoke the protocol)
    failStopped,  // its process is stopped (only with bAbortIfStopped)
    failSilent,   // nothing came from it for nTimeout milliseconds
    failRefused,  // not sent: its numbers are wider than a window message's (the connection stays)
  };

  // Sends a message and waits until the window answered it. The window says at once that it took
  // the message and keeps saying it is at it while its handler runs, however long that takes (a
  // question to the user); nTimeout bounds only the silence: how long the window may go without
  // taking the message, saying it is at it, or answering (INFINITE: no bound). bAbortIfStopped
  // gives up once the window's process has been stopped for nStoppedMs. A bound shorter than
  // CRemoteWindowFrame::nBusyBeatMs gives up on a busy handler between two of its signs. FALSE when the window is
  // gone, fell silent, was stopped or spoke out of turn, or when the message cannot travel (its
  // numbers are wider than a window message's); its result is then 0. A late answer to a
  // message that failed is skipped by the next Send.
  BOOL Send(UINT message, WPARAM wParam, LPARAM lParam, UINT nTimeout = nDefaultTimeout, LRESULT* plResult = nullptr,
            BOOL bAbortIfStopped = FALSE);
  // After a Send: why it failed (failNone when it succeeded), and whether the window had taken
  // the message before that (it may have handled it in part or in full).
  Failure GetLastFailure() const;
  BOOL WasLastTaken() const;
  // FALSE once the window or its process is known to be gone.
  BOOL IsAlive() const;
  pid_t GetProcessId() const { return m_nPid; }

  // The path of the socket under which windows titled lpszTitle are published by this user with
  // this data root; the holder of the title holds the lock of the same path with ".lock" added.
  static CString AddressOf(LPCSTR lpszTitle);
  // TRUE when the peer of a connected local socket runs as the user of this process.
  static BOOL IsPeerOfThisUser(int fd);

 private:
  CRemoteWindow(int fd, pid_t pid, const CString& address);
  void CloseLocked();

  mutable std::mutex m_mutex;
  int m_fd;
  pid_t m_nPid;
  CString m_strAddress;
  uint64_t m_nLastRequestId = 0;
  Failure m_nLastFailure = failNone;
  BOOL m_bLastTaken = FALSE;
};

// SendMessage with a bound on the wait and a result that tells whether the message arrived.
// For a window of this process it is SendMessage. For a window of another process it waits until
// the window has handled the message, however long its handler runs; uTimeout bounds only how
// long the window may stay silent (CRemoteWindow::Send), and SMTO_ABORTIFHUNG also gives up on a
// window whose process is stopped. Nonzero when the message was handled (its result in
// *lpdwResult); 0 when the window is gone (GetLastError ERROR_INVALID_WINDOW_HANDLE), cannot
// answer (ERROR_TIMEOUT) or the message cannot reach another process (ERROR_INVALID_PARAMETER);
// CRemoteWindow::FromHandle tells which and whether it took the message.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
LRESULT SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                            DWORD_PTR* lpdwResult);
