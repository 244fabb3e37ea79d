/*
 * Answers a window message with the behaviour a window has by default. The handle is turned into
 * its record, ControlDefault may then claim the message, and what it leaves goes through one
 * switch. Text and font are kept in the record and pushed to the Qt widget if there is one.
 * Cursor, wheel and help messages travel up through the parents by SendMessage, and a message not
 * listed gives 0.
 */
#include "ui/Wnd.h"

#include "gdi/Gdi.h"
#include "ui/Cursor.h"
#include "gdi/GdiInternal.h"
#include "ui/MessageBox.h"
#include "ui/PlainText.h"
#include "ui/WindowPublication.h"
#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

// ---- the window procedure's defaults ----------------------------------------------------------------

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return 0;
  // Marks that the default was reached for the message now being bridged; a handler that swallows
  // the message leaves the flag untouched.
  if (w->bridgedMessage == message) w->qtDefault = true;
  bool handled = false;
  LRESULT r = ControlDefault(w, message, wParam, lParam, &handled);
  if (handled) return r;
  switch (message) {
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_SETTEXT:
      w->text = reinterpret_cast<LPCSTR>(lParam);
      if (w->widget) {
        if (IsTopLevel(w)) SetWindowTitle(w->widget, QString::fromUtf8(w->text.GetString()));
        w->widget->update();
      }
      RetitlePublished(w);
      return TRUE;
    case WM_GETTEXT: {
      LPSTR buf = reinterpret_cast<LPSTR>(lParam);
      int n = (int)wParam;
      if (!buf || n <= 0) return 0;
      // The length is measured in the buffer after the copy, so it tells what arrived there, not
      // how long the window text is.
      return AfxCopyErrorMessage(w->text, buf, (UINT)n) ? (LRESULT)std::strlen(buf) : 0;
    }
    case WM_GETTEXTLENGTH: return w->text.GetLength();
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (w->widget) {
        if (w->font) w->widget->setFont(qvgdi::FontOf(w->font));
        if (lParam) w->widget->update();
      }
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      ::BeginPaint(m_hWnd, &ps);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_SETCURSOR: {
      // The parent decides first, then the window's class cursor.
      if ((w->style & WS_CHILD) && w->parent) {
        if (::SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      }
      // wParam names the window under the mouse. A parent asked by its child sees the child's
      // handle here, so it does not put its own class cursor over the child.
      if (reinterpret_cast<HWND>(wParam) == m_hWnd && (short)LOWORD(lParam) == HTCLIENT && w->classCursor) {
        ::SetCursor(w->classCursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEWHEEL:
      if ((w->style & WS_CHILD) && w->parent) return ::SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // Win32 keeps the low four bits for itself, so 0xF063 must still count as SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        // Sent as a message, not destroyed directly, so that a WM_CLOSE handler can refuse.
        case SC_CLOSE: ::SendMessage(m_hWnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(SW_RESTORE); break;
      }
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      ::SetTextColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(
          ::GetSysColorBrush(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
    case WM_MOUSEACTIVATE: return 1;
    case WM_HELP:
      // Up to the parent of a child, or the owner of a pop-up, until a window takes it.
      if (w->parent) return ::SendMessage(w->parent, message, wParam, lParam);
      return 0;
  }
  return 0;
}
