#include "ui/PlainText.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include "ui/WinApp.h"

namespace qvui {

QString CutText(const QString& text, int maxCharacters, int maxLines) {
  qsizetype end = text.size();
  qsizetype from = 0;
  for (int line = 1; line < maxLines && from >= 0; ++line) {
    from = text.indexOf(u'\n', from);
    if (from >= 0) ++from;
  }
  if (from >= 0) {
    const qsizetype lineEnd = text.indexOf(u'\n', from);
    if (lineEnd >= 0) end = lineEnd;
  }
  if (end > maxCharacters) end = maxCharacters;
  if (end == text.size()) return text;
  if (end > 0 && text[end - 1].isHighSurrogate()) --end;
  return text.left(end) + QChar(0x2026);
}

namespace {

// "pre" keeps spaces and line ends and wraps nothing, as the plain tip does.
const QLatin1String kTipStart("<div style=\"white-space:pre\">");
const QLatin1String kTipEnd("</div>");

// A tip text made already (the tray's widget has its icon's tip as its own): a body of characters
// and entities, no tag, no longer and of no more lines than a cut text escaped (a character
// escaped takes six at most, "&quot;"). A page's title may be framed so too; no more is shown.
bool IsTipText(const QString& text) {
  if (!text.startsWith(kTipStart) || !text.endsWith(kTipEnd)) return false;
  const QStringView body = QStringView(text).sliced(kTipStart.size(), text.size() - kTipStart.size() - kTipEnd.size());
  return body.size() <= 6 * kMaxTipCharacters + 1 && body.count(u'\n') < kMaxTipLines && !body.contains(u'<');
}

}  // namespace

QString TipText(const QString& text) {
  if (IsTipText(text)) return text;
  const QString cut = CutText(text, kMaxTipCharacters, kMaxTipLines);
  if (!Qt::mightBeRichText(cut)) return cut;
  return kTipStart + cut.toHtmlEscaped() + kTipEnd;
}

QString TitleText(const QString& text) {
  QString out = text;
  return out.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

void SetWindowTitle(QWidget* widget, const QString& title) {
  if (widget) widget->setWindowTitle(TitleText(title));
}

void ShowToolTip(const QPoint& pos, const QString& text, QWidget* widget, const QRect& area, int msec) {
  QToolTip::showText(pos, TipText(text), widget, area, msec);
}

// The tip of a tray icon is shown by QToolTip where the tray is the X11 one.
void SetToolTip(QSystemTrayIcon* icon, const QString& text) {
  if (icon) icon->setToolTip(TipText(text));
}

void SetMessageText(QMessageBox* box, const QString& text) {
  if (!box) return;
  box->setTextFormat(Qt::PlainText);
  box->setText(CutText(text, kMaxBoxCharacters, kMaxBoxLines));
}

void SetLabelText(QInputDialog* dialog, const QString& text) {
  if (!dialog) return;
  // The dialog makes its label with the first text it is given: an empty one, made plain before
  // the text comes.
  dialog->setLabelText(QString());
  for (QLabel* label : dialog->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  dialog->setLabelText(CutText(text, kMaxBoxCharacters, kMaxBoxLines));
}

namespace {

// A widget's own tip is shown by Qt itself, as rich text when it looks like markup. The layer
// sets none, but Qt and its web engine do (the title of a page's element under the pointer goes
// on the page's view): every tip event of the application comes here before it reaches its
// widget, and a widget's own tip is shown as text.
class COwnTipFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QString tip = widget->toolTip();
    if (tip.isEmpty()) return false;  // the widget's parent is asked next, as without the filter
    ShowToolTip(static_cast<QHelpEvent*>(event)->globalPos(), tip, widget, QRect(), widget->toolTipDuration());
    event->accept();
    return true;
  }
};

void InstallOwnTipFilter() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new COwnTipFilter(app));
}

const bool g_ownTipsAsText = AfxRegisterApplicationHook(InstallOwnTipFilter, TRUE);

}  // namespace

}  // namespace qvui
