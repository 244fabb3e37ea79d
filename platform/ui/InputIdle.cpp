#include "ui/InputIdle.h"

#include <QGuiApplication>

#include <mutex>

#include "system/Tick.h"

// Xlib's macros (None, Bool, Status...) stay below every header of ours.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// One connection of our own, opened at the first question: the screen-saver query may come
// from any thread, and Qt's connection belongs to the user-interface thread.
std::mutex g_lock;
Display* g_display = nullptr;
bool g_opened = false;
bool g_hasExtension = false;

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

BOOL GetLastInputInfo(PLASTINPUTINFO plii) {
  if (!plii || plii->cbSize != sizeof(LASTINPUTINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!OnX11()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_opened) {
    g_opened = true;
    g_display = XOpenDisplay(nullptr);
    int event = 0, error = 0;
    g_hasExtension = g_display && XScreenSaverQueryExtension(g_display, &event, &error);
  }
  if (!g_hasExtension) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  Status ok = XScreenSaverQueryInfo(g_display, DefaultRootWindow(g_display), info);
  unsigned long idleMs = info->idle;
  XFree(info);
  if (!ok) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  plii->dwTime = GetTickCount() - (DWORD)idleMs;
  return TRUE;
}
