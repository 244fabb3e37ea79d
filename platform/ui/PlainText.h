// How the layer hands a text to Qt. The window system shows a control's text as it is; Qt reads
// any text that looks like rich text as HTML and loads its images from the file system. Every
// title, tip and box text the layer gives Qt goes through these, so markup in it stays text
// (tools/check-plain-text.sh fails the build's tests on a call that goes round them).
// Layer-internal.
#pragma once

#include <QString>

class QMessageBox;
class QPoint;
class QRect;
class QSystemTrayIcon;
class QWidget;

namespace qvui {

// A surface without a format setting (a tip): a text Qt would take for markup becomes escaped
// rich text showing the same characters and line ends; any other text is handed on unchanged.
QString TipText(const QString& text);
// A window's title as given: Qt's "[*]" placeholder is escaped.
QString TitleText(const QString& text);

void SetWindowTitle(QWidget* widget, const QString& title);
void ShowToolTip(const QPoint& pos, const QString& text, QWidget* widget, const QRect& area, int msec);
void SetToolTip(QSystemTrayIcon* icon, const QString& text);
void SetMessageText(QMessageBox* box, const QString& text);

}  // namespace qvui
