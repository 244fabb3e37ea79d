#include "media/FullScreenPicture.h"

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
    engine.SetWindow((unsigned long)(*ppWindow)->winId());
  } else {
    engine.SetWindow((unsigned long)home->winId());
    if (*ppWindow) (*ppWindow)->hide();
  }
  engine.ReopenVideo();
}

long MouseButtonMask(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
         (buttons & Qt::MiddleButton ? 4 : 0);
}

}  // namespace qvmedia
