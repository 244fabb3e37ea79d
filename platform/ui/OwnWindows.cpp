/*
 * Searches the window layer's list for a live top-level window by exact title, and restores or
 * shows one before raising and activating it.
 */
#include "ui/OwnWindows.h"

#include <QWidget>

#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

HWND AfxFindOwnTopLevelWindow(LPCSTR lpszTitle) {
  if (!lpszTitle || !*lpszTitle) return nullptr;
  for (QvWindow* w : AllWindows())
    if (!w->destroyed && IsTopLevel(w) && w->text == lpszTitle) return w->hwnd;
  return nullptr;
}

BOOL AfxBringOwnWindowToFront(HWND hWnd) {
  QvWindow* w = hWnd ? Lookup(hWnd) : nullptr;
  if (!w || w->destroyed || !IsTopLevel(w) || !w->widget) return FALSE;
  QWidget* widget = w->widget;
  // showNormal also makes the window visible, so ShowWindow is needed only for one hidden but not
  // minimised.
  if (widget->isMinimized()) widget->showNormal();
  else if (!widget->isVisible()) ::ShowWindow(hWnd, SW_SHOW);
  widget->raise();
  widget->activateWindow();
  return TRUE;
}
