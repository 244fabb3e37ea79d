/*
 * Answers modal questions from a queue and plays input into windows through Qt. Once Install has
 * set Hook, a request is recorded first and then takes the front entry of the queue: an immediate
 * entry gives its result on the spot, an action entry lets the question run and works from inside
 * its loop. The queue, the record and the count are shared by the whole process, so tests should
 * part them with ResetUiState.
 */
#include "testing/ModalAnswers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <deque>

#include "ui/Menu.h"
#include "ui/WindowImpl.h"

namespace qvui {
void ResetCursorState();
}

namespace qvtest {

namespace {

// An immediate entry uses result and path, any other uses action alone. The order of the members
// matters, since entries are built by position.
struct Entry {
  bool immediate = true;
  INT_PTR result = 0;
  std::function<void(CWnd*)> action;
  std::string path;
};

std::deque<Entry> g_queue;
std::vector<ModalQuestion> g_asked;
int g_unanswered = 0;

// A box without a cancel button gets the nearest refusal it can return: IDOK from a lone OK, IDNO
// from yes/no, IDABORT from abort/retry/ignore.
INT_PTR CancelOf(const AFX_MODAL_REQUEST& r) {
  if (r.kind == AfxModalMenu) return 0;
  if (r.kind == AfxModalDialog || r.kind == AfxModalFileDialog) return IDCANCEL;
  switch (r.nType & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

BOOL Hook(const AFX_MODAL_REQUEST& r, INT_PTR* pResult) {
  ModalQuestion q;
  q.kind = r.kind;
  q.templateId = r.nTemplateID;
  q.className = r.strClassName.str();
  q.text = r.strText.str();
  q.caption = r.strCaption.str();
  q.type = r.nType;
  q.items = r.items;
  q.filter = r.strFilter.str();
  q.initialDir = r.strInitialDir.str();
  q.openFileDialog = r.bOpenFileDialog != FALSE;
  g_asked.push_back(q);
  if (g_queue.empty()) {
    ++g_unanswered;
    *pResult = CancelOf(r);
    return TRUE;
  }
  Entry e = g_queue.front();
  g_queue.pop_front();
  if (e.immediate) {
    *pResult = e.result;
    if (r.kind == AfxModalFileDialog && r.pstrChosenPath) *r.pstrChosenPath = e.path.c_str();
    return TRUE;
  }
  // The handle is kept, not the CWnd pointer, and turned back when the timer fires. The zero timer
  // cannot fire before Hook returns, so the action waits for the next event loop to run, the
  // question's own.
  HWND h = r.pWnd ? r.pWnd->m_hWnd : nullptr;
  QTimer::singleShot(0, [h, action = e.action] { action(CWnd::FromHandle(h)); });
  return FALSE;
}

QWindow* WindowOf(CWnd* pWnd, QPoint* pOffset) {
  QWidget* w = qvui::WidgetOf(pWnd->m_hWnd);
  if (!w) return nullptr;
  QWidget* top = w->window();
  // Asking for the id makes the native window, without which windowHandle could be null.
  top->winId();
  *pOffset = w->mapTo(top, QPoint(0, 0));
  return top->windowHandle();
}

void SendMouse(CWnd* pWnd, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QPoint offset;
  QWindow* win = WindowOf(pWnd, &offset);
  if (!win) return;
  QPointF local(offset.x() + x, offset.y() + y);
  QPointF global = win->mapToGlobal(local.toPoint());
  QMouseEvent e(type, local, local, global, button, buttons, Qt::NoModifier);
  // The cursor moves too, so code that asks for its position sees the event's point.
  QCursor::setPos(global.toPoint());
  QCoreApplication::sendEvent(win, &e);
}

}  // namespace

void ModalAnswers::Answer(INT_PTR result) { g_queue.push_back({true, result, nullptr, {}}); }
void ModalAnswers::AnswerFile(const std::string& path) { g_queue.push_back({true, IDOK, nullptr, path}); }
void ModalAnswers::RunWith(std::function<void(CWnd*)> action) { g_queue.push_back({false, 0, std::move(action), {}}); }
const std::vector<ModalQuestion>& ModalAnswers::Asked() { return g_asked; }
int ModalAnswers::Unanswered() { return g_unanswered; }
int ModalAnswers::Pending() { return (int)g_queue.size(); }
void ModalAnswers::Reset() {
  g_queue.clear();
  g_asked.clear();
  g_unanswered = 0;
}
void ModalAnswers::Install() { AfxSetModalAnswerHook(&Hook); }

void MousePress(CWnd* pWnd, int x, int y, bool right) {
  Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
  SendMouse(pWnd, QEvent::MouseButtonPress, x, y, b, b);
}

void MouseRelease(CWnd* pWnd, int x, int y, bool right) {
  SendMouse(pWnd, QEvent::MouseButtonRelease, x, y, right ? Qt::RightButton : Qt::LeftButton, Qt::NoButton);
}

void MouseMove(CWnd* pWnd, int x, int y, bool leftDown) {
  SendMouse(pWnd, QEvent::MouseMove, x, y, Qt::NoButton, leftDown ? Qt::LeftButton : Qt::NoButton);
}

void MouseClick(CWnd* pWnd, int x, int y) {
  MousePress(pWnd, x, y);
  MouseRelease(pWnd, x, y);
}

void KeyPress(CWnd* pWnd, UINT vk) {
  QWidget* w = qvui::WidgetOf(pWnd->m_hWnd);
  if (!w) return;
  int qtKey = 0;
  switch (vk) {
    case VK_RETURN: qtKey = Qt::Key_Return; break;
    case VK_ESCAPE: qtKey = Qt::Key_Escape; break;
    case VK_SPACE: qtKey = Qt::Key_Space; break;
    case VK_TAB: qtKey = Qt::Key_Tab; break;
    case VK_F1: qtKey = Qt::Key_F1; break;
    case VK_PRIOR: qtKey = Qt::Key_PageUp; break;
    case VK_NEXT: qtKey = Qt::Key_PageDown; break;
    case VK_HOME: qtKey = Qt::Key_Home; break;
    case VK_END: qtKey = Qt::Key_End; break;
    case VK_LEFT: qtKey = Qt::Key_Left; break;
    case VK_RIGHT: qtKey = Qt::Key_Right; break;
    case VK_UP: qtKey = Qt::Key_Up; break;
    case VK_DOWN: qtKey = Qt::Key_Down; break;
    // Qt's codes for letters and digits equal the virtual-key codes, 'A' being 0x41 in both. Any
    // other key becomes 0 and is still sent.
    default: qtKey = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') ? (int)vk : 0;
  }
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one that already holds succeeds even with a
  // time-out of 0.
  while (!condition()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents can leave deleteLater objects waiting, so their deletion is forced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  // The body runs before the test, so Pump(0) still makes one round.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (t.elapsed() < ms);
}

void ResetUiState() {
  // Pending events go first, since handling them may post a quit or ask a question, which the next
  // steps then clear.
  Pump();
  qvui::ClearQuit();
  qvui::ResetCursorState();
  ModalAnswers::Reset();
}

}  // namespace qvtest
