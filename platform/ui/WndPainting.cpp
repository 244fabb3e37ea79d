/*
 * Maps the painting calls of a window onto its Qt widget, and looks after the menus, icons and
 * timers tied to the window. Invalidation becomes a QWidget update that Qt paints later, and
 * UpdateWindow makes a pending one happen at once. Device contexts, regions and timers are
 * forwarded to the global functions with m_hWnd. Menus, icons and the redraw flag live in the
 * window's record, so those calls quietly do nothing when Lookup finds no record.
 */
#include "ui/Wnd.h"

#include <QGuiApplication>

#include <optional>

#include "gdi/Gdi.h"
#include "gdi/GdiInternal.h"
#include "ui/Menu.h"
#include "ui/MessageBox.h"
#include "ui/WinApp.h"
#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

// ---- painting ---------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase) { InvalidateRect(nullptr, bErase); }

void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) {
  // A worker that has drawn into a window's picture asks for the repaint from its own thread;
  // widgets are touched on the user-interface thread only, and the window may be gone by then.
  if (!IsUiThread()) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      // The handle and a copy of the rectangle travel with the queued call, because this object
      // and the caller's RECT may be gone when it runs. The handle is looked up afresh at that
      // time.
      HWND hWnd = m_hWnd;
      std::optional<RECT> rc;
      if (r) rc = *r;
      QMetaObject::invokeMethod(
          app, [hWnd, rc, bErase] { ::InvalidateRect(hWnd, rc ? &*rc : nullptr, bErase); }, Qt::QueuedConnection);
    }
    return;
  }
  QWidget* wid = WidgetOf(m_hWnd);
  if (!wid) return;
  // A RECT stores its right and bottom edges but QRect wants a size: left 10 and right 30 give a
  // width of 20.
  if (r)
    wid->update(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
  else
    wid->update();
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
  // Touches the widget directly, without the thread switch of InvalidateRect, so call it on the
  // user-interface thread.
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
  // Qt gathers the dirty areas of a window's widgets at its top-level widget, so the pending
  // update request is delivered there. Other widgets of the same window may be painted with it.
  if (wid && wid->isVisible()) QCoreApplication::sendPostedEvents(wid->window(), QEvent::UpdateRequest);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  QWidget* wid = WidgetOf(m_hWnd);
  if (!wid) return FALSE;
  // Invalidation has to come before RDW_UPDATENOW, or the immediate update would miss the new
  // area. A region takes precedence over the rectangle, and with neither the whole window is
  // repainted.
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
  // Pair this with ReleaseDC. A failed call gives a null pointer, not a CDC around a null handle.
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
  // Turning updates on again makes Qt schedule a repaint, so what changed in the meantime shows up
  // without a separate Invalidate.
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
  // DestroyRecord destroys the menu attached at that time. The menu replaced here is not destroyed
  // and remains the caller's to deal with.
  w->menu = pMenu ? pMenu->m_hMenu : nullptr;
  return TRUE;
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return nullptr;
  // Reverting drops the customised menu and returns null; the next call without bRevert builds a
  // fresh one. CMenu pointers obtained earlier then refer to a destroyed menu.
  if (bRevert) {
    if (w->sysMenu) ::DestroyMenu(w->sysMenu);
    w->sysMenu = nullptr;
    return nullptr;
  }
  // Built on first request and kept in the record, so later calls see the items a caller has
  // added. DestroyRecord frees it.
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
  // Slot 1 holds the big icon and slot 0 the small one. The former handle is returned and not
  // destroyed.
  HICON old = w->icons[bBigIcon ? 1 : 0];
  w->icons[bBigIcon ? 1 : 0] = hIcon;
  // The window manager shows the big icon; windows without one of their own take the first.
  QPixmap pm = qvui::PixmapOfIcon(hIcon);
  if (bBigIcon && !pm.isNull()) {
    if (w->widget) w->widget->setWindowIcon(QIcon(pm));
    // Just the first big icon becomes the application's; later windows change their own icon
    // alone.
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
