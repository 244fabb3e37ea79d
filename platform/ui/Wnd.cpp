#include "ui/Wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/Exceptions.h"
#include "gdi/Gdi.h"
#include "ui/Cursor.h"
#include "gdi/GdiInternal.h"
#include "ui/Menu.h"
#include "ui/RemoteWindow.h"
#include "ui/MessageBox.h"
#include "ui/WinApp.h"
#include "ui/DataExchange.h"
#include "ui/WindowImpl.h"
#include "ui/WindowPublication.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

std::mutex g_tableLock;
std::unordered_map<uintptr_t, QvWindow*> g_windows;
// Records are never freed while the process runs: a handler may still hold one when its window
// is destroyed under it.
std::vector<std::unique_ptr<QvWindow>> g_records;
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
  return g_records.back().get();
}

void Unregister(QvWindow* w) {
  std::lock_guard<std::mutex> lock(g_tableLock);
  g_windows.erase(reinterpret_cast<uintptr_t>(w->hwnd));
}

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

// A posted message, carried by Qt's event queue of the user-interface thread.
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x3D1);
struct PostedMessage : QEvent {
  MSG msg;
  explicit PostedMessage(const MSG& m) : QEvent(kPostedMessage), msg(m) {}
};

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
        if (!w) return true;
        if (qvui::PreTranslate(&msg)) return true;
        qvui::Dispatch(w, msg.message, msg.wParam, msg.lParam);
      } else if (CWinApp* app = AfxGetApp()) {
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

Dispatcher* TheDispatcher() {
  static Dispatcher* d = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    d = new Dispatcher;
    if (QCoreApplication::instance()) d->moveToThread(QCoreApplication::instance()->thread());
  });
  return d;
}

}  // namespace

namespace qvui {

QvWindow* Lookup(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(g_tableLock);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == g_windows.end() ? nullptr : it->second;
}

QvWindow* FromWidget(const QWidget* widget) {
  if (!widget) return nullptr;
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
  return !app || QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()>& fn) {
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
  struct Pop {
    ~Pop() { t_messages.pop_back(); }
  } pop;
  return pWnd->WindowProc(message, wParam, lParam);
}

LRESULT DispatchFromQt(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pQtDefault) {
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
    w->lastPos = p;
    Dispatch(w, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
  }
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
  w->destroyed = true;
  if (w->widget) w->widget->hide();
  if (g_capture == w->hwnd) {
    if (w->widget) w->widget->releaseMouse();
    g_capture = nullptr;
  }
  if (g_focus == w->hwnd) g_focus = nullptr;
  UnpublishWindow(w);
  Dispatch(w, WM_DESTROY, 0, 0);
  // Children and owned pop-ups go with their window.
  for (QvWindow* other : AllWindows())
    if (other != w && other->parent == w->hwnd) DestroyRecord(other);
  for (auto& t : w->timers) {
    t.second->stop();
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
    w->widget->deleteLater();
    w->widget = nullptr;
  }
}

}  // namespace qvui

using namespace qvui;

// ---- CWnd -------------------------------------------------------------------------------------

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;
CWnd::CWnd(HWND hWndSpecial) : m_hWnd(hWndSpecial) {}

CWnd::~CWnd() {
  QvWindow* w = Lookup(m_hWnd);
  if (w && (w->wnd == this || w->standIn == this)) {
    if (w->standIn == this) {
      w->standIn = nullptr;
      if (w->wnd == this) w->wnd = nullptr;
    } else {
      DestroyRecord(w);
    }
  }
}

QvWindow* CWnd::GetQvWindow() const { return Lookup(m_hWnd); }

CWnd* CWnd::FromHandle(HWND hWnd) {
  QvWindow* w = Lookup(hWnd);
  if (!w) return nullptr;
  if (w->wnd) return w->wnd;
  if (!w->standIn) {
    w->standIn = NewStandIn(w->kind);
    w->standIn->m_hWnd = hWnd;
  }
  w->wnd = w->standIn;
  return w->wnd;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  QvWindow* w = Lookup(hWnd);
  return w ? w->wnd : nullptr;
}

BOOL CWnd::Attach(HWND hWndNew) {
  QvWindow* w = Lookup(hWndNew);
  if (!w || m_hWnd) return FALSE;
  if (w->wnd && w->wnd != w->standIn) return FALSE;
  w->wnd = this;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  QvWindow* w = Lookup(h);
  if (w && w->wnd == this) {
    if (!w->standIn) {
      w->standIn = NewStandIn(w->kind);
      w->standIn->m_hWnd = h;
    }
    w->wnd = w->standIn;
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  CWnd* pItem = pParent->GetDlgItem((int)nID);
  return pItem ? SubclassWindow(pItem->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>((UINT_PTR)nID), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>((UINT_PTR)nID), lpParam);
}

namespace qvui {
struct QvWndClass {
  UINT style;
  HCURSOR cursor;
  HBRUSH background;
};
std::map<std::string, QvWndClass>& WndClasses() {
  static std::map<std::string, QvWndClass> m;
  return m;
}
}  // namespace qvui

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  char name[96];
  std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, (void*)hCursor, (void*)hbrBackground,
                (void*)hIcon);
  auto& classes = WndClasses();
  auto it = classes.find(name);
  if (it == classes.end()) it = classes.emplace(name, QvWndClass{nClassStyle, hCursor, hbrBackground}).first;
  return it->first.c_str();
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd || !QApplication::instance()) return FALSE;
  CREATESTRUCT cs{};
  cs.lpCreateParams = lpParam;
  cs.hMenu = nIDorHMenu;
  cs.hwndParent = hWndParent;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.style = (LONG)dwStyle;
  cs.lpszName = lpszWindowName;
  cs.lpszClass = lpszClassName;
  cs.dwExStyle = dwExStyle;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  QvWindow* parent = Lookup(cs.hwndParent);
  if (cs.hwndParent && !parent) return FALSE;
  if ((cs.style & WS_CHILD) && !parent) return FALSE;

  QvWindow* w = NewRecord();
  w->wnd = this;
  m_hWnd = w->hwnd;
  w->style = (DWORD)cs.style;
  w->exStyle = cs.dwExStyle;
  w->kind = KindOfClass(cs.lpszClass);
  w->className = IS_INTRESOURCE(cs.lpszClass) ? CString("AfxWnd") : CString(cs.lpszClass);
  auto cls = WndClasses().find(w->className.str());
  if (cls != WndClasses().end()) {
    w->classStyle = cls->second.style;
    w->classCursor = cls->second.cursor;
  }
  if (!w->classCursor && (w->kind == QvKind::Plain || w->kind == QvKind::Dialog || w->kind == QvKind::Button ||
                          w->kind == QvKind::Static))
    w->classCursor = StockCursor(IDC_ARROW);
  if (cs.style & WS_CHILD)
    w->id = (UINT)(UINT_PTR)cs.hMenu;
  else
    w->menu = cs.hMenu;
  w->parent = cs.hwndParent;
  w->text = cs.lpszName;
  PreSubclassWindow();

  QWidget* parentWidget = (w->style & WS_CHILD) && parent ? parent->widget.data() : nullptr;
  Qt::WindowFlags flags;
  if (!(w->style & WS_CHILD)) {
    flags = (w->kind == QvKind::Dialog) ? Qt::Dialog : Qt::Window;
    if ((w->style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
    if (w->exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
    if (w->exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  }
  QWidget* widget = nullptr;
  if (w->kind == QvKind::Plain || w->kind == QvKind::Dialog)
    widget = CreatePlainWidget(w, parentWidget, flags);
  else
    widget = CreateControlWidget(w, parentWidget);
  if (!(w->style & WS_CHILD)) widget->setWindowFlags(flags);
  w->widget = widget;
  widget->setProperty("qvhwnd", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(w->hwnd)));
  widget->setMouseTracking(true);
  if (!(w->style & WS_CHILD)) widget->setWindowTitle(QString::fromUtf8(w->text.GetString()));
  if (cs.x == (int)0x80000000) cs.x = 100, cs.y = 100;
  if (cs.cx == (int)0x80000000) cs.cx = 400, cs.cy = 300;
  widget->setGeometry(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy));
  if (w->style & WS_DISABLED) widget->setEnabled(false);
  widget->hide();
  if (parent && (w->style & WS_CHILD)) parent->children.push_back(w->hwnd);
  if (!(w->style & WS_CHILD)) PublishIfMainWindow(w);

  CREATESTRUCT csCopy = cs;
  if (Dispatch(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&csCopy)) == -1) {
    DestroyRecord(w);
    return FALSE;
  }
  if (w->destroyed) return FALSE;
  ReportGeometry(w);
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    ShowWindow(SW_SHOWNA);
  }
  return m_hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  DestroyRecord(w);
  return TRUE;
}

// ---- messages ---------------------------------------------------------------------------------

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
  CWnd* p = GetDlgItem(nID);
  return p ? p->SendMessage(message, wParam, lParam) : 0;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND h : kids) {
    ::SendMessage(h, message, wParam, lParam);
    if (bDeep)
      if (CWnd* c = FromHandle(h)) c->SendMessageToDescendants(message, wParam, lParam, bDeep);
  }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

const MSG* CWnd::GetCurrentMessage() const { return t_messages.empty() ? nullptr : &t_messages.back(); }

LRESULT CWnd::Default() {
  const MSG* m = GetCurrentMessage();
  if (!m) return 0;
  MSG copy = *m;
  return DefWindowProc(copy.message, copy.wParam, copy.lParam);
}

namespace {

const AFX_MSGMAP_ENTRY* FindMessage(const AFX_MSGMAP* map, UINT message) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage == WM_COMMAND || e->nMessage == WM_NOTIFY || e->nMessage == QV_WM_REFLECT_COMMAND ||
          e->nMessage == QV_WM_REFLECT_NOTIFY)
        continue;
      if (e->pnRegistered ? (*e->pnRegistered == message && message != 0) : e->nMessage == message) return e;
    }
    if (!map->pfnGetBaseMap) break;
  }
  return nullptr;
}

bool IsCtlColor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
    if (!p || !OnNotify(wParam, lParam, &lResult)) return FALSE;
    if (pResult) *pResult = lResult;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessage(GetMessageMap(), IsCtlColor(message) ? (UINT)WM_CTLCOLORSTATIC : message);
  if (!e) {
    // Owner drawing and colours go to the control that asked when its owner maps nothing.
    HWND child = nullptr;
    if (message == WM_DRAWITEM && lParam) child = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
    if (IsCtlColor(message)) child = reinterpret_cast<HWND>(lParam);
    if (child && child != m_hWnd)
      if (CWnd* c = FromHandlePermanent(child)) return c->OnChildNotify(message, wParam, lParam, pResult);
    return FALSE;
  }
  union {
    AFX_PMSG pfn;
    void (CWnd::*vv)();
    void (CWnd::*vw)(UINT);
    void (CWnd::*vb)(BOOL);
    void (CWnd::*vt)(UINT_PTR);
    void (CWnd::*vwp)(UINT, CPoint);
    BOOL (CWnd::*bD)(CDC*);
    HBRUSH (CWnd::*hDWw)(CDC*, CWnd*, UINT);
    void (CWnd::*vwii)(UINT, int, int);
    void (CWnd::*vii)(int, int);
    BOOL (CWnd::*bWww)(CWnd*, UINT, UINT);
    void (CWnd::*vwl)(UINT, LPARAM);
    LRESULT (CWnd::*lp)(CPoint);
    int (CWnd::*is)(LPCREATESTRUCT);
    void (CWnd::*vW)(CWnd*);
    void (CWnd::*vWp)(CWnd*, CPoint);
    void (CWnd::*vwww)(UINT, UINT, UINT);
    BOOL (CWnd::*bwsp)(UINT, short, CPoint);
    void (CWnd::*vwwW)(UINT, UINT, CScrollBar*);
    void (CWnd::*vOWNER)(int, LPDRAWITEMSTRUCT);
    void (CWnd::*vMEAS)(int, LPMEASUREITEMSTRUCT);
    void (CWnd::*vwWb)(UINT, CWnd*, BOOL);
    void (CWnd::*vbw)(BOOL, UINT);
    void (CWnd::*vPOS)(WINDOWPOS*);
    void (CWnd::*vMMI)(MINMAXINFO*);
    int (CWnd::*iWww)(CWnd*, UINT, UINT);
    void (CWnd::*vMwb)(CMenu*, UINT, BOOL);
    LRESULT (CWnd::*lwl)(WPARAM, LPARAM);
    BOOL (CWnd::*bHELPINFO)(HELPINFO*);
    HCURSOR (CWnd::*hv)();
  } mm;
  mm.pfn = e->pfn;
  switch (e->nSig) {
    case AfxSig_vv: (this->*mm.vv)(); break;
    case AfxSig_vw: (this->*mm.vw)((UINT)wParam); break;
    case AfxSig_vb: (this->*mm.vb)((BOOL)wParam); break;
    case AfxSig_vt: (this->*mm.vt)((UINT_PTR)wParam); break;
    case AfxSig_vwp: (this->*mm.vwp)((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case AfxSig_bD: lResult = (this->*mm.bD)(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); break;
    case AfxSig_hDWw: {
      UINT kind = message == WM_CTLCOLORMSGBOX ? CTLCOLOR_MSGBOX : message - WM_CTLCOLORMSGBOX;
      lResult = reinterpret_cast<LRESULT>(
          (this->*mm.hDWw)(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), kind));
      break;
    }
    case AfxSig_vwii: (this->*mm.vwii)((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); break;
    case AfxSig_vii: (this->*mm.vii)((short)LOWORD(lParam), (short)HIWORD(lParam)); break;
    case AfxSig_bWww:
      lResult = (this->*mm.bWww)(FromHandle(reinterpret_cast<HWND>(wParam)), (short)LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vwl: (this->*mm.vwl)((UINT)wParam, lParam); break;
    case AfxSig_lp: lResult = (this->*mm.lp)(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case AfxSig_is: lResult = (this->*mm.is)(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case AfxSig_vW: (this->*mm.vW)(FromHandle(reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? lParam : wParam))); break;
    case AfxSig_vWp:
      (this->*mm.vWp)(FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case AfxSig_vwww: (this->*mm.vwww)((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case AfxSig_bwsp:
      lResult = (this->*mm.bwsp)(LOWORD(wParam), (short)HIWORD(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case AfxSig_vwwW:
      (this->*mm.vwwW)(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
      break;
    case AfxSig_vOWNER: (this->*mm.vOWNER)((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); lResult = TRUE; break;
    case AfxSig_vMEAS: (this->*mm.vMEAS)((int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); lResult = TRUE; break;
    case AfxSig_vwWb: (this->*mm.vwWb)(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); break;
    case AfxSig_vbw: (this->*mm.vbw)((BOOL)wParam, (UINT)lParam); break;
    case AfxSig_vPOS: (this->*mm.vPOS)(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case AfxSig_vMMI: (this->*mm.vMMI)(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case AfxSig_iWww:
      lResult = (this->*mm.iWww)(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vMwb:
      (this->*mm.vMwb)(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_lwl: lResult = (this->*mm.lwl)(wParam, lParam); break;
    case AfxSig_bHELPINFO: lResult = (this->*mm.bHELPINFO)(reinterpret_cast<HELPINFO*>(lParam)); break;
    case AfxSig_hv: lResult = reinterpret_cast<LRESULT>((this->*mm.hv)()); break;
    default: return FALSE;
  }
  if (pResult) *pResult = lResult;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  int nCode = HIWORD(wParam);
  HWND hCtl = reinterpret_cast<HWND>(lParam);
  if (hCtl && hCtl != m_hWnd) {
    if (CWnd* c = FromHandlePermanent(hCtl))
      if (c->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
  if (p->hwndFrom && p->hwndFrom != m_hWnd)
    if (CWnd* c = FromHandlePermanent(p->hwndFrom))
      if (c->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
  UINT nID = (UINT)p->idFrom;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage != WM_NOTIFY || e->nCode != p->code || nID < e->nID || nID > e->nLastID) continue;
      LRESULT dummy = 0;
      LRESULT* pr = pResult ? pResult : &dummy;
      if (e->nSig == AfxSig_vNMHDRpl)
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(p, pr);
      else if (e->nSig == AfxSig_vwNMHDRpl)
        (this->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, p, pr);
      return TRUE;
    }
    if (!map->pfnGetBaseMap) break;
  }
  return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  UINT reflected = 0, code = 0;
  if (message == WM_COMMAND) {
    reflected = QV_WM_REFLECT_COMMAND;
    code = HIWORD(wParam);
  } else if (message == WM_NOTIFY) {
    reflected = QV_WM_REFLECT_NOTIFY;
    code = reinterpret_cast<NMHDR*>(lParam)->code;
  } else {
    return FALSE;
  }
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage != reflected || e->nCode != code) continue;
      if (e->nSig == AfxSig_vv) {
        (this->*e->pfn)();
      } else if (e->nSig == AfxSig_vNMHDRpl) {
        LRESULT dummy = 0;
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(reinterpret_cast<NMHDR*>(lParam),
                                                                                    pResult ? pResult : &dummy);
      }
      return TRUE;
    }
    if (!map->pfnGetBaseMap) break;
  }
  return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg) { return FALSE; }

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

// ---- geometry ---------------------------------------------------------------------------------

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint); }

namespace {

void SetTopMost(QvWindow* w, bool on) {
  QWidget* wid = w->widget;
  bool was = wid->windowFlags() & Qt::WindowStaysOnTopHint;
  if (was == on) return;
  bool visible = wid->isVisible();
  QRect g = wid->geometry();
  wid->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  wid->setGeometry(g);
  if (visible) wid->show();
  if (on)
    w->exStyle |= WS_EX_TOPMOST;
  else
    w->exStyle &= ~WS_EX_TOPMOST;
}

}  // namespace

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return FALSE;
  QWidget* wid = w->widget;
  QRect g = wid->geometry();
  if (!(nFlags & SWP_NOMOVE)) g.moveTo(x, y);
  if (!(nFlags & SWP_NOSIZE)) g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
  if (g != wid->geometry()) wid->setGeometry(g);
  if (!(nFlags & SWP_NOZORDER)) {
    HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
    if (after == HWND_TOPMOST) {
      if (IsTopLevel(w)) SetTopMost(w, true);
      wid->raise();
    } else if (after == HWND_NOTOPMOST) {
      if (IsTopLevel(w)) SetTopMost(w, false);
    } else if (after == HWND_TOP) {
      wid->raise();
    } else if (after == HWND_BOTTOM) {
      wid->lower();
    } else if (QWidget* other = WidgetOf(after)) {
      if (other->parentWidget() == wid->parentWidget()) {
        // Win32 puts the window behind hWndInsertAfter.
        wid->stackUnder(other);
      }
    }
  }
  ReportGeometry(w);
  if (w->destroyed) return TRUE;
  if (nFlags & SWP_SHOWWINDOW) ShowWindow((nFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (nFlags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  return TRUE;
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) {
    *lpRect = CRect();
    return;
  }
  QPoint o = ClientOriginOnScreen(w);
  QSize s = w->widget->size();
  *lpRect = CRect(o.x(), o.y(), o.x() + s.width(), o.y() + s.height());
}

void CWnd::GetClientRect(LPRECT lpRect) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) {
    *lpRect = CRect();
    return;
  }
  *lpRect = CRect(0, 0, w->widget->width(), w->widget->height());
}

void CWnd::ClientToScreen(LPPOINT p) const {
  QvWindow* w = Lookup(m_hWnd);
  QPoint o = w ? ClientOriginOnScreen(w) : QPoint();
  p->x += o.x();
  p->y += o.y();
}

void CWnd::ClientToScreen(LPRECT r) const {
  QvWindow* w = Lookup(m_hWnd);
  QPoint o = w ? ClientOriginOnScreen(w) : QPoint();
  r->left += o.x(); r->right += o.x(); r->top += o.y(); r->bottom += o.y();
}

void CWnd::ScreenToClient(LPPOINT p) const {
  QvWindow* w = Lookup(m_hWnd);
  QPoint o = w ? ClientOriginOnScreen(w) : QPoint();
  p->x -= o.x();
  p->y -= o.y();
}

void CWnd::ScreenToClient(LPRECT r) const {
  QvWindow* w = Lookup(m_hWnd);
  QPoint o = w ? ClientOriginOnScreen(w) : QPoint();
  r->left -= o.x(); r->right -= o.x(); r->top -= o.y(); r->bottom -= o.y();
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
  for (UINT i = 0; i < nCount; ++i) {
    ClientToScreen(&lpPoint[i]);
    if (pwndTo) pwndTo->ScreenToClient(&lpPoint[i]);
  }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
  MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return;
  CRect area;
  CWnd* owner = pAlternateOwner ? pAlternateOwner : GetParent();
  if (owner && !(w->style & WS_CHILD) && owner->IsWindowVisible()) {
    owner->GetWindowRect(&area);
  } else if (w->style & WS_CHILD) {
    GetParent()->GetClientRect(&area);
  } else {
    QScreen* s = QGuiApplication::primaryScreen();
    QRect a = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    area = CRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
  }
  CRect r;
  GetWindowRect(&r);
  int x = area.left + (area.Width() - r.Width()) / 2;
  int y = area.top + (area.Height() - r.Height()) / 2;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop() { SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

CWnd* CWnd::ChildWindowFromPoint(POINT point) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return nullptr;
  QWidget* c = w->widget->childAt(QPoint(point.x, point.y));
  while (c && !FromWidget(c)) c = c->parentWidget();
  QvWindow* cw = FromWidget(c);
  return FromHandle(cw ? cw->hwnd : m_hWnd);
}

CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }

// ---- state ------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return FALSE;
  QWidget* wid = w->widget;
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  bool show = nCmdShow != SW_HIDE;
  if ((bool)wasVisible != show) Dispatch(w, WM_SHOWWINDOW, show, 0);
  if (w->destroyed) return wasVisible;
  if (!show) {
    w->style &= ~WS_VISIBLE;
    if (g_capture == w->hwnd) ::ReleaseCapture();
    wid->hide();
    return wasVisible;
  }
  w->style |= WS_VISIBLE;
  if (IsTopLevel(w)) {
    bool noActivate = nCmdShow == SW_SHOWNA || nCmdShow == SW_SHOWNOACTIVATE || nCmdShow == SW_SHOWMINNOACTIVE;
    wid->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    if (QvWindow* owner = Lookup(w->parent)) {
      if (owner->widget) {
        wid->winId();
        owner->widget->winId();
        if (wid->windowHandle() && owner->widget->windowHandle())
          wid->windowHandle()->setTransientParent(owner->widget->windowHandle());
      }
    }
    switch (nCmdShow) {
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE: wid->showMinimized(); break;
      case SW_MAXIMIZE: wid->showMaximized(); break;
      case SW_RESTORE:
      case SW_SHOWNORMAL: wid->showNormal(); break;
      default: wid->show(); break;
    }
  } else {
    wid->show();
  }
  ReportGeometry(w);
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  for (QvWindow* p = w; p; p = (p->style & WS_CHILD) ? Lookup(p->parent) : nullptr) {
    if (!(p->style & WS_VISIBLE)) return FALSE;
    if (!(p->style & WS_CHILD)) break;
  }
  return TRUE;
}

BOOL CWnd::IsWindowEnabled() const {
  QvWindow* w = Lookup(m_hWnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if ((bool)wasDisabled == !bEnable) return wasDisabled;
  if (bEnable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (w->widget) {
    w->widget->setEnabled(bEnable != FALSE);
    w->widget->update();
  }
  if (!bEnable && g_capture == w->hwnd) ::ReleaseCapture();
  Dispatch(w, WM_ENABLE, bEnable, 0);
  return wasDisabled;
}

BOOL CWnd::IsIconic() const {
  QvWindow* w = Lookup(m_hWnd);
  return w && w->widget && w->widget->isMinimized();
}

BOOL CWnd::IsZoomed() const {
  QvWindow* w = Lookup(m_hWnd);
  return w && w->widget && w->widget->isMaximized();
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
  if (!pWnd) return FALSE;
  for (QvWindow* p = Lookup(pWnd->m_hWnd); p && (p->style & WS_CHILD); p = Lookup(p->parent))
    if (p->parent == m_hWnd) return TRUE;
  return FALSE;
}

void CWnd::SetWindowText(LPCSTR s) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s ? s : "")); }

int CWnd::GetWindowText(LPSTR buf, int nMaxCount) const {
  return (int)SendMessage(WM_GETTEXT, (WPARAM)nMaxCount, reinterpret_cast<LPARAM>(buf));
}

void CWnd::GetWindowText(CString& rString) const {
  int n = GetWindowTextLength();
  std::string buf((size_t)n + 1, '\0');
  int got = GetWindowText(&buf[0], n + 1);
  rString = CString(buf.data(), got);
}

int CWnd::GetWindowTextLength() const { return (int)SendMessage(WM_GETTEXTLENGTH, 0, 0); }

DWORD CWnd::GetStyle() const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? w->style : 0;
}

DWORD CWnd::GetExStyle() const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? w->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  DWORD old = w->style;
  DWORD now = (old & ~dwRemove) | dwAdd;
  if (now == old) return FALSE;
  // Visibility and enabling go through their own calls so that the widget follows.
  w->style = (now & ~(WS_VISIBLE | WS_DISABLED)) | (old & (WS_VISIBLE | WS_DISABLED));
  if ((now ^ old) & WS_DISABLED) EnableWindow(!(now & WS_DISABLED));
  if ((now ^ old) & WS_VISIBLE) ShowWindow((now & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
  if (w->kind == QvKind::Static && w->widget) w->widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(w->style & SS_NOTIFY));
  if (w->widget) w->widget->update();
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  DWORD old = w->exStyle;
  w->exStyle = (old & ~dwRemove) | dwAdd;
  if (w->widget && IsTopLevel(w) && ((old ^ w->exStyle) & WS_EX_TOPMOST)) SetTopMost(w, w->exStyle & WS_EX_TOPMOST);
  return old != w->exStyle;
}

int CWnd::GetDlgCtrlID() const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? (int)w->id : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return 0;
  int old = (int)w->id;
  w->id = (UINT)nID;
  return old;
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

void CWnd::SetDlgItemText(int nID, LPCSTR s) {
  if (CWnd* p = GetDlgItem(nID)) p->SetWindowText(s);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  rString.Empty();
  if (CWnd* p = GetDlgItem(nID)) p->GetWindowText(rString);
  return rString.GetLength();
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  CString s;
  GetDlgItemText(nID, s);
  s.Trim();
  char* end = nullptr;
  long long v = bSigned ? std::strtoll(s, &end, 10) : (long long)std::strtoull(s, &end, 10);
  BOOL ok = !s.IsEmpty() && end && *end == 0;
  if (lpTrans) *lpTrans = ok;
  return ok ? (UINT)v : 0;
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
  CString s;
  if (bSigned)
    s.Format("%d", (int)nValue);
  else
    s.Format("%u", nValue);
  SetDlgItemText(nID, s);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return (UINT)SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return nullptr;
  CWnd* old = GetParent();
  QvWindow* np = pWndNewParent ? Lookup(pWndNewParent->m_hWnd) : nullptr;
  if (QvWindow* op = Lookup(w->parent)) {
    auto& v = op->children;
    v.erase(std::remove(v.begin(), v.end(), w->hwnd), v.end());
  }
  w->parent = np ? np->hwnd : nullptr;
  if (np && (w->style & WS_CHILD)) {
    np->children.push_back(w->hwnd);
    if (w->widget && np->widget) {
      bool vis = !w->widget->isHidden();
      QRect g = w->widget->geometry();
      w->widget->setParent(np->widget);
      w->widget->setGeometry(g);
      if (vis || (w->style & WS_VISIBLE)) w->widget->show();
    }
  }
  return old;
}

CWnd* CWnd::GetOwner() const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? FromHandle(w->parent) : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
  QvWindow* w = Lookup(m_hWnd);
  while (w && (w->style & WS_CHILD) && Lookup(w->parent)) w = Lookup(w->parent);
  return w ? FromHandle(w->hwnd) : nullptr;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return nullptr;
  if (nCmd == GW_CHILD) return w->children.empty() ? nullptr : FromHandle(w->children.front());
  if (nCmd == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : FromHandle(w->parent);
  QvWindow* p = Lookup(w->parent);
  if (!p || !(w->style & WS_CHILD)) return nullptr;
  auto& v = p->children;
  auto it = std::find(v.begin(), v.end(), w->hwnd);
  if (it == v.end()) return nullptr;
  switch (nCmd) {
    case GW_HWNDFIRST: return FromHandle(v.front());
    case GW_HWNDLAST: return FromHandle(v.back());
    case GW_HWNDNEXT: return (it + 1) == v.end() ? nullptr : FromHandle(*(it + 1));
    case GW_HWNDPREV: return it == v.begin() ? nullptr : FromHandle(*(it - 1));
  }
  return nullptr;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || w->children.empty()) return nullptr;
  std::vector<HWND> stops;
  for (HWND h : w->children) {
    QvWindow* c = Lookup(h);
    if (c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) stops.push_back(h);
  }
  if (stops.empty()) return nullptr;
  auto it = pWndCtl ? std::find(stops.begin(), stops.end(), pWndCtl->m_hWnd) : stops.end();
  if (it == stops.end()) return FromHandle(bPrevious ? stops.back() : stops.front());
  if (bPrevious) return FromHandle(it == stops.begin() ? stops.back() : *(it - 1));
  return FromHandle((it + 1) == stops.end() ? stops.front() : *(it + 1));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
  HFONT h = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  return h ? CFont::FromHandle(h) : nullptr;
}

// ---- focus, activation, capture -------------------------------------------------------------------

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetActiveWindow() {
  CWnd* old = GetActiveWindow();
  if (QWidget* wid = WidgetOf(m_hWnd)) wid->activateWindow();
  return old;
}

CWnd* CWnd::GetActiveWindow() {
  QvWindow* w = FromWidget(QApplication::activeWindow());
  return w ? FromHandle(w->hwnd) : nullptr;
}

BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

// ---- painting ---------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase) {
  if (QWidget* wid = WidgetOf(m_hWnd)) wid->update();
}

void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) {
  QWidget* wid = WidgetOf(m_hWnd);
  if (!wid) return;
  if (r)
    wid->update(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
  else
    wid->update();
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
  QWidget* wid = WidgetOf(m_hWnd);
  if (!wid) return;
  if (pRgn)
    wid->update(qvgdi::RegionOf((HRGN)pRgn->m_hObject));
  else
    wid->update();
}

void CWnd::ValidateRect(LPCRECT) {}

void CWnd::UpdateWindow() {
  QWidget* wid = WidgetOf(m_hWnd);
  if (wid && wid->isVisible()) QCoreApplication::sendPostedEvents(wid->window(), QEvent::UpdateRequest);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  QWidget* wid = WidgetOf(m_hWnd);
  if (!wid) return FALSE;
  if (flags & RDW_INVALIDATE) {
    if (prgnUpdate)
      InvalidateRgn(prgnUpdate, flags & RDW_ERASE);
    else
      InvalidateRect(lpRectUpdate, flags & RDW_ERASE);
  }
  if (flags & RDW_UPDATENOW) UpdateWindow();
  return TRUE;
}

CDC* CWnd::GetDC() {
  HDC h = ::GetDC(m_hWnd);
  return h ? CDC::FromHandle(h) : nullptr;
}

CDC* CWnd::GetWindowDC() {
  HDC h = ::GetWindowDC(m_hWnd);
  return h ? CDC::FromHandle(h) : nullptr;
}

int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) {
  HDC h = ::BeginPaint(m_hWnd, lpPaint);
  return h ? CDC::FromHandle(h) : nullptr;
}

void CWnd::EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

void CWnd::SetRedraw(BOOL bRedraw) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return;
  w->redraw = bRedraw != FALSE;
  w->widget->setUpdatesEnabled(w->redraw);
}

int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
int CWnd::GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

CMenu* CWnd::GetMenu() const {
  QvWindow* w = Lookup(m_hWnd);
  return w && w->menu ? CMenu::FromHandle(w->menu) : nullptr;
}

BOOL CWnd::SetMenu(CMenu* pMenu) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  w->menu = pMenu ? pMenu->m_hMenu : nullptr;
  return TRUE;
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return nullptr;
  if (bRevert) {
    if (w->sysMenu) ::DestroyMenu(w->sysMenu);
    w->sysMenu = nullptr;
    return nullptr;
  }
  if (!w->sysMenu) {
    w->sysMenu = ::CreatePopupMenu();
    ::AppendMenuA(w->sysMenu, MF_STRING, SC_RESTORE, "&Restore");
    ::AppendMenuA(w->sysMenu, MF_STRING, SC_MOVE, "&Move");
    ::AppendMenuA(w->sysMenu, MF_STRING, SC_SIZE, "&Size");
    ::AppendMenuA(w->sysMenu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    ::AppendMenuA(w->sysMenu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    ::AppendMenuA(w->sysMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(w->sysMenu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  }
  return CMenu::FromHandle(w->sysMenu);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return nullptr;
  HICON old = w->icons[bBigIcon ? 1 : 0];
  w->icons[bBigIcon ? 1 : 0] = hIcon;
  // The window manager shows the big icon; windows without one of their own take the first.
  QPixmap pm = qvui::PixmapOfIcon(hIcon);
  if (bBigIcon && !pm.isNull()) {
    if (w->widget) w->widget->setWindowIcon(QIcon(pm));
    if (QGuiApplication::windowIcon().isNull()) QGuiApplication::setWindowIcon(QIcon(pm));
  }
  return old;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? w->icons[bBigIcon ? 1 : 0] : nullptr;
}

LONG_PTR CWnd::GetWindowLongPtr(int nIndex) const { return ::GetWindowLongPtrA(m_hWnd, nIndex); }
LONG_PTR CWnd::SetWindowLongPtr(int nIndex, LONG_PTR v) { return ::SetWindowLongPtrA(m_hWnd, nIndex, v); }

// ---- default handlers -------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT) {
  if (pWnd && pWnd != this) {
    LRESULT r = 0;
    const MSG* m = GetCurrentMessage();
    if (m && pWnd->OnChildNotify(m->message, m->wParam, m->lParam, &r)) return reinterpret_cast<HBRUSH>(r);
  }
  return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS) {
  if (lpDIS && lpDIS->hwndItem && lpDIS->hwndItem != m_hWnd)
    if (CWnd* c = FromHandlePermanent(lpDIS->hwndItem)) {
      const MSG* m = GetCurrentMessage();
      if (m && c->OnChildNotify(WM_DRAWITEM, m->wParam, m->lParam, nullptr)) return;
    }
  Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

// ---- the window procedure's defaults ----------------------------------------------------------------

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return 0;
  if (w->bridgedMessage == message) w->qtDefault = true;
  bool handled = false;
  LRESULT r = ControlDefault(w, message, wParam, lParam, &handled);
  if (handled) return r;
  switch (message) {
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_SETTEXT:
      w->text = reinterpret_cast<LPCSTR>(lParam);
      if (w->widget) {
        if (IsTopLevel(w)) w->widget->setWindowTitle(QString::fromUtf8(w->text.GetString()));
        w->widget->update();
      }
      RetitlePublished(w);
      return TRUE;
    case WM_GETTEXT: {
      LPSTR buf = reinterpret_cast<LPSTR>(lParam);
      int n = (int)wParam;
      if (!buf || n <= 0) return 0;
      return AfxCopyErrorMessage(w->text, buf, (UINT)n) ? (LRESULT)std::strlen(buf) : 0;
    }
    case WM_GETTEXTLENGTH: return w->text.GetLength();
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (w->widget) {
        if (w->font) w->widget->setFont(qvgdi::FontOf(w->font));
        if (lParam) w->widget->update();
      }
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      ::BeginPaint(m_hWnd, &ps);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_SETCURSOR: {
      // The parent decides first, then the window's class cursor.
      if ((w->style & WS_CHILD) && w->parent) {
        if (::SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      }
      if (reinterpret_cast<HWND>(wParam) == m_hWnd && (short)LOWORD(lParam) == HTCLIENT && w->classCursor) {
        ::SetCursor(w->classCursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEWHEEL:
      if ((w->style & WS_CHILD) && w->parent) return ::SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: ::SendMessage(m_hWnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(SW_RESTORE); break;
      }
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      ::SetTextColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(
          ::GetSysColorBrush(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
    case WM_MOUSEACTIVATE: return 1;
    case WM_HELP:
      // Up to the parent of a child, or the owner of a pop-up, until a window takes it.
      if (w->parent) return ::SendMessage(w->parent, message, wParam, lParam);
      return 0;
  }
  return 0;
}

// ---- flat functions ---------------------------------------------------------------------------

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !Lookup(hWnd)) {
    // A window of another process found with FindWindowA.
    LRESULT r = 0;
    if (CRemoteWindow* remote = CRemoteWindow::FromHandle(hWnd)) remote->Send(Msg, wParam, lParam, CRemoteWindow::nDefaultTimeout, &r);
    return r;
  }
  if (!IsUiThread()) {
    LRESULT r = 0;
    RunOnUiThread([&] {
      if (QvWindow* w = Lookup(hWnd)) {
        try {
          r = Dispatch(w, Msg, wParam, lParam);
        } catch (CException* e) {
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
  if (hWnd && !Lookup(hWnd)) return FALSE;
  if (!QCoreApplication::instance()) return FALSE;
  MSG m{};
  m.hwnd = hWnd;
  m.message = Msg;
  m.wParam = wParam;
  m.lParam = lParam;
  QCoreApplication::postEvent(TheDispatcher(), new PostedMessage(m));
  return TRUE;
}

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
  CWnd after(hWndInsertAfter);
  BOOL r = p->SetWindowPos(&after, X, Y, cx, cy, uFlags);
  after.m_hWnd = nullptr;
  return r;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  p->MoveWindow(X, Y, nWidth, nHeight, bRepaint);
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  p->GetWindowRect(lpRect);
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  p->GetClientRect(lpRect);
  return TRUE;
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
  g_focus = hWnd;
  if (w->widget) {
    if (w->widget->focusPolicy() == Qt::NoFocus) w->widget->setFocusPolicy(Qt::ClickFocus);
    w->widget->setFocus(Qt::OtherFocusReason);
  }
  return old;
}

HWND GetFocus() {
  QWidget* f = QApplication::focusWidget();
  while (f && !FromWidget(f)) f = f->parentWidget();
  if (QvWindow* w = FromWidget(f)) return w->hwnd;
  return Lookup(g_focus) ? g_focus : nullptr;
}

HWND SetCapture(HWND hWnd) {
  HWND old = GetCapture();
  QvWindow* w = Lookup(hWnd);
  if (!w) return old;
  if (old && old != hWnd) {
    if (QWidget* ow = WidgetOf(old)) ow->releaseMouse();
    g_capture = nullptr;
    ::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  }
  g_capture = hWnd;
  if (w->widget && w->widget->isVisible()) w->widget->grabMouse();
  return old;
}

HWND GetCapture() { return Lookup(g_capture) ? g_capture : nullptr; }

BOOL ReleaseCapture() {
  HWND old = GetCapture();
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
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  p->InvalidateRect(lpRect, bErase);
  return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  p->UpdateWindow();
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  return p->RedrawWindow(lprcUpdate, hrgnUpdate ? CRgn::FromHandle(hrgnUpdate) : nullptr, flags);
}

BOOL SetForegroundWindow(HWND hWnd) {
  QWidget* wid = WidgetOf(hWnd);
  if (!wid) return FALSE;
  wid->window()->raise();
  wid->window()->activateWindow();
  return TRUE;
}

HWND GetForegroundWindow() {
  QvWindow* w = FromWidget(QApplication::activeWindow());
  return w ? w->hwnd : nullptr;
}

BOOL BringWindowToTop(HWND hWnd) {
  QWidget* wid = WidgetOf(hWnd);
  if (!wid) return FALSE;
  wid->raise();
  return TRUE;
}

BOOL IsIconic(HWND hWnd) {
  QWidget* wid = WidgetOf(hWnd);
  return wid && wid->isMinimized();
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
  QvWindow* w = Lookup(hWnd);
  if (!w || !w->widget) return 0;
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
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  QvWindow* w = Lookup(hWnd);
  if (!w || !w->widget) return 0;
  QTimer*& t = w->timers[nIDEvent];
  if (!t) {
    t = new QTimer(w->widget);
    QObject::connect(t, &QTimer::timeout, [hWnd, nIDEvent, t]() {
      QvWindow* rec = Lookup(hWnd);
      if (!rec || rec->timers.count(nIDEvent) == 0 || rec->timers[nIDEvent] != t) return;
      TIMERPROC proc = reinterpret_cast<TIMERPROC>(t->property("qvproc").value<quintptr>());
      if (proc) {
        proc(hWnd, WM_TIMER, nIDEvent, (DWORD)QDateTime::currentMSecsSinceEpoch());
        return;
      }
      MSG m{};
      m.hwnd = hWnd;
      m.message = WM_TIMER;
      m.wParam = nIDEvent;
      if (PreTranslate(&m)) return;
      DispatchFromQt(rec, WM_TIMER, nIDEvent, 0, nullptr);
    });
  }
  t->setProperty("qvproc", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(lpTimerFunc)));
  t->setTimerType(uElapse < 100 ? Qt::PreciseTimer : Qt::CoarseTimer);
  t->start((int)std::max<UINT>(uElapse, 10));
  return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  QvWindow* w = Lookup(hWnd);
  if (!w) return FALSE;
  auto it = w->timers.find(uIDEvent);
  if (it == w->timers.end()) return FALSE;
  it->second->stop();
  it->second->deleteLater();
  w->timers.erase(it);
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  p->ScreenToClient(lpPoint);
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  CWnd* p = CWnd::FromHandle(hWnd);
  if (!p) return FALSE;
  p->ClientToScreen(lpPoint);
  return TRUE;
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
    case GWL_STYLE: p->ModifyStyle(0xFFFFFFFF, (DWORD)v); break;
    case GWL_EXSTYLE: p->ModifyStyleEx(0xFFFFFFFF, (DWORD)v); break;
    case GWL_ID: w->id = (UINT)v; break;
    case GWLP_USERDATA: w->userData = v; break;
  }
  return old;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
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
  UINT id = 0xC000 + (UINT)names.size() + 1;
  names[lpString] = id;
  return id;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT e) {
  if (!e) return FALSE;
  QvWindow* w = Lookup(e->hwndTrack);
  if (!w || !w->widget) return FALSE;
  if (e->dwFlags & TME_CANCEL) {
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
    if (!w->hoverTimer) {
      w->hoverTimer = new QTimer(w->widget);
      w->hoverTimer->setSingleShot(true);
      HWND h = w->hwnd;
      QObject::connect(w->hoverTimer, &QTimer::timeout, [h]() {
        QvWindow* rec = Lookup(h);
        if (!rec || !(rec->trackFlags & TME_HOVER) || !rec->widget) return;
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
  return (DWORD)MAKELONG(p.x(), p.y());
}

LONG GetMessageTime() {
  using namespace std::chrono;
  return (LONG)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

BOOL PeekMessageA(LPMSG lpMsg, HWND, UINT, UINT, UINT wRemoveMsg) {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  int code = 0;
  if (qvui::QuitPending(&code)) {
    if (lpMsg) {
      *lpMsg = MSG{};
      lpMsg->message = WM_QUIT;
      lpMsg->wParam = (WPARAM)code;
    }
    if (wRemoveMsg & PM_REMOVE) qvui::ClearQuit();
    return TRUE;
  }
  return FALSE;
}
