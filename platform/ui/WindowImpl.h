// The record behind an HWND and the Qt widgets that carry windows. Layer-internal: only the
// layer's sources include this header.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <climits>
#include <map>
#include <vector>

#include "core/String.h"
#include "ui/Wnd.h"

class QTimer;
class QPainter;
class QKeyEvent;

enum class QvKind { Plain, Dialog, Button, Static, Edit, ComboBox, ListView, Header, ToolTip };

struct QvWindow {
  HWND hwnd = nullptr;
  CWnd* wnd = nullptr;      // the object that receives the messages
  CWnd* standIn = nullptr;  // the layer's own object when none was given (deleted with the window)
  QPointer<QWidget> widget;
  QvKind kind = QvKind::Plain;
  CString className;
  UINT classStyle = CS_DBLCLKS;
  HCURSOR classCursor = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  HWND parent = nullptr;  // the parent of a child, the owner of a pop-up
  std::vector<HWND> children;  // child windows in creation order
  CString text;
  HFONT font = nullptr;
  HICON icons[2] = {nullptr, nullptr};
  HMENU menu = nullptr;
  HMENU sysMenu = nullptr;
  HRGN region = nullptr;  // owned after SetWindowRgn
  LONG_PTR userData = 0;
  std::map<UINT_PTR, QTimer*> timers;
  bool destroyed = false;
  bool redraw = true;
  // Mouse tracking.
  DWORD trackFlags = 0;
  DWORD hoverTime = 0;
  QTimer* hoverTimer = nullptr;
  bool mouseInside = false;
  // Last size and position reported by WM_SIZE / WM_MOVE, so that Qt's deferred events repeat none.
  QSize lastSize{-1, -1};
  QPoint lastPos{INT_MIN, INT_MIN};
  // The paint in progress: the painter on the widget and what it covers.
  QPainter* painter = nullptr;
  QRegion paintRegion;
  bool qtDefault = false;  // DefWindowProc was reached for the Qt event being bridged
  UINT bridgedMessage = 0;
  // Buttons.
  int checkState = 0;
  bool pushed = false;
  bool tracking = false;
  // Dialogs.
  UINT defId = IDOK;
  // The layer's widget-specific parts (controls keep their own data here).
  void* controlData = nullptr;
  std::function<void()> freeControlData;
};

namespace qvui {

// The record of a handle; nullptr for an unknown or destroyed one.
QvWindow* Lookup(HWND hwnd);
// The record a widget carries; nullptr when it carries none.
QvWindow* FromWidget(const QWidget* widget);
QWidget* WidgetOf(HWND hwnd);
bool IsUiThread();
// Calls fn on the user-interface thread and waits for it.
void RunOnUiThread(const std::function<void()>& fn);

// Dispatches a message to the window's object, the current message kept for Default().
LRESULT Dispatch(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam);
// The same for an event that comes from Qt: exceptions end here; returns TRUE in *pQtDefault
// when the handler asked for the default processing (Qt's own handling of the event).
LRESULT DispatchFromQt(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pQtDefault);
// Runs the chain of PreTranslateMessage (window, its parents, the application) for an input
// message; TRUE when one of them took it.
BOOL PreTranslate(MSG* pMsg);

// Translates Qt's events of a window's widget into messages; TRUE when the event was consumed.
bool BridgeEvent(QWidget* widget, QEvent* event);
// The virtual-key code of a Qt key event (0 for a key without one).
UINT VirtualKeyOf(const QKeyEvent* k);
// The window a pop-up owned by hOwner is placed by: the owner when the user can see it (shown,
// not minimised, on a screen), else the shown window it owns (the active one first), else null,
// for a pop-up centred on the screen.
QWidget* PlacementWindow(HWND hOwner);
// Widgets of the plain kinds (windows, dialogs, our own buttons and statics).
QWidget* CreatePlainWidget(QvWindow* w, QWidget* parent, Qt::WindowFlags flags);

// Painting: the DC of the paint in progress on a window (BeginPaint), and one for outside.
HDC BeginPaintDC(QvWindow* w, RECT* pRect);
void EndPaintDC(QvWindow* w, HDC hdc);
// Standard controls' own parts (ControlsImpl.cpp).
QWidget* CreateControlWidget(QvWindow* w, QWidget* parent);
LRESULT ControlDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled);
CWnd* NewStandIn(QvKind kind);
QWidget* CreateListViewWidget(QvWindow* w, QWidget* parent);
LRESULT ListViewDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled);
QvKind KindOfClass(LPCSTR className);

// Modal loops: a stack of nested loops that WM_QUIT ends.
int RunModalLoop(const std::function<bool()>& keepRunning);
void WakeModalLoops();
bool QuitPending(int* pCode);
void ClearQuit();

// Cursors.
void ApplyCursor();
HCURSOR StockCursor(LPCSTR id);
Qt::CursorShape ShapeOf(HCURSOR h);
// The picture of an icon loaded from a resource; null for a stock or unknown one.
QPixmap PixmapOfIcon(HICON h);

// Notifications to a control's parent.
void NotifyParent(QvWindow* w, WORD code);
void DestroyRecord(QvWindow* w);

}  // namespace qvui
