/*
 * Reads texts back from live Qt widgets and, as a second part, takes over the process's file
 * opens. The readers of modal boxes and menus share WhileShowing: show blocks in an event loop,
 * and a timer firing inside that loop reads the widget and closes it, which lets show return. The
 * open functions at the end ask Refused, which consults the list an OpenWatch has set; that list
 * and the record of refused opens are shared by the whole process under one mutex.
 */
#include "testing/TextTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>

#include <dlfcn.h>
#include <errno.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "testing/ModalAnswers.h"
#include "ui/WindowImpl.h"

namespace qvtest {

namespace {

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// A label's text as its reader sees it: rich text read as Qt reads it.
QString AsShown(const QString& text, Qt::TextFormat format) {
  // AutoText is settled by Qt's own test: "<b>Hi</b>" comes back as "Hi", while "a < b" is
  // returned untouched.
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument doc;
  doc.setHtml(text);
  return doc.toPlainText();
}

// A menu item's text as drawn: "&&" is an ampersand, another "&" marks the mnemonic.
QString WithoutMnemonics(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // "Save && &Exit" gives "Save & Exit": the second "&" of a pair is stepped over, or it would
      // count as a mark of its own. A single "&" at the very end is dropped.
      if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

QString TitleOf(QWidget* w) {
  if (!w) return QString();
  QWidget* top = w->window();
  // A top-level widget has no window handle until its native window exists; winId() forces that,
  // so a title can be read before the window was ever shown.
  if (!top->windowHandle()) top->winId();
  return top->windowHandle() ? top->windowHandle()->title() : QString();
}

// Runs show with a timer that calls read on each pass until it says it is done.
void WhileShowing(const std::function<void()>& show, const std::function<bool()>& read) {
  // The timer can fire only while show runs an event loop. Each false from read means another look
  // about 20 ms later; if nothing turns up, the looking ends with show.
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (read()) timer.stop();
  });
  timer.start();
  show();
  timer.stop();
}

}  // namespace

std::string ShownToolTip() {
  if (!QToolTip::isVisible()) return std::string();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* label = qobject_cast<QLabel*>(w);
    if (label && label->isVisible() && label->objectName() == QLatin1String("qtooltip_label"))
      return Utf8(AsShown(label->text(), label->textFormat()));
  }
  return std::string();
}

void HideToolTip() { QToolTip::hideText(); }

std::string ShownWindowTitle(HWND hWnd) { return Utf8(TitleOf(qvui::WidgetOf(hWnd))); }

ShownBox ReadMessageBox(const std::function<void()>& show, int waitMs) {
  ShownBox out;
  bool read = false;
  WhileShowing([&] {
    show();
    // Covers a show that returns before its box is up: the timer goes on looking while events are
    // pumped. When the box was read inside show, the condition already holds here.
    PumpUntil([&] { return read; }, waitMs);
  }, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    auto* input = qobject_cast<QInputDialog*>(modal);
    if ((!box && !input) || !modal->isVisible()) return false;
    // A message box can hold other labels, such as its icon, so its text is found by the object
    // name Qt gives it.
    QLabel* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : input->findChild<QLabel*>();
    if (label) out.text = Utf8(AsShown(label->text(), label->textFormat()));
    out.title = Utf8(TitleOf(modal));
    // Closing comes after both texts are read and is what ends the modal loop. A message box that
    // reports no escape button is ended with result 0 instead.
    if (input) input->reject();
    else if (box->escapeButton()) box->escapeButton()->click();
    else box->done(0);
    read = true;
    return true;
  });
  return out;
}

std::vector<std::string> ReadPopupMenu(const std::function<void()>& show) {
  std::vector<std::string> out;
  WhileShowing(show, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return false;
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : Utf8(WithoutMnemonics(a->text())));
    menu->close();
    // True stops the timer; another pass over the same menu would add its items a second time.
    return true;
  });
  return out;
}

std::vector<std::string> ShownControlTexts(HWND hWnd) {
  std::vector<std::string> out;
  QWidget* w = qvui::WidgetOf(hWnd);
  // The displayed text, not the stored one: a password edit yields its mask characters.
  if (auto* le = qobject_cast<QLineEdit*>(w)) out.push_back(Utf8(le->displayText()));
  if (auto* te = qobject_cast<QPlainTextEdit*>(w)) out.push_back(Utf8(te->toPlainText()));
  if (auto* cb = qobject_cast<QComboBox*>(w))
    for (int i = 0; i < cb->count(); ++i) out.push_back(Utf8(cb->itemText(i)));
  // Child items are not visited. Two columns and three top-level rows give 2 captions and then 6
  // cells.
  if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    for (int c = 0; c < tree->columnCount(); ++c) out.push_back(Utf8(tree->headerItem()->text(c)));
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
      for (int c = 0; c < tree->columnCount(); ++c) out.push_back(Utf8(tree->topLevelItem(r)->text(c)));
  }
  return out;
}

namespace {

class RecordingStyle : public QProxyStyle {
 public:
  explicit RecordingStyle(std::vector<std::string>* pTexts) : m_pTexts(pTexts) {}
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                    const QString& text, QPalette::ColorRole role) const override {
    // Without a mnemonic flag "&" is an ordinary character to the style, so "A&B" is recorded
    // whole; with one it is recorded as "AB".
    const bool mnemonics = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
    m_pTexts->push_back(Utf8(mnemonics ? WithoutMnemonics(text) : text));
    QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, role);
  }

 private:
  std::vector<std::string>* m_pTexts;
};

}  // namespace

std::vector<std::string> DrawnControlTexts(HWND hWnd) {
  std::vector<std::string> out;
  QWidget* w = qvui::WidgetOf(hWnd);
  if (!w) return out;
  RecordingStyle style(&out);
  // The widget does not take ownership of a style, and this one lives on the stack, so it has to
  // be taken off again before the function returns. grab() paints synchronously, which is why the
  // list is complete by then.
  w->setStyle(&style);
  w->grab();
  w->setStyle(nullptr);
  return out;
}

bool AskTrayIconTips() {
  bool asked = false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The icon's widget class is private to Qt, so it can be recognised only by its class name.
    if (!w->isVisible() || std::strcmp(w->metaObject()->className(), "QSystemTrayIconSys") != 0) continue;
    const QPoint centre = w->rect().center();
    QHelpEvent e(QEvent::ToolTip, centre, w->mapToGlobal(centre));
    QApplication::sendEvent(w, &e);
    asked = true;
  }
  return asked;
}

// ---- the open counter -------------------------------------------------------------------------

namespace {

std::mutex g_watchMutex;
std::atomic<bool> g_watching{false};
std::vector<std::string> g_watched;
std::vector<std::string> g_opened;

bool Refused(const char* path) {
  // The way out for opens made while no watch lives: one atomic load and no lock.
  if (!g_watching.load() || !path) return false;
  std::lock_guard<std::mutex> lock(g_watchMutex);
  // Paths are compared as spelled: a watch on "/tmp/a" does not match "./a". The first match ends
  // the search, so a path listed twice is recorded once per open.
  for (const std::string& p : g_watched)
    if (p == path) {
      g_opened.push_back(p);
      return true;
    }
  return false;
}

// O_CREAT and O_TMPFILE: the opens that carry a mode.
constexpr int kOpenWithMode = 0100 | 020200000;

}  // namespace

OpenWatch::OpenWatch(std::vector<std::string> paths) {
  std::lock_guard<std::mutex> lock(g_watchMutex);
  g_watched = std::move(paths);
  g_opened.clear();
  // Raised last, when the list is complete and the old record is gone. The state is shared, so a
  // second watch would replace the first one's list.
  g_watching = true;
}

OpenWatch::~OpenWatch() {
  // Lowered before the lock is taken, so opens that begin from here on skip the list altogether.
  g_watching = false;
  std::lock_guard<std::mutex> lock(g_watchMutex);
  g_watched.clear();
  g_opened.clear();
}

std::vector<std::string> OpenWatch::Opened() const {
  std::lock_guard<std::mutex> lock(g_watchMutex);
  return g_opened;
}

}  // namespace qvtest

// The C library's opens, taken over in the test program: a watched path is refused, any other is
// opened by the library's own function.
namespace {

template <class Fn>
Fn Next(const char* name) {
  // RTLD_NEXT looks past this program's own definition; a plain lookup could find the replacement
  // itself, which would then call itself without end.
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// With none of those bits set the argument list is not read, and 0 is handed on as the mode.
unsigned ModeOf(int flags, va_list ap) { return (flags & qvtest::kOpenWithMode) ? va_arg(ap, unsigned) : 0u; }

}  // namespace

extern "C" {

// One open of the library's: name, its parameters, the call of the library's own with them.
#define QV_OPEN(name, Params, Fn, Args)                  \
  int name Params {                                      \
    va_list ap;                                          \
    va_start(ap, flags);                                 \
    const unsigned mode = ModeOf(flags, ap);             \
    va_end(ap);                                          \
    if (qvtest::Refused(path)) {                         \
      errno = EACCES;                                    \
      return -1;                                         \
    }                                                    \
    static auto next = Next<Fn>(#name);                  \
    return next Args;                                    \
  }

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
// The refusal is decided before the library's function is looked up. That lookup happens at the
// first open let through and is kept in a static, one for each of the four names. For the openat
// forms the directory plays no part in the match.
QV_OPEN(open, (const char* path, int flags, ...), OpenFn, (path, flags, mode))
QV_OPEN(open64, (const char* path, int flags, ...), OpenFn, (path, flags, mode))
QV_OPEN(openat, (int dir, const char* path, int flags, ...), OpenAtFn, (dir, path, flags, mode))
QV_OPEN(openat64, (int dir, const char* path, int flags, ...), OpenAtFn, (dir, path, flags, mode))

int __open_2(const char* path, int flags) { return open(path, flags); }
// Like __open_2, an entry point that glibc's fortified headers call for opens without a mode.
// Going through the functions above keeps such opens under the watch.
int __open64_2(const char* path, int flags) { return open64(path, flags); }

}  // extern "C"
