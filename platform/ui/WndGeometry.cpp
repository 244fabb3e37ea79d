/*
 * Places, sizes and stacks windows, and converts points between client and screen coordinates.
 * Moving, centring and raising all end in SetWindowPos, which changes the Qt widget, then lets
 * ReportGeometry tell the window, and shows or hides it last. The conversions all rest on
 * ClientOriginOnScreen. PlacementWindow picks a window the user can really see, so that
 * CenterWindow does not put a dialog over an owner that is hidden or minimized.
 */
#include "ui/Wnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

// ---- geometry ---------------------------------------------------------------------------------

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint); }

namespace qvwnd {

void SetTopMost(QvWindow* w, bool on) {
  QWidget* wid = w->widget;
  Qt::WindowFlags flags = wid->windowFlags();
  if (bool(flags & Qt::WindowStaysOnTopHint) != on) {
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // New flags set on the widget would make its native window again, and whatever is drawn into
    // that window (a video, a web page) would go with it. Only the native window is told, which
    // asks the window manager for the state (_NET_WM_STATE_ABOVE) of the window as it is.
    wid->overrideWindowFlags(flags);
    if (QWindow* handle = wid->windowHandle()) handle->setFlags(flags);
  }
  // The style bit follows the request even when the Qt flag already had the wanted value, so the
  // two cannot drift apart.
  if (on)
    w->exStyle |= WS_EX_TOPMOST;
  else
    w->exStyle &= ~WS_EX_TOPMOST;
}

}  // namespace qvwnd

namespace qvui {

namespace {

bool SeenOnScreen(const QWidget* w) {
  // Qt still calls a minimized window visible, so both are asked. The screen test then rules out a
  // window parked outside every screen.
  if (!w->isVisible() || w->isMinimized()) return false;
  const QRect r = w->frameGeometry();
  for (QScreen* s : QGuiApplication::screens())
    if (s->geometry().intersects(r)) return true;
  return false;
}

}  // namespace

QWidget* PlacementWindow(HWND hOwner) {
  QvWindow* owner = Lookup(hOwner);
  if (!owner || !owner->widget) return nullptr;
  QWidget* top = owner->widget->window();
  // The owner's own top-level window is preferred. Failing that, the windows it owns are searched:
  // the active one wins at once, otherwise the first one seen, and null means nothing suitable is
  // on screen.
  if (SeenOnScreen(top)) return top;
  const QvWindow* topRecord = FromWidget(top);
  // Owned windows are recorded under the top-level window, so the search uses its handle even if
  // hOwner is a child inside it.
  const HWND hTop = topRecord ? topRecord->hwnd : hOwner;
  QWidget* shown = nullptr;
  for (QvWindow* w : AllWindows()) {
    if (w->parent != hTop || !IsTopLevel(w) || !w->widget || !SeenOnScreen(w->widget)) continue;
    if (w->widget->isActiveWindow()) return w->widget;
    if (!shown) shown = w->widget;
  }
  return shown;
}

}  // namespace qvui

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return FALSE;
  QWidget* wid = w->widget;
  QRect g = wid->geometry();
  if (!(nFlags & SWP_NOMOVE)) g.moveTo(x, y);
  // Negative sizes count as 0.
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
      // Qt can stack a widget only under a sibling, so a window with another parent keeps its
      // place.
      if (other->parentWidget() == wid->parentWidget()) {
        // Win32 puts the window behind hWndInsertAfter.
        wid->stackUnder(other);
      }
    }
  }
  ReportGeometry(w);
  // The handlers run by the report may have destroyed the window, and then it must not be shown or
  // hidden any more.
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
  // The rectangle begins at the client origin and has the widget's size, so a frame drawn by the
  // window manager is not part of it.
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
  // An unknown window counts as having its origin at 0,0 and leaves the point as it is.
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
    // The way leads over the screen: with origins at 100,100 and 30,40, the point 5,5 becomes
    // 105,105 and then 75,65. A null target leaves screen coordinates.
    ClientToScreen(&lpPoint[i]);
    if (pwndTo) pwndTo->ScreenToClient(&lpPoint[i]);
  }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
  // A RECT is four numbers in the order of two points, its top left and bottom right corners.
  MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return;
  CRect area;
  CWnd* owner = pAlternateOwner ? pAlternateOwner : GetParent();
  QWidget* place = owner && !(w->style & WS_CHILD) ? PlacementWindow(owner->m_hWnd) : nullptr;
  QWidget* ownerWidget = owner ? WidgetOf(owner->m_hWnd) : nullptr;
  // When the owner's window is on screen, the owner itself is the area, which may be a child
  // smaller than that window. A substitute is used with its whole frame.
  if (place && ownerWidget && place == ownerWidget->window()) {
    owner->GetWindowRect(&area);
  } else if (place) {
    const QRect g = place->frameGeometry();
    // QRect's right() is left + width - 1, one short of what CRect expects, so the edges are
    // computed from the width and height.
    area = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
  } else if (w->style & WS_CHILD) {
    // A child's position counts from its parent, so the area must be in the parent's client
    // coordinates.
    GetParent()->GetClientRect(&area);
  } else {
    QScreen* s = QGuiApplication::primaryScreen();
    QRect a = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    area = CRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
  }
  CRect r;
  GetWindowRect(&r);
  // In an area 1000 wide starting at 0, a window of 400 goes to 300. One of 1200 goes to -100 and
  // sticks out equally on both sides.
  int x = area.left + (area.Width() - r.Width()) / 2;
  int y = area.top + (area.Height() - r.Height()) / 2;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop() {
  SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // A top-level window comes to the top active, so that the keys reach it.
  QvWindow* w = Lookup(m_hWnd);
  if (w && w->widget && IsTopLevel(w)) w->widget->activateWindow();
}

CWnd* CWnd::ChildWindowFromPoint(POINT point) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return nullptr;
  QWidget* c = w->widget->childAt(QPoint(point.x, point.y));
  while (c && !FromWidget(c)) c = c->parentWidget();
  QvWindow* cw = FromWidget(c);
  // A point over no child window gives this window itself, not null.
  return FromHandle(cw ? cw->hwnd : m_hWnd);
}

CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
