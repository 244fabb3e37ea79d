/*
 * Keeps the table that links window handles to their records and carries messages to the CWnd
 * objects. NewRecord gives out a handle, Lookup resolves it, and DestroyRecord takes the window
 * down and withdraws it. Posted messages arrive as Qt events at the Dispatcher, pass PreTranslate
 * and reach Dispatch, while DispatchFromQt wraps Dispatch for events that Qt starts. Dispatch
 * keeps t_messages in step with the nesting of the handlers.
 */
#include "ui/Wnd.h"

#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include "gdi/Gdi.h"
#include "ui/Menu.h"
#include "ui/MessageBox.h"
#include "ui/WinApp.h"
#include "ui/WindowPublication.h"
#include "ui/WndShared.h"

namespace qvwnd {

// Guards g_windows, g_records and g_nextHandle. It isn't recursive and is released before handlers
// run, so don't call Lookup or Dispatch while holding it.
std::mutex g_tableLock;
std::unordered_map<uintptr_t, QvWindow*> g_windows;
// Records are never freed while the process runs: a handler may still hold one when its window
// is destroyed under it.
std::vector<std::unique_ptr<QvWindow>> g_records;
// Handles count upwards in steps of 4 (0x10010, 0x10014, 0x10018) and NewRecord doesn't reuse
// them, so a stale handle fails in Lookup instead of reaching a newer window.
uintptr_t g_nextHandle = 0x10010;
HWND g_focus = nullptr;
HWND g_capture = nullptr;

thread_local std::vector<MSG> t_messages;

QvWindow* NewRecord() {
  std::lock_guard<std::mutex> lock(g_tableLock);
  auto rec = std::make_unique<QvWindow>();
  rec->hwnd = reinterpret_cast<HWND>(g_nextHandle);
  g_nextHandle += 4;
  g_windows[reinterpret_cast<uintptr_t>(rec->hwnd)] = rec.get();
  g_records.push_back(std::move(rec));
  // The vector may move its unique_ptrs as it grows, but the records themselves stay put, so this
  // pointer remains good.
  return g_records.back().get();
}

void Unregister(QvWindow* w) {
  std::lock_guard<std::mutex> lock(g_tableLock);
  // Withdraws the handle alone; the record stays in g_records for code that still holds a pointer
  // to it.
  g_windows.erase(reinterpret_cast<uintptr_t>(w->hwnd));
}

// Returns a snapshot in order of creation, so the caller can destroy windows while walking it.
// Check the destroyed flag again before using an entry after running handlers.
std::vector<QvWindow*> AllWindows() {
  std::lock_guard<std::mutex> lock(g_tableLock);
  std::vector<QvWindow*> v;
  for (auto& r : g_records)
    if (!r->destroyed && g_windows.count(reinterpret_cast<uintptr_t>(r->hwnd))) v.push_back(r.get());
  return v;
}

bool IsTopLevel(const QvWindow* w) { return !(w->style & WS_CHILD); }

QPoint ClientOriginOnScreen(const QvWindow* w) {
  if (!w->widget) return QPoint();
  return w->widget->mapToGlobal(QPoint(0, 0));
}

// Takes posted messages out of Qt's queue on the application's thread. The event is reported as
// handled even if the window has gone or a handler threw, since an exception must not travel
// through Qt's event loop.
class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kPostedMessage) return QObject::event(e);
    MSG msg = static_cast<PostedMessage*>(e)->msg;
    try {
      if (msg.message == WM_QUIT) {
        // Handled by the loops: they end and the application's loop returns the code.
        return true;
      }
      if (msg.hwnd) {
        QvWindow* w = qvui::Lookup(msg.hwnd);
        // The window may have been destroyed between posting and delivery; its message is then
        // dropped.
        if (!w) return true;
        if (qvui::PreTranslate(&msg)) return true;
        qvui::Dispatch(w, msg.message, msg.wParam, msg.lParam);
      } else if (CWinApp* app = AfxGetApp()) {
        // A message without a window has no WindowProc to go to, so the application object alone
        // gets to see it.
        app->PreTranslateMessage(&msg);
      }
    } catch (CException* ex) {
      ex->ReportError();
      ex->Delete();
    } catch (...) {
    }
    return true;
  }
};

QObject* TheDispatcher() {
  static Dispatcher* d = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    d = new Dispatcher;
    // The first call may come from a worker thread, and a QObject belongs to the thread that
    // creates it. Moving it makes its events run on the application's thread.
    if (QCoreApplication::instance()) d->moveToThread(QCoreApplication::instance()->thread());
  });
  return d;
}

}  // namespace qvwnd

using namespace qvwnd;

namespace qvui {

// Gives null for a null, unknown or unregistered handle. During DestroyRecord the handle still
// resolves until WM_NCDESTROY has been handled.
QvWindow* Lookup(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(g_tableLock);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == g_windows.end() ? nullptr : it->second;
}

QvWindow* FromWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  // DestroyRecord clears this property, so late events for a widget awaiting deletion find no
  // window.
  QVariant v = widget->property("qvhwnd");
  if (!v.isValid()) return nullptr;
  return Lookup(reinterpret_cast<HWND>(v.value<quintptr>()));
}

QWidget* WidgetOf(HWND hwnd) {
  QvWindow* w = Lookup(hwnd);
  return w ? w->widget.data() : nullptr;
}

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // With no application object there is no thread to compare with, and the current one counts as
  // the right one.
  return !app || QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()>& fn) {
  // A blocking queued call from the user-interface thread to itself would wait forever, so there
  // fn runs directly. Elsewhere the caller waits until fn is done and must hold no lock that fn
  // needs.
  if (IsUiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(TheDispatcher(), fn, Qt::BlockingQueuedConnection);
}

LRESULT Dispatch(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!w || !w->wnd) return 0;
  CWnd* pWnd = w->wnd;
  MSG m{};
  m.hwnd = w->hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  t_messages.push_back(m);
  // The destructor removes the entry on a normal return and on an exception alike; a leftover
  // entry would mislead Default in the outer handler.
  struct Pop {
    ~Pop() { t_messages.pop_back(); }
  } pop;
  return pWnd->WindowProc(message, wParam, lParam);
}

LRESULT DispatchFromQt(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pQtDefault) {
  // Handlers can cause further Qt events for the same window, so the outer call's values are saved
  // and put back. The flag is read for the caller before it is restored.
  UINT savedMessage = w->bridgedMessage;
  bool savedDefault = w->qtDefault;
  w->bridgedMessage = message;
  w->qtDefault = false;
  LRESULT r = 0;
  try {
    r = Dispatch(w, message, wParam, lParam);
  } catch (CException* e) {
    e->ReportError();
    e->Delete();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "exception in a window handler: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "exception in a window handler\n");
  }
  if (pQtDefault) *pQtDefault = w->qtDefault;
  w->bridgedMessage = savedMessage;
  w->qtDefault = savedDefault;
  return r;
}

BOOL PreTranslate(MSG* pMsg) {
  if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(pMsg);
  return CWinApp::WalkPreTranslateTree(nullptr, pMsg);
}

// Reports a changed size or position as WM_SIZE and WM_MOVE, once per change.
void ReportGeometry(QvWindow* w) {
  if (!w->widget || w->destroyed) return;
  QSize s = w->widget->size();
  QPoint p = IsTopLevel(w) ? w->widget->pos() : w->widget->pos();
  if (p != w->lastPos) {
    // Stored before dispatching, so that a handler which leads back here doesn't get the same
    // change reported again.
    w->lastPos = p;
    Dispatch(w, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
  }
  // The WM_MOVE handler may have destroyed the window.
  if (w->destroyed) return;
  if (s != w->lastSize) {
    w->lastSize = s;
    UINT type = SIZE_RESTORED;
    if (w->widget->isMinimized()) type = SIZE_MINIMIZED;
    else if (w->widget->isMaximized()) type = SIZE_MAXIMIZED;
    Dispatch(w, WM_SIZE, type, MAKELPARAM(s.width(), s.height()));
  }
}

void DestroyRecord(QvWindow* w) {
  if (!w || w->destroyed) return;
  // Set first, so that a handler calling for destruction again, or a child reaching back to its
  // parent, returns at once.
  w->destroyed = true;
  if (w->widget) w->widget->hide();
  if (g_capture == w->hwnd) {
    if (w->widget) w->widget->releaseMouse();
    g_capture = nullptr;
  }
  if (g_focus == w->hwnd) g_focus = nullptr;
  UnpublishWindow(w);
  // Sent while children, timers and the handle still exist, so the handler can use them. Children
  // follow, then WM_NCDESTROY as the last message before the handle is withdrawn.
  Dispatch(w, WM_DESTROY, 0, 0);
  // Children and owned pop-ups go with their window.
  for (QvWindow* other : AllWindows())
    if (other != w && other->parent == w->hwnd) DestroyRecord(other);
  for (auto& t : w->timers) {
    t.second->stop();
    // Deferred deletion, because this may be running inside the timer's own callback.
    t.second->deleteLater();
  }
  w->timers.clear();
  if (w->hoverTimer) {
    w->hoverTimer->stop();
    w->hoverTimer->deleteLater();
    w->hoverTimer = nullptr;
  }
  Dispatch(w, WM_NCDESTROY, 0, 0);
  Unregister(w);
  if (w->region) {
    ::DeleteObject(w->region);
    w->region = nullptr;
  }
  if (w->freeControlData) {
    w->freeControlData();
    w->freeControlData = nullptr;
  }
  if (w->menu) {
    ::DestroyMenu(w->menu);
    w->menu = nullptr;
  }
  if (w->sysMenu) {
    ::DestroyMenu(w->sysMenu);
    w->sysMenu = nullptr;
  }
  CWnd* pWnd = w->wnd;
  CWnd* standIn = w->standIn;
  // The links are cut before PostNcDestroy, since an override may delete the object. pWnd must not
  // be touched after that call.
  w->wnd = nullptr;
  w->standIn = nullptr;
  if (standIn) standIn->m_hWnd = nullptr;
  if (pWnd && pWnd != standIn) {
    pWnd->m_hWnd = nullptr;
    pWnd->PostNcDestroy();
  }
  delete standIn;
  if (w->widget) {
    w->widget->setProperty("qvhwnd", QVariant());
    // The widget may be delivering the very event that led here, so its deletion waits for the
    // event loop.
    w->widget->deleteLater();
    w->widget = nullptr;
  }
  // A modal loop may run for this window's object.
  WakeModalLoops();
}

}  // namespace qvui
