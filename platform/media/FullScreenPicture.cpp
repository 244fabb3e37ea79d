#include "media/FullScreenPicture.h"

#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include "media/MpvEngine.h"

namespace qvmedia {

void MovePictureForFullScreen(MpvEngine& engine, bool fullScreen, QWidget* control, QWidget* home,
                              QWidget** ppWindow, QObject* filter) {
  if (fullScreen) {
    if (!*ppWindow) {
      *ppWindow = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
      (*ppWindow)->setAttribute(Qt::WA_NativeWindow);
      (*ppWindow)->setStyleSheet("background: black");
      (*ppWindow)->installEventFilter(filter);
    }
    if (QScreen* s = control->screen()) (*ppWindow)->setGeometry(s->geometry());
    (*ppWindow)->showFullScreen();
    // Shown again, a window keeps its old place in the stacking order, below a frame raised (or
    // kept above others) meanwhile.
    (*ppWindow)->raise();
    (*ppWindow)->activateWindow();
    engine.SetWindow((unsigned long)(*ppWindow)->winId());
  } else {
    engine.SetWindow((unsigned long)home->winId());
    if (*ppWindow) (*ppWindow)->hide();
  }
  engine.ReopenVideo();
}

void PostButtonToWindow(HWND hWnd, const QMouseEvent* event) {
  const bool left = event->button() == Qt::LeftButton, right = event->button() == Qt::RightButton;
  if (!hWnd || (!left && !right)) return;
  UINT message = 0;
  switch (event->type()) {
    case QEvent::MouseButtonPress: message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN; break;
    case QEvent::MouseButtonRelease: message = left ? WM_LBUTTONUP : WM_RBUTTONUP; break;
    case QEvent::MouseButtonDblClick: message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK; break;
    default: return;
  }
  const QPoint global = event->globalPosition().toPoint();
  POINT pt = {global.x(), global.y()};
  ::ScreenToClient(hWnd, &pt);
  const WPARAM keys =
      (event->buttons() & Qt::LeftButton ? MK_LBUTTON : 0) | (event->buttons() & Qt::RightButton ? MK_RBUTTON : 0);
  ::PostMessage(hWnd, message, keys, MAKELPARAM(pt.x, pt.y));
}

long MouseButtonMask(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
         (buttons & Qt::MiddleButton ? 4 : 0);
}

}  // namespace qvmedia
