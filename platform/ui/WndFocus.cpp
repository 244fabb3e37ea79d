/*
 * Moves focus, activation and capture between windows, mostly by passing the handle to the flat
 * function of the same name and wrapping the handle it returns.
 */
#include "ui/Wnd.h"

#include <QApplication>

#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

// ---- focus, activation, capture -------------------------------------------------------------------

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetActiveWindow() {
  // Read before the activation, since the caller is owed the window that was active until now.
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
