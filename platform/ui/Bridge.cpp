// Qt's events of a window's widget become the messages the window's object receives.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>

#include "gdi/Gdi.h"
#include "gdi/GdiInternal.h"
#include "ui/Cursor.h"
#include "ui/WindowImpl.h"

namespace qvui {
void ReportGeometry(QvWindow* w);
}

namespace {

using namespace qvui;

// The widget behind windows that have no Qt control of their own. What BridgeEvent reports as used
// up does not reach QWidget; anything else gets Qt's usual treatment, which for unused keys and
// mouse events means passing them to the parent.
class QvPlainWidget : public QWidget {
 public:
  QvPlainWidget(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {}

 protected:
  bool event(QEvent* e) override {
    if (BridgeEvent(this, e)) return true;
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {}
};

// Qt's set holds the buttons still down after the event, so releasing the left button alone gives
// no MK_LBUTTON.
UINT MouseFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  UINT f = 0;
  if (b & Qt::LeftButton) f |= MK_LBUTTON;
  if (b & Qt::RightButton) f |= MK_RBUTTON;
  if (b & Qt::MiddleButton) f |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) f |= MK_SHIFT;
  if (m & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

// Letters and digits map by offset: Key_C is 'A' + 2, which is 'C'. Qt reports Shift+Tab as
// Key_Backtab, hence the two cases for VK_TAB. A key without a counterpart gives 0, for which no
// key message is sent, though its text can still arrive as WM_CHAR.
UINT VirtualKey(const QKeyEvent* k) {
  int key = k->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
  }
  return 0;
}

// Kinds whose Qt widget paints itself and has its own input handling. For these an event goes on
// to Qt when the message was left to its default; for other kinds the message is the whole
// handling.
bool IsNative(const QvWindow* w) {
  return w->kind == QvKind::Edit || w->kind == QvKind::ComboBox || w->kind == QvKind::ListView ||
         w->kind == QvKind::Header;
}

// The last press, for telling a double click the way the system does: the second press of a
// button within the double-click time on the same window becomes WM_xBUTTONDBLCLK.
struct LastPress {
  HWND hwnd = nullptr;
  Qt::MouseButton button = Qt::NoButton;
  std::chrono::steady_clock::time_point when;
  // In the widget's own coordinates, so it is comparable only with a press on the same window.
  QPoint pos;
  // The window whose press was just made a double click, so that a double-click event after it
  // brings no second one.
  HWND doubled = nullptr;
} g_lastPress;

// The answer is true on every path; what the callers act on is *pQtDefault, which must not be null
// here.
bool SendInput(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pQtDefault) {
  MSG m{};
  m.hwnd = w->hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  // PreTranslate gets the message before the window does. When it takes it, the flag is cleared so
  // that a native widget does not act on the same input as well.
  if (PreTranslate(&m)) {
    *pQtDefault = false;
    return true;
  }
  if (!Lookup(w->hwnd)) return true;
  DispatchFromQt(w, message, wParam, lParam, pQtDefault);
  return true;
}

bool MouseEvent(QvWindow* w, QWidget* widget, QMouseEvent* me) {
  // A disabled window takes no mouse input; Qt hands the event to its parent.
  if (w->style & WS_DISABLED) return false;
  QPoint p = me->position().toPoint();
  UINT flags = MouseFlags(me->buttons(), me->modifiers());
  // Window coordinates packed into 16 bits each: x 10 and y 20 give 0x0014000A.
  LPARAM lp = MAKELPARAM(p.x(), p.y());
  UINT msg = 0;
  switch (me->type()) {
    case QEvent::MouseButtonDblClick:
      // Widgets of the window system get the second press as this event alone; when the press
      // came too and the system's rule already made it a double click, this one is dropped.
      if (g_lastPress.doubled == w->hwnd) {
        g_lastPress.doubled = nullptr;
        // A native widget still gets Qt's event for its own double-click behaviour, such as
        // selecting a word in an edit.
        return !IsNative(w);
      }
      [[fallthrough]];
    case QEvent::MouseButtonPress: {
      auto now = std::chrono::steady_clock::now();
      int interval = QApplication::doubleClickInterval();
      // All conditions must hold, among them a class style that asks for double clicks. Presses at
      // (10,10) and (12,11) are 2 + 1 = 3 apart and can pair; (10,10) and (13,12) are 5 apart and
      // cannot.
      bool dbl = g_lastPress.hwnd == w->hwnd && g_lastPress.button == me->button() &&
                 now - g_lastPress.when <= std::chrono::milliseconds(interval) &&
                 (g_lastPress.pos - p).manhattanLength() <= 4 && (w->classStyle & CS_DBLCLKS);
      if (dbl) {
        // Forgets the paired press, so a third quick one starts afresh: three presses give a down,
        // a double click and a down.
        g_lastPress = LastPress{};
        g_lastPress.doubled = w->hwnd;
      } else {
        g_lastPress.doubled = nullptr;
        g_lastPress.hwnd = w->hwnd;
        g_lastPress.button = me->button();
        g_lastPress.when = now;
        g_lastPress.pos = p;
      }
      switch (me->button()) {
        case Qt::LeftButton: msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN; break;
        case Qt::RightButton: msg = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: msg = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN; break;
        default: return false;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      switch (me->button()) {
        case Qt::LeftButton: msg = WM_LBUTTONUP; break;
        case Qt::RightButton: msg = WM_RBUTTONUP; break;
        case Qt::MiddleButton: msg = WM_MBUTTONUP; break;
        default: return false;
      }
      break;
    case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
    default: return false;
  }
  // Kept aside because a handler may destroy the window; the handle can then still be looked up.
  HWND hwnd = w->hwnd;
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) {
    if (msg == WM_MOUSEMOVE) {
      w->mouseInside = true;
      // Each move starts the wait again, so the timer runs out only once the mouse has rested for
      // the hover time. A time of 0 is raised to 1 ms.
      if ((w->trackFlags & TME_HOVER) && w->hoverTimer) w->hoverTimer->start((int)std::max<DWORD>(w->hoverTime, 1));
    }
    // The cursor is settled before the mouse message itself goes out, as Windows does it.
    DispatchFromQt(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, msg), nullptr);
    if (!Lookup(hwnd)) return true;
  }
  bool qtDefault = false;
  SendInput(w, msg, flags, lp, &qtDefault);
  // False, which lets Qt's widget act, needs both a native kind and a message left to its default.
  return !(IsNative(w) && qtDefault);
}

}  // namespace

namespace qvui {

UINT VirtualKeyOf(const QKeyEvent* k) { return VirtualKey(k); }

QWidget* CreatePlainWidget(QvWindow* w, QWidget* parent, Qt::WindowFlags flags) {
  auto* widget = new QvPlainWidget(parent, flags);
  if (w->kind == QvKind::Dialog) {
    // Qt fills the background from the palette's Window colour before the paint event arrives, so
    // a dialog has its face colour even if no handler erases.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, qvgdi::ToQColor(::GetSysColor(COLOR_BTNFACE)));
    widget->setPalette(pal);
  }
  return widget;
}

// True means the event is used up, false that Qt goes on with it. After a dispatch the window is
// looked up again wherever it is still needed, since a handler may have destroyed it.
bool BridgeEvent(QWidget* widget, QEvent* e) {
  QvWindow* w = FromWidget(widget);
  // Events also arrive while a window is being set up or torn down, when no object is there to
  // receive messages.
  if (!w || w->destroyed || !w->wnd) return false;
  HWND hwnd = w->hwnd;
  // A disabled window takes no input; Qt passes it on as the system does.
  if (!widget->isEnabled()) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease: return false;
      default: break;
    }
  }
  switch (e->type()) {
    case QEvent::Paint: {
      if (IsNative(w)) return false;
      auto* pe = static_cast<QPaintEvent*>(e);
      // A non-empty region is what tells BeginPaintDC that painting on the widget is possible now.
      // The former value is put back afterwards, so a paint nested in another leaves the outer
      // one's region intact.
      QRegion saved = w->paintRegion;
      w->paintRegion = pe->region();
      DispatchFromQt(w, WM_PAINT, 0, 0, nullptr);
      if (QvWindow* again = Lookup(hwnd)) {
        if (again->painter) {
          // A handler that made no DC with BeginPaint leaves nothing open; one that did ends here.
          delete again->painter;
          again->painter = nullptr;
        }
        again->paintRegion = saved;
      }
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return MouseEvent(w, widget, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      QPoint g = we->globalPosition().toPoint();
      int delta = we->angleDelta().y();
      bool qtDefault = false;
      // Qt counts 120 for one wheel notch, the same as Windows, so the delta needs no scaling. The
      // cast keeps its sign in the high word: -120 becomes 0xFF88. The position is in screen
      // coordinates, unlike that of the button messages.
      SendInput(w, WM_MOUSEWHEEL, MAKEWPARAM(MouseFlags(we->buttons(), we->modifiers()), (short)delta),
                MAKELPARAM(g.x(), g.y()), &qtDefault);
      return !(IsNative(w) && qtDefault);
    }
    case QEvent::Leave: {
      w->mouseInside = false;
      if (w->trackFlags & TME_LEAVE) {
        // Tracking is good for one leave. The flags go before the message is sent, so a handler
        // that asks for tracking again keeps its request.
        w->trackFlags &= ~(TME_LEAVE | TME_HOVER);
        if (w->hoverTimer) w->hoverTimer->stop();
        DispatchFromQt(w, WM_MOUSELEAVE, 0, 0, nullptr);
      }
      return false;
    }
    case QEvent::Enter: w->mouseInside = true; return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(e);
      UINT vk = VirtualKey(ke);
      bool alt = ke->modifiers() & Qt::AltModifier;
      bool press = e->type() == QEvent::KeyPress;
      UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      // The low word is a repeat count of 1; a release adds the two top bits (key was down, key
      // goes up), giving 0xC0000001.
      LPARAM lp = MAKELPARAM(1, 0) | (press ? 0 : (LPARAM)0xC0000000);
      bool qtDefault = false;
      MSG m{};
      m.hwnd = hwnd;
      m.message = msg;
      m.wParam = vk;
      m.lParam = lp;
      if (vk && PreTranslate(&m)) return true;
      if (!Lookup(hwnd)) return true;
      bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
      if (vk) DispatchFromQt(w, msg, vk, lp, &qtDefault);
      if (!Lookup(hwnd)) return true;
      // F1 on its own asks the window with the focus for help; its default passes it upwards.
      if (press && vk == VK_F1 && !ke->isAutoRepeat() &&
          !(ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Sent after the key message. The structure lives on the stack, so it is valid only during
        // the call.
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = (int)w->id;
        info.hItemHandle = hwnd;
        ::GetCursorPos(&info.MousePos);
        DispatchFromQt(w, WM_HELP, 0, reinterpret_cast<LPARAM>(&info), nullptr);
        if (!Lookup(hwnd)) return true;
      }
      // Enter, Backspace and Ctrl combinations carry control characters or no text, so they bring
      // no WM_CHAR.
      if (press && !alt && !ke->text().isEmpty() && ke->text().at(0).isPrint()) {
        QByteArray utf8 = ke->text().toUtf8();
        bool charDefault = false;
        // One message per UTF-8 byte: "é" arrives as 0xC3 and then 0xA9. The cast keeps bytes
        // above 127 from becoming negative.
        for (char c : utf8) DispatchFromQt(w, WM_CHAR, (unsigned char)c, lp, &charDefault);
        qtDefault = qtDefault || charDefault;
      }
      // Tab goes on to Qt whatever the handler did, because Qt moves the focus with it.
      if (tab) return false;
      return !(IsNative(w) && qtDefault);
    }
    case QEvent::FocusIn:
      DispatchFromQt(w, WM_SETFOCUS, 0, 0, nullptr);
      return false;
    case QEvent::FocusOut:
      DispatchFromQt(w, WM_KILLFOCUS, 0, 0, nullptr);
      return false;
    case QEvent::Resize:
    case QEvent::Move:
      ReportGeometry(w);
      return false;
    case QEvent::Close: {
      // Qt's own closing is refused; whether the window goes is up to the handling of SC_CLOSE,
      // and without any it stays open.
      static_cast<QCloseEvent*>(e)->ignore();
      DispatchFromQt(w, WM_SYSCOMMAND, SC_CLOSE, 0, nullptr);
      return true;
    }
    case QEvent::WindowActivate:
      DispatchFromQt(w, WM_ACTIVATE, WA_ACTIVE, 0, nullptr);
      return false;
    case QEvent::WindowDeactivate:
      DispatchFromQt(w, WM_ACTIVATE, WA_INACTIVE, 0, nullptr);
      return false;
    default: return false;
  }
}

// Makes the painter at the first call within a paint and reuses it for later ones. Outside a
// paint, or when the painter cannot start, the caller gets an information DC and an empty
// rectangle.
HDC BeginPaintDC(QvWindow* w, RECT* pRect) {
  QWidget* wid = w->widget;
  if (!wid) return nullptr;
  if (!w->paintRegion.isEmpty() && !w->painter) {
    w->painter = new QPainter(wid);
    if (!w->painter->isActive()) {
      delete w->painter;
      w->painter = nullptr;
    }
  }
  if (w->painter) {
    QRect b = w->paintRegion.boundingRect();
    // RECT's right and bottom lie one past the last pixel, while QRect::right() is that pixel:
    // left 10 and width 5 must give 15, not 14.
    if (pRect) *pRect = CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
    HDC hdc = qvgdi::CreatePainterDC(w->painter, wid->size());
    if (w->font) ::SelectObject(hdc, w->font);
    return hdc;
  }
  if (pRect) *pRect = CRect();
  return qvgdi::CreateInfoDC();
}

// Ends the DC but not the painter, which belongs to the paint event and is deleted when
// BridgeEvent finishes it.
void EndPaintDC(QvWindow* w, HDC hdc) {
  if (hdc) ::DeleteDC(hdc);
}

}  // namespace qvui

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  QvWindow* w = qvui::Lookup(hWnd);
  if (!w || !lpPaint) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  HDC hdc = qvui::BeginPaintDC(w, &lpPaint->rcPaint);
  lpPaint->hdc = hdc;
  // Without a painter there is nothing to erase, so no WM_ERASEBKGND is sent and fErase stays
  // FALSE. Otherwise a result of 0 sets it, telling the caller that the background is still to be
  // drawn.
  if (hdc && w->painter) {
    LRESULT erased = qvui::Dispatch(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    lpPaint->fErase = erased ? FALSE : TRUE;
  }
  return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  QvWindow* w = qvui::Lookup(hWnd);
  if (!lpPaint) return FALSE;
  // The window may have been destroyed since BeginPaint; the DC is deleted in either case.
  if (w) qvui::EndPaintDC(w, lpPaint->hdc);
  else if (lpPaint->hdc) ::DeleteDC(lpPaint->hdc);
  return TRUE;
}

// The window's font is selected so that text is measured as the window would draw it; an unknown
// handle leaves the DC's own font. A new DC is made at each call, and ReleaseDC deletes it.
HDC GetDC(HWND hWnd) {
  HDC hdc = qvgdi::CreateInfoDC();
  if (QvWindow* w = qvui::Lookup(hWnd))
    if (w->font) ::SelectObject(hdc, w->font);
  return hdc;
}

HDC GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

int ReleaseDC(HWND, HDC hDC) { return hDC ? ::DeleteDC(hDC) : 0; }
