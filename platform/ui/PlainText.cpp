#include "ui/PlainText.h"

#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace qvui {

QString TipText(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  // "pre" keeps spaces and line ends and wraps nothing, as the plain tip does.
  return QStringLiteral("<span style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</span>");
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
  box->setText(text);
}

}  // namespace qvui
