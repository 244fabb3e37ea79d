// How the layer hands a text to Qt. The window system shows a control's text as it is; Qt reads
// any text that looks like rich text as HTML and loads its images from the file system. Every
// title, tip and box text the layer gives Qt goes through these, so markup in it stays text
// (tools/check-plain-text.sh fails the build's tests on a call that goes round them). A tip Qt
// shows by itself, a widget's own (the engine puts the title of a page's element under the
// pointer on its view as the view's tip), comes here too: every tip event of the application
// passes this file's filter first.
// Layer-internal.
#pragma once

#include <QString>

class QInputDialog;
class QMessageBox;
class QPoint;
class QRect;
class QSystemTrayIcon;
class QWidget;

namespace qvui {

// The most a tip and a box show of a text: a longer one is cut, and "…" says so. No tip or box
// needs more, and Qt lays out all it is given on the user-interface thread (a page's title of a
// megabyte held the window for seconds).
constexpr int kMaxTipCharacters = 1024;
constexpr int kMaxTipLines = 32;
constexpr int kMaxBoxCharacters = 4096;
constexpr int kMaxBoxLines = 64;
// The text cut to at most that many UTF-16 units and lines (a character is never split).
QString CutText(const QString& text, int maxCharacters, int maxLines);

// A surface without a format setting (a tip): a text Qt would take for markup becomes escaped
// rich text showing the same characters and line ends; any other text is handed on unchanged.
// Either is cut as a tip is. A text made by TipText comes back as it is.
QString TipText(const QString& text);
// A window's title as given: Qt's "[*]" placeholder is escaped.
QString TitleText(const QString& text);

void SetWindowTitle(QWidget* widget, const QString& title);
void ShowToolTip(const QPoint& pos, const QString& text, QWidget* widget, const QRect& area, int msec);
void SetToolTip(QSystemTrayIcon* icon, const QString& text);
// A box's text, and the question of an input dialog: plain, cut as a box's text is.
void SetMessageText(QMessageBox* box, const QString& text);
void SetLabelText(QInputDialog* dialog, const QString& text);

}  // namespace qvui
