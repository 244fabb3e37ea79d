/*
 * Keeps a frame, and the picture inside it, as large as the place they stand in: the home window
 * less its margins, or the full-screen window. SetFullScreen gives the frame its other parent and
 * Place then sizes it, while Follow calls Place again when that parent resizes. The flag
 * m_fullScreen says which of the two windows counts, so it changes before Place runs. Two free
 * functions turn Qt mouse events into posted window messages and a button mask.
 */
#include "media/FullScreenPicture.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include "media/MpvEngine.h"
#include "media/OleControlPrivate.h"

namespace qvmedia {

CFullScreenPicture::CFullScreenPicture(QWidget* home, const QMargins& margins, QObject* filter)
    : m_home(home), m_margins(margins), m_filter(filter) {
  m_follow = std::make_unique<CallbackFilter>([this](QObject* o, QEvent* e) { return Follow(o, e); });
  // The engine follows the size of the window it draws into only while that window keeps its
  // parent: what moves is a frame around it.
  m_frame = new QWidget(home);
  m_frame->setAttribute(Qt::WA_NativeWindow);
  m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_picture = new QWidget(m_frame);
  m_picture->setAttribute(Qt::WA_NativeWindow);
  m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_picture->setStyleSheet("background: black");
  home->installEventFilter(m_follow.get());
  Place();
  m_picture->show();
  m_frame->show();
}

CFullScreenPicture::~CFullScreenPicture() {
  // The picture goes with the frame as its child. A pointer is already null when Qt deleted the
  // widget along with its parent, and deleting null does nothing.
  delete m_frame;
  delete m_window;
}

unsigned long CFullScreenPicture::EngineWindow() const { return m_picture ? EngineWindowOf(m_picture) : 0; }

bool CFullScreenPicture::IsFullScreenWindow(const QObject* object) const { return object && object == m_window; }

void CFullScreenPicture::Place() {
  if (!m_frame || !m_picture) return;
  if (m_fullScreen && m_window) m_frame->setGeometry(m_window->rect());
  else if (m_home) {
    // Margins larger than the window give a negative size, which the next line raises to 0. A home
    // of 300x200 with a bottom margin of 40 leaves 300x160.
    const QRect r = m_home->rect().marginsRemoved(m_margins);
    m_frame->setGeometry(QRect(r.topLeft(), r.size().expandedTo(QSize(0, 0))));
  }
  m_picture->setGeometry(QRect(QPoint(), m_frame->size()));
}

bool CFullScreenPicture::Follow(QObject* watched, QEvent* event) {
  // A resize of the window that does not hold the frame at the moment is passed over. Returning
  // false lets the event go on to its receiver.
  if (event->type() == QEvent::Resize && (watched == m_window) == m_fullScreen) Place();
  return false;
}

void CFullScreenPicture::SetFullScreen(bool fullScreen) {
  if (!m_frame || !m_home || fullScreen == m_fullScreen) return;
  m_fullScreen = fullScreen;
  if (fullScreen) {
    if (!m_window) {
      m_window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
      m_window->setAttribute(Qt::WA_NativeWindow);
      m_window->setStyleSheet("background: black");
      m_window->installEventFilter(m_filter);
      // Qt asks the filter installed last first, so Follow sees a resize even when the control's
      // filter consumes it.
      m_window->installEventFilter(m_follow.get());
    }
    if (QScreen* s = m_home->screen()) m_window->setGeometry(s->geometry());
    // Moved, not made again: native windows keep their ids, and the engine's own window inside
    // the picture goes along.
    m_frame->setParent(m_window);
    Place();
    // Qt hides a widget whose parent changes, so the frame has to be shown again after each move.
    m_frame->show();
    m_window->showFullScreen();
    // Shown again, a window keeps its old place in the stacking order, below a frame raised (or
    // kept above others) meanwhile.
    m_window->raise();
    m_window->activateWindow();
  } else {
    m_frame->setParent(m_home);
    Place();
    m_frame->show();
    if (m_window) m_window->hide();
  }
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
  // On a release, buttons() no longer holds the button let go, so WM_LBUTTONUP carries no
  // MK_LBUTTON.
  const WPARAM keys =
      (event->buttons() & Qt::LeftButton ? MK_LBUTTON : 0) | (event->buttons() & Qt::RightButton ? MK_RBUTTON : 0);
  ::PostMessage(hWnd, message, keys, MAKELPARAM(pt.x, pt.y));
}

long MouseButtonMask(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
         (buttons & Qt::MiddleButton ? 4 : 0);
}

}  // namespace qvmedia
