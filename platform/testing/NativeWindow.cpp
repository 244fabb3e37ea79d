#include "testing/NativeWindow.h"

#include <QWidget>
#include <QWindow>

#include "ui/Wnd.h"
#include "ui/WindowImpl.h"

namespace qvtest {

unsigned long long NativeWindowId(const CWnd& wnd) {
  QWidget* widget = qvui::WidgetOf(wnd.GetSafeHwnd());
  if (!widget) return 0;
  QWidget* top = widget->window();
  QWindow* handle = top->windowHandle();
  return handle ? (unsigned long long)handle->winId() : 0;
}

}  // namespace qvtest
