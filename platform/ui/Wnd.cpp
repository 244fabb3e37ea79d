#include "ui/Wnd.h"

#include <QApplication>

#include "ui/PlainText.h"
#include "ui/WindowPublication.h"
#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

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
  // The handle is cleared before the modal loops wake, so a loop condition that reads m_hWnd
  // already sees null.
  m_hWnd = nullptr;
  if (h) WakeModalLoops();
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
  // WS_CHILD is forced, so a known parent is required. The control id travels in the menu
  // argument, and the rectangle becomes a size: left 10 and right 110 give width 100.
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

// The name is built from all four arguments, so equal arguments share one entry. The returned
// pointer is the map's own key, which stays in place when other entries are added.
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
  // PreCreateWindow may change any field of cs, so the code below reads cs and not the arguments.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  QvWindow* parent = Lookup(cs.hwndParent);
  if (cs.hwndParent && !parent) return FALSE;
  if ((cs.style & WS_CHILD) && !parent) return FALSE;

  QvWindow* w = NewRecord();
  // Object and record are linked before any hook or message runs, so handlers can already use
  // m_hWnd.
  w->wnd = this;
  m_hWnd = w->hwnd;
  w->style = (DWORD)cs.style;
  w->exStyle = cs.dwExStyle;
  w->kind = KindOfClass(cs.lpszClass);
  // A null or integer class name is no readable string, so a fixed name replaces it.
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
  // The record exists here but the widget does not. Style changes the hook makes in the record
  // still count, because the widget is built from w->style and w->exStyle.
  PreSubclassWindow();

  // A pop-up keeps its owner in w->parent only: it gets no Qt parent and is not listed among the
  // owner's children.
  QWidget* parentWidget = (w->style & WS_CHILD) && parent ? parent->widget.data() : nullptr;
  Qt::WindowFlags flags;
  if (!(w->style & WS_CHILD)) {
    flags = (w->kind == QvKind::Dialog) ? Qt::Dialog : Qt::Window;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be present. A window with
    // WS_BORDER alone becomes frameless.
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
  if (!(w->style & WS_CHILD)) SetWindowTitle(widget, QString::fromUtf8(w->text.GetString()));
  // The marker in x replaces y as well, and the one in cx replaces cy, whatever the caller gave
  // for them.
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
  // The WM_CREATE handler may have destroyed the window without returning -1.
  if (w->destroyed) return FALSE;
  ReportGeometry(w);
  if (w->style & WS_VISIBLE) {
    // The widget is still hidden, so the bit is cleared to make the record agree before ShowWindow
    // runs.
    w->style &= ~WS_VISIBLE;
    ShowWindow(SW_SHOWNA);
  }
  // Read again, since a handler run during creation may have detached the object.
  return m_hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  DestroyRecord(w);
  return TRUE;
}
