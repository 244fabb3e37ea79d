/*
 * Looks at windows from the X side: one function finds the native id of a window's top level, and
 * the class listens on the root window over a connection of its own. Requests are collected when
 * AskedAbove is called and then kept, so asking about one window does not use up the requests of
 * another.
 */
#include "testing/NativeWindow.h"

#include <QWidget>
#include <QWindow>

#include "ui/Wnd.h"
#include "ui/WindowImpl.h"

#include <X11/Xlib.h>

namespace qvtest {

unsigned long long NativeWindowId(const CWnd& wnd) {
  QWidget* widget = qvui::WidgetOf(wnd.GetSafeHwnd());
  if (!widget) return 0;
  QWidget* top = widget->window();
  QWindow* handle = top->windowHandle();
  return handle ? (unsigned long long)handle->winId() : 0;
}

}  // namespace qvtest

namespace qvtest {

CWindowManagerRequests::CWindowManagerRequests() {
  Display* d = XOpenDisplay(nullptr);
  m_display = d;
  if (!d) return;
  XSelectInput(d, DefaultRootWindow(d), StructureNotifyMask | SubstructureNotifyMask);
  // The server must have the selection before the program sends its requests, or early ones would
  // be missed.
  XSync(d, False);
}

CWindowManagerRequests::~CWindowManagerRequests() {
  if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

bool CWindowManagerRequests::AskedAbove(unsigned long long window, bool on) {
  auto* d = static_cast<Display*>(m_display);
  if (!d) return false;
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
  XSync(d, False);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && e.xclient.message_type == state && e.xclient.format == 32)
      m_requests.push_back({(unsigned long long)e.xclient.window, e.xclient.data.l[0],
                            (unsigned long)e.xclient.data.l[1], (unsigned long)e.xclient.data.l[2]});
  }
  // A message can name two states at once, so both are compared; action 1 adds a state and 0
  // removes it.
  for (const Request& r : m_requests)
    if (r.window == window && r.action == (on ? 1 : 0) && (r.first == above || r.second == above)) return true;
  return false;
}

}  // namespace qvtest
