#include "ui/SystemMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <mutex>
#include <optional>

namespace {

struct ReportedDesktop {
  SIZE screen;
  RECT workArea;
};

std::mutex g_mutex;
std::optional<ReportedDesktop> g_reported;

// The screen and the work area as the window system has them. On X11 Qt keeps the available
// geometry from the root window's _NET_WORKAREA (and follows its changes); without a window
// manager that publishes one it is the whole screen.
ReportedDesktop Current() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_reported) return *g_reported;
  }
  QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
  QRect a = s ? s->availableGeometry() : g;
  if (a.isEmpty()) a = g;
  ReportedDesktop d;
  d.screen = {g.width(), g.height()};
  d.workArea = {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
  return d;
}

}  // namespace

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXSCREEN: return Current().screen.cx;
    case SM_CYSCREEN: return Current().screen.cy;
    default: return 0;
  }
}

BOOL SystemParametersInfoA(UINT uiAction, UINT, PVOID pvParam, UINT) {
  if (uiAction != SPI_GETWORKAREA || !pvParam) return FALSE;
  *static_cast<RECT*>(pvParam) = Current().workArea;
  return TRUE;
}

void AfxSetReportedWorkArea(const SIZE* pScreen, const RECT* pWorkArea) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!pScreen || !pWorkArea) {
    g_reported.reset();
    return;
  }
  g_reported = ReportedDesktop{*pScreen, *pWorkArea};
}
