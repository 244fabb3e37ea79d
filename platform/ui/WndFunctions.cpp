/*
 * Implements the flat Win32 window calls on top of window records and Qt widgets. A handle becomes
 * a record through Lookup or a CWnd through FromHandle, and many calls return zero or FALSE when
 * there is none. SendMessage runs the window's procedure before it returns, changing to the UI
 * thread if needed, while PostMessage queues an event for the dispatcher. Focus and capture are
 * kept in g_focus and g_capture beside Qt's own state, and are looked up again on reading because
 * the window may have gone. Timers are kept in the window's record and come back through a
 * callback or DispatchFromQt.
 */
#include "ui/Wnd.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include "core/Exceptions.h"
#include "gdi/Gdi.h"
#include "gdi/GdiInternal.h"
#include "ui/RemoteWindow.h"
#include "ui/MessageBox.h"
#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

// ---- flat functions ---------------------------------------------------------------------------

namespace {

// Calls a member that returns nothing on the window behind hWnd; FALSE when there is none.
template <class F>
BOOL ForwardToWnd(HWND hWnd, F call) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  call(*p);
  return TRUE;
}

}  // namespace

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !Lookup(hWnd)) {
    // A window of another process found with FindWindowA.
    LRESULT r = 0;
    if (CRemoteWindow* remote = CRemoteWindow::FromHandle(hWnd)) remote->Send(Msg, wParam, lParam, CRemoteWindow::nDefaultTimeout, &r);
    return r;
  }
  if (!IsUiThread()) {
    LRESULT r = 0;
    // The lambda writes r by reference and r is read right after, so this relies on RunOnUiThread
    // returning only when the call has run.
    RunOnUiThread([&] {
      // Looked up on the UI thread itself, since the window may have been destroyed while the call
      // was waiting.
      if (QvWindow* w = Lookup(hWnd)) {
        try {
          r = Dispatch(w, Msg, wParam, lParam);
        } catch (CException* e) {
          // Exceptions end here and do not reach the calling thread, which then gets the 0 that r
          // started with.
          e->ReportError();
          e->Delete();
        } catch (...) {
        }
      }
    });
    return r;
  }
  QvWindow* w = Lookup(hWnd);
  return w ? Dispatch(w, Msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A null handle passes, as that is a message for the thread and not for a window.
  if (hWnd && !Lookup(hWnd)) return FALSE;
  if (!QCoreApplication::instance()) return FALSE;
  MSG m{};
  m.hwnd = hWnd;
  m.message = Msg;
  m.wParam = wParam;
  m.lParam = lParam;
  // Qt takes ownership of the event and delivers it later, so anything wParam or lParam points to
  // must outlive this call.
  QCoreApplication::postEvent(TheDispatcher(), new PostedMessage(m));
  return TRUE;
}

// The thread id is ignored: everything but WM_QUIT goes to the one dispatcher with a null window.
BOOL PostThreadMessage(DWORD, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_QUIT) {
    PostQuitMessage((int)wParam);
    return TRUE;
  }
  return PostMessage(nullptr, Msg, wParam, lParam);
}

BOOL IsWindow(HWND hWnd) { return Lookup(hWnd) != nullptr; }

BOOL IsWindowVisible(HWND hWnd) {
  CWnd* p = CWnd::FromHandle(hWnd);
  return p ? p->IsWindowVisible() : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  CWnd* p = CWnd::FromHandle(hWnd);
  return p ? p->ShowWindow(nCmdShow) : FALSE;
}

BOOL DestroyWindow(HWND hWnd) {
  QvWindow* w = Lookup(hWnd);
  if (!w) return FALSE;
  DestroyRecord(w);
  return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  // A passing wrapper carries the handle, so special values such as HWND_TOPMOST reach the member
  // unchanged in m_hWnd.
  CWnd after(hWndInsertAfter);
  BOOL r = p->SetWindowPos(&after, X, Y, cx, cy, uFlags);
  // The wrapper does not own the window, so the handle is taken away before the destructor can act
  // on it.
  after.m_hWnd = nullptr;
  return r;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return ForwardToWnd(hWnd, [&](CWnd& w) { w.MoveWindow(X, Y, nWidth, nHeight, bRepaint); });
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  return ForwardToWnd(hWnd, [&](CWnd& w) { w.GetWindowRect(lpRect); });
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  return ForwardToWnd(hWnd, [&](CWnd& w) { w.GetClientRect(lpRect); });
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  CWnd* p = CWnd::FromHandle(hWnd);
  return p ? p->EnableWindow(bEnable) : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
  CWnd* p = CWnd::FromHandle(hWnd);
  return p ? p->IsWindowEnabled() : FALSE;
}

HWND SetFocus(HWND hWnd) {
  HWND old = GetFocus();
  QvWindow* w = Lookup(hWnd);
  if (!w) return old;
  // Remembered apart from Qt, whose focus widget may stay null, for instance while the application
  // is inactive. GetFocus falls back on this value.
  g_focus = hWnd;
  if (w->widget) {
    // ClickFocus lets the widget take the focus but keeps it out of the Tab order. The changed
    // policy stays afterwards.
    if (w->widget->focusPolicy() == Qt::NoFocus) w->widget->setFocusPolicy(Qt::ClickFocus);
    w->widget->setFocus(Qt::OtherFocusReason);
  }
  return old;
}

HWND GetFocus() {
  // The focus may sit on an inner Qt widget that has no record, so the nearest ancestor with one
  // is taken as the answer.
  QWidget* f = QApplication::focusWidget();
  while (f && !FromWidget(f)) f = f->parentWidget();
  if (QvWindow* w = FromWidget(f)) return w->hwnd;
  return Lookup(g_focus) ? g_focus : nullptr;
}

HWND SetCapture(HWND hWnd) {
  HWND old = GetCapture();
  QvWindow* w = Lookup(hWnd);
  if (!w) return old;
  // The old holder gives up the mouse and g_capture is cleared before WM_CAPTURECHANGED goes out,
  // so a handler that asks GetCapture finds no holder. Taking the capture again for the same
  // window sends nothing.
  if (old && old != hWnd) {
    if (QWidget* ow = WidgetOf(old)) ow->releaseMouse();
    g_capture = nullptr;
    ::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  }
  g_capture = hWnd;
  // Qt lets only a visible widget grab the mouse. A hidden window is still recorded as the holder,
  // but without a grab.
  if (w->widget && w->widget->isVisible()) w->widget->grabMouse();
  return old;
}

HWND GetCapture() { return Lookup(g_capture) ? g_capture : nullptr; }

BOOL ReleaseCapture() {
  HWND old = GetCapture();
  // Cleared before the message is sent, so a handler that calls ReleaseCapture again finds nothing
  // to release and the calls cannot go round in a circle.
  g_capture = nullptr;
  if (old) {
    if (QWidget* ow = WidgetOf(old)) ow->releaseMouse();
    ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}

HWND GetParent(HWND hWnd) {
  QvWindow* w = Lookup(hWnd);
  return w && Lookup(w->parent) ? w->parent : nullptr;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  QvWindow* w = Lookup(hDlg);
  if (!w) return nullptr;
  // Only direct children are searched, and the first with the id wins if several share it.
  for (HWND h : w->children) {
    QvWindow* c = Lookup(h);
    if (c && c->id == (UINT)nIDDlgItem) return h;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  QvWindow* w = Lookup(hWnd);
  return w ? (int)w->id : 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!Lookup(hWnd)) return FALSE;
  ::SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""));
  return TRUE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  return (int)::SendMessage(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, reinterpret_cast<LPARAM>(lpString));
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  return ForwardToWnd(hWnd, [&](CWnd& w) { w.InvalidateRect(lpRect, bErase); });
}

BOOL UpdateWindow(HWND hWnd) {
  return ForwardToWnd(hWnd, [&](CWnd& w) { w.UpdateWindow(); });
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  return p->RedrawWindow(lprcUpdate, hrgnUpdate ? CRgn::FromHandle(hrgnUpdate) : nullptr, flags);
}

BOOL SetForegroundWindow(HWND hWnd) {
  QWidget* wid = WidgetOf(hWnd);
  if (!wid) return FALSE;
  // Raising and activating concern the top-level window, so a child handle brings its whole window
  // forward.
  wid->window()->raise();
  wid->window()->activateWindow();
  return TRUE;
}

HWND GetForegroundWindow() {
  QvWindow* w = FromWidget(QApplication::activeWindow());
  return w ? w->hwnd : nullptr;
}

BOOL BringWindowToTop(HWND hWnd) {
  return ForwardToWnd(hWnd, [&](CWnd& w) { w.BringWindowToTop(); });
}

BOOL IsIconic(HWND hWnd) {
  QWidget* wid = WidgetOf(hWnd);
  return wid && wid->isMinimized();
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
  QvWindow* w = Lookup(hWnd);
  if (!w || !w->widget) return 0;
  // The window keeps the region handle and deletes it when another replaces it, so the caller must
  // not delete it after this call. Passing the same handle again must not destroy it, hence the
  // comparison.
  if (w->region && w->region != hRgn) ::DeleteObject(w->region);
  w->region = hRgn;
  if (hRgn)
    w->widget->setMask(qvgdi::RegionOf(hRgn));
  else
    w->widget->clearMask();
  if (bRedraw) w->widget->update();
  return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn) {
  QvWindow* w = Lookup(hWnd);
  if (!w || !w->region || !hRgn) return ERROR;
  QRegion r = qvgdi::RegionOf(w->region);
  qvgdi::SetRegion(hRgn, r);
  // The result describes the shape copied: no rectangle, exactly one, or several.
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  QvWindow* w = Lookup(hWnd);
  if (!w || !w->widget) return 0;
  // A reference to the map slot: a new id gives a null pointer to fill in, a known id gives the
  // running timer, which is then restarted with the new interval and callback.
  QTimer*& t = w->timers[nIDEvent];
  if (!t) {
    t = new QTimer(w->widget);
    // The lambda copies the pointer, not the slot, so it can later tell whether the slot still
    // holds this timer.
    QObject::connect(t, &QTimer::timeout, [hWnd, nIDEvent, t]() {
      QvWindow* rec = Lookup(hWnd);
      // The window may be gone, the timer killed, or the id given to a newer timer. In each case
      // this timeout is stale and is dropped.
      if (!rec || rec->timers.count(nIDEvent) == 0 || rec->timers[nIDEvent] != t) return;
      // Read at each timeout, because a later SetTimer with the same id may have changed the
      // callback without connecting again.
      TIMERPROC proc = reinterpret_cast<TIMERPROC>(t->property("qvproc").value<quintptr>());
      if (proc) {
        proc(hWnd, WM_TIMER, nIDEvent, (DWORD)QDateTime::currentMSecsSinceEpoch());
        return;
      }
      MSG m{};
      m.hwnd = hWnd;
      m.message = WM_TIMER;
      m.wParam = nIDEvent;
      // Without a callback, the message filters see the timer first and may consume it, as with
      // any queued message.
      if (PreTranslate(&m)) return;
      DispatchFromQt(rec, WM_TIMER, nIDEvent, 0, nullptr);
    });
  }
  t->setProperty("qvproc", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(lpTimerFunc)));
  // Coarse timers may be off by about 5 percent, which is accepted from 100 ms upwards.
  t->setTimerType(uElapse < 100 ? Qt::PreciseTimer : Qt::CoarseTimer);
  // Shorter intervals are raised to 10 ms, so 0 does not become a timer that fires on every pass
  // of the event loop.
  t->start((int)std::max<UINT>(uElapse, 10));
  // Zero would mean failure, so a timer with id 0 reports 1.
  return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  QvWindow* w = Lookup(hWnd);
  if (!w) return FALSE;
  auto it = w->timers.find(uIDEvent);
  if (it == w->timers.end()) return FALSE;
  it->second->stop();
  // KillTimer may be called from within this timer's own timeout, where deleting it at once would
  // destroy the object still emitting.
  it->second->deleteLater();
  w->timers.erase(it);
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  return ForwardToWnd(hWnd, [&](CWnd& w) { w.ScreenToClient(lpPoint); });
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  return ForwardToWnd(hWnd, [&](CWnd& w) { w.ClientToScreen(lpPoint); });
}

HWND WindowFromPoint(POINT pt) {
  QWidget* wid = QApplication::widgetAt(QPoint(pt.x, pt.y));
  while (wid && !FromWidget(wid)) wid = wid->parentWidget();
  QvWindow* w = FromWidget(wid);
  return w ? w->hwnd : nullptr;
}

HWND GetDesktopWindow() { return nullptr; }

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) {
  QvWindow* w = Lookup(hWnd);
  if (!w) return 0;
  switch (nIndex) {
    // Going through LONG keeps the sign: a style of 0x80000000 comes back negative.
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)w->exStyle;
    case GWL_ID: return (LONG_PTR)w->id;
    case GWLP_USERDATA: return w->userData;
  }
  return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR v) {
  QvWindow* w = Lookup(hWnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrA(hWnd, nIndex);
  CWnd* p = CWnd::FromHandle(hWnd);
  switch (nIndex) {
    // Removing all bits and adding v replaces the whole style through the member, where the other
    // two indexes just store the value.
    case GWL_STYLE: p->ModifyStyle(0xFFFFFFFF, (DWORD)v); break;
    case GWL_EXSTYLE: p->ModifyStyleEx(0xFFFFFFFF, (DWORD)v); break;
    case GWL_ID: w->id = (UINT)v; break;
    case GWLP_USERDATA: w->userData = v; break;
  }
  return old;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  // A null class or title matches anything, and so does a class given as an atom. Class names are
  // compared without regard to case, titles exactly, and the first match is returned.
  for (QvWindow* w : AllWindows()) {
    if (w->style & WS_CHILD) continue;
    if (lpClassName && !IS_INTRESOURCE(lpClassName) && w->className.CompareNoCase(lpClassName) != 0) continue;
    if (lpWindowName && w->text != lpWindowName) continue;
    return w->hwnd;
  }
  // Then the windows other processes of this user publish under their titles.
  if (lpWindowName && !lpClassName)
    if (CRemoteWindow* remote = CRemoteWindow::Find(lpWindowName)) return remote->GetSafeHwnd();
  return nullptr;
}

UINT RegisterWindowMessageA(LPCSTR lpString) {
  static std::mutex lock;
  static std::map<std::string, UINT> names;
  std::lock_guard<std::mutex> guard(lock);
  if (!lpString || !*lpString) return 0;
  auto it = names.find(lpString);
  if (it != names.end()) return it->second;
  // Names are not removed, so the map's size yields a fresh number: the first name gets 0xC001,
  // the second 0xC002. A known name returned its old number above.
  UINT id = 0xC000 + (UINT)names.size() + 1;
  names[lpString] = id;
  return id;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT e) {
  if (!e) return FALSE;
  QvWindow* w = Lookup(e->hwndTrack);
  if (!w || !w->widget) return FALSE;
  if (e->dwFlags & TME_CANCEL) {
    // Only the requests named in the call are withdrawn, so cancelling the leave keeps a pending
    // hover running.
    w->trackFlags &= ~(e->dwFlags & (TME_HOVER | TME_LEAVE));
    if (!(w->trackFlags & TME_HOVER) && w->hoverTimer) w->hoverTimer->stop();
    return TRUE;
  }
  QPoint local = w->widget->mapFromGlobal(QCursor::pos());
  bool inside = w->widget->isVisible() && w->widget->rect().contains(local);
  if ((e->dwFlags & TME_LEAVE) && !inside) {
    // Asked while the mouse is already outside: the leave comes at once.
    ::PostMessage(w->hwnd, WM_MOUSELEAVE, 0, 0);
  } else if (e->dwFlags & TME_LEAVE) {
    w->trackFlags |= TME_LEAVE;
  }
  if (e->dwFlags & TME_HOVER) {
    w->trackFlags |= TME_HOVER;
    w->hoverTime = e->dwHoverTime == HOVER_DEFAULT ? 400 : e->dwHoverTime;
    // One timer serves the window for good; each new hover request restarts its countdown.
    if (!w->hoverTimer) {
      w->hoverTimer = new QTimer(w->widget);
      w->hoverTimer->setSingleShot(true);
      HWND h = w->hwnd;
      QObject::connect(w->hoverTimer, &QTimer::timeout, [h]() {
        QvWindow* rec = Lookup(h);
        if (!rec || !(rec->trackFlags & TME_HOVER) || !rec->widget) return;
        // Cleared before the dispatch, so that the handler can ask for the next hover and have
        // that request kept.
        rec->trackFlags &= ~TME_HOVER;
        QPoint p = rec->widget->mapFromGlobal(QCursor::pos());
        DispatchFromQt(rec, WM_MOUSEHOVER, 0, MAKELPARAM(p.x(), p.y()), nullptr);
      });
    }
    w->hoverTimer->start((int)std::max<DWORD>(w->hoverTime, 1));
  }
  return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  QPoint p = QCursor::pos();
  lpPoint->x = p.x();
  lpPoint->y = p.y();
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  QCursor::setPos(X, Y);
  return TRUE;
}

BOOL MessageBeep(UINT) {
  QApplication::beep();
  return TRUE;
}

DWORD GetMessagePos() {
  QPoint p = QCursor::pos();
  // Each coordinate takes 16 bits: x 100 and y 50 give 0x00320064. It is the position now, not
  // when a message was made.
  return (DWORD)MAKELONG(p.x(), p.y());
}

LONG GetMessageTime() {
  using namespace std::chrono;
  // The time of this call on a clock unrelated to the date, so only differences between two values
  // mean anything.
  return (LONG)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

BOOL PeekMessageA(LPMSG lpMsg, HWND, UINT, UINT, UINT wRemoveMsg) {
  // Waiting events are dispatched right here, so handlers run inside this call, and the caller is
  // told of nothing but WM_QUIT.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  int code = 0;
  if (qvui::QuitPending(&code)) {
    if (lpMsg) {
      *lpMsg = MSG{};
      lpMsg->message = WM_QUIT;
      lpMsg->wParam = (WPARAM)code;
    }
    // Without PM_REMOVE the quit stays pending and the next call reports it again.
    if (wRemoveMsg & PM_REMOVE) qvui::ClearQuit();
    return TRUE;
  }
  return FALSE;
}
