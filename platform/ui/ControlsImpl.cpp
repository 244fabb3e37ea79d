// The standard controls' own parts: their widgets and their default processing.
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>

#include "core/Exceptions.h"
#include "gdi/Gdi.h"
#include "gdi/GdiInternal.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/ListCtrl.h"
#include "ui/Static.h"
#include "ui/WindowImpl.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

using namespace qvui;

// Wraps a Qt control so that its events reach the window code first. When BridgeEvent returns true
// the event ends there; otherwise Base handles it as usual, which is how a line edit still does
// its own editing.
template <class Base>
class QvNative : public Base {
 public:
  explicit QvNative(QWidget* parent) : Base(parent) {}

 protected:
  bool event(QEvent* e) override {
    if (BridgeEvent(this, e)) return true;
    return Base::event(e);
  }
};

// The widget behind buttons, statics and plain windows. It has no look of its own: buttons and
// statics are drawn by their WM_PAINT defaults, PaintButton and PaintStatic.
class QvOwnWidget : public QWidget {
 public:
  explicit QvOwnWidget(QWidget* parent) : QWidget(parent) {}

 protected:
  bool event(QEvent* e) override {
    if (BridgeEvent(this, e)) return true;
    return QWidget::event(e);
  }
  // Empty on purpose: a paint event that BridgeEvent does not take draws nothing.
  void paintEvent(QPaintEvent*) override {}
};

// Tells whether the client point packed in lParam lies on the widget. The coordinates are read as
// signed because a captured mouse can be left of or above the button, at x = -5 for example.
bool InClient(QvWindow* w, LPARAM lParam) {
  if (!w->widget) return false;
  return w->widget->rect().contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// Returns the text as it stands in the control. Edits and combo boxes are asked directly, as their
// change signals only notify the parent and do not copy typed text to w->text. Multi-line text
// gets Windows line ends, so two one-letter lines come back as 4 bytes.
CString TextOfWidget(QvWindow* w) {
  if (auto* le = qobject_cast<QLineEdit*>(w->widget.data())) return CString(le->text().toUtf8().toStdString());
  if (auto* te = qobject_cast<QPlainTextEdit*>(w->widget.data()))
    return CString(te->toPlainText().replace("\n", "\r\n").toUtf8().toStdString());
  if (auto* cb = qobject_cast<QComboBox*>(w->widget.data())) return CString(cb->currentText().toUtf8().toStdString());
  return w->text;
}

// Answers WM_GETTEXT. wParam is the buffer size with the terminator, the result the length written
// without it. A null buffer or a size of 0 or less writes nothing and gives 0.
LRESULT CopyText(const CString& s, WPARAM wParam, LPARAM lParam) {
  LPSTR buf = reinterpret_cast<LPSTR>(lParam);
  if (!buf || (int)wParam <= 0) return 0;
  AfxCopyErrorMessage(s, buf, (UINT)wParam);
  return (LRESULT)std::strlen(buf);
}

// A line around the group, broken at the top left for its caption, as the system draws a group box.
void PaintGroupBox(QvWindow* w, const QStyleOptionButton& opt) {
  QPainter* p = w->painter;
  const QFontMetrics fm(w->widget->font());
  const QSize caption = fm.size(Qt::TextShowMnemonic, opt.text);
  // The gap in the line starts at x = 6 and is 4 pixels wider than the text, which is drawn 2
  // pixels inside it: a 40-pixel caption leaves a gap from 6 to 49 and starts at 8. Without a
  // caption the width is 0 and the line stays whole.
  const QRect captionRect(6, 0, opt.text.isEmpty() ? 0 : caption.width() + 4, caption.height());
  // The top line runs at half the font's height. drawRect with a one-pixel pen covers one pixel
  // more than the given size, hence the - 1: a 100 x 60 box with a font height of 16 gets lines at
  // y 8 and 59 and at x 0 and 99.
  const QRect frame(0, fm.height() / 2, opt.rect.width() - 1, opt.rect.height() - fm.height() / 2 - 1);
  p->save();
  p->setClipRegion(QRegion(opt.rect) - QRegion(captionRect));
  p->setPen(opt.palette.color(QPalette::Mid));
  p->setBrush(Qt::NoBrush);
  p->drawRect(frame);
  // Lifts the clip before the caption is drawn, as the clip leaves out just the area the text goes
  // to.
  p->restore();
  w->widget->style()->drawItemText(p, captionRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                                   opt.palette, (opt.state & QStyle::State_Enabled) != 0, opt.text);
}

// Paints a button between BeginPaint and EndPaint. An owner-drawn button passes the DC to its
// parent in WM_DRAWITEM; the other types are drawn by the widget's Qt style on w->painter.
void PaintButton(QvWindow* w) {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(w->hwnd, &ps);
  if (!hdc) return;
  DWORD type = w->style & BS_TYPEMASK;
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = w->id;
    dis.itemAction = ODA_DRAWENTIRE;
    // These are separate bits that can be set together, so drawing code has to test each with &
    // and not compare the whole value.
    dis.itemState = (w->pushed ? ODS_SELECTED : 0) | ((w->style & WS_DISABLED) ? ODS_DISABLED : 0) |
                    (::GetFocus() == w->hwnd ? ODS_FOCUS : 0);
    dis.hwndItem = w->hwnd;
    dis.hDC = hdc;
    dis.rcItem = CRect(0, 0, w->widget->width(), w->widget->height());
    ::SendMessage(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
  } else if (w->painter) {
    QStyleOptionButton opt;
    opt.initFrom(w->widget);
    // The style reads "&" as the window system does: "&&" an ampersand, "&x" the mnemonic x.
    opt.text = QString::fromUtf8(w->text.GetString());
    opt.state |= w->pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (w->checkState == BST_CHECKED) opt.state |= QStyle::State_On;
    else opt.state |= QStyle::State_Off;
    QStyle* st = w->widget->style();
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE)
      st->drawControl(QStyle::CE_CheckBox, &opt, w->painter, w->widget);
    else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
      st->drawControl(QStyle::CE_RadioButton, &opt, w->painter, w->widget);
    else if (type == BS_GROUPBOX)
      PaintGroupBox(w, opt);
    else
      st->drawControl(QStyle::CE_PushButton, &opt, w->painter, w->widget);
  }
  ::EndPaint(w->hwnd, &ps);
}

// Paints a static according to its SS_ type: by the parent, as a bitmap, as an icon or as text. A
// type outside these branches leaves the area unpainted.
void PaintStatic(QvWindow* w) {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(w->hwnd, &ps);
  if (!hdc) return;
  CRect rc(0, 0, w->widget->width(), w->widget->height());
  DWORD type = w->style & SS_TYPEMASK;
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = w->id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = w->hwnd;
    dis.hDC = hdc;
    dis.rcItem = rc;
    ::SendMessage(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
  } else if (type == SS_BITMAP) {
    // The picture at the top left, or centred with SS_CENTERIMAGE; nothing without one.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(w->userData);
    BITMAP bm{};
    if (bitmap && ::GetObject(bitmap, sizeof bm, &bm)) {
      // A bitmap larger than the control gets a negative offset and is cropped on both sides: 120
      // pixels in a width of 100 start at -10.
      const int x = (w->style & SS_CENTERIMAGE) ? (rc.Width() - bm.bmWidth) / 2 : 0;
      const int y = (w->style & SS_CENTERIMAGE) ? (rc.Height() - bm.bmHeight) / 2 : 0;
      HDC mem = ::CreateCompatibleDC(hdc);
      // The former bitmap is kept so that it can be selected back before DeleteDC; the picture
      // belongs to someone else and must not stay selected in the DC.
      HGDIOBJ old = ::SelectObject(mem, bitmap);
      ::BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      ::SelectObject(mem, old);
      ::DeleteDC(mem);
    }
  } else if (type == SS_ICON) {
    // The icon at the top left at the system's icon size (32 x 32); nothing without one.
    QPixmap icon = qvui::PixmapOfIcon(reinterpret_cast<HICON>(w->userData));
    // Icons are only ever shrunk: 64 x 32 becomes 32 x 16, while 16 x 16 is drawn as it is.
    if (icon.width() > 32 || icon.height() > 32) icon = icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!icon.isNull() && w->painter) w->painter->drawPixmap(0, 0, icon);
  } else if (type <= SS_RIGHT) {
    // The parent picks the background brush and can set text colours on the same DC, so this has
    // to happen before the text is drawn. Without a brush the background stays as it is.
    HBRUSH br = reinterpret_cast<HBRUSH>(::SendMessage(w->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                                       reinterpret_cast<LPARAM>(w->hwnd)));
    if (br) ::FillRect(hdc, &rc, br);
    UINT fmt = DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_CENTER) fmt |= DT_CENTER;
    if (type == SS_RIGHT) fmt |= DT_RIGHT;
    if (w->style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    // DT_VCENTER takes effect only together with DT_SINGLELINE, so word wrapping has to go.
    if (w->style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    ::DrawTextA(hdc, w->text, w->text.GetLength(), &rc, fmt);
  }
  ::EndPaint(w->hwnd, &ps);
}

// Completes a press by mouse, space bar or BM_CLICK. The AUTO types change their check state here;
// BS_CHECKBOX, BS_3STATE and BS_RADIOBUTTON leave that to the code that handles BN_CLICKED.
void Click(QvWindow* w) {
  DWORD type = w->style & BS_TYPEMASK;
  if (type == BS_AUTOCHECKBOX) w->checkState = w->checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  // Steps through unchecked, checked and indeterminate: 0, 1, 2 and back to 0.
  if (type == BS_AUTO3STATE) w->checkState = (w->checkState + 1) % 3;
  if (type == BS_AUTORADIOBUTTON) {
    // The other radio buttons of the group go off.
    if (QvWindow* p = Lookup(w->parent)) {
      for (HWND h : p->children) {
        QvWindow* o = Lookup(h);
        if (o && o != w && o->kind == QvKind::Button && (o->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
          o->checkState = BST_UNCHECKED;
          if (o->widget) o->widget->update();
        }
      }
    }
    w->checkState = BST_CHECKED;
  }
  if (w->widget) w->widget->update();
  // Comes last so that the parent's handler already reads the new check state. The handler may
  // also destroy the window, so w must not be used after this call.
  NotifyParent(w, BN_CLICKED);
}

// Default processing of a button. w->pushed is whether it looks pressed; w->tracking is whether a
// mouse press that began on it is still going on. The space bar sets pushed alone.
LRESULT ButtonDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled) {
  *pHandled = true;
  switch (message) {
    case WM_PAINT: PaintButton(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      w->pushed = true;
      w->tracking = true;
      ::SetCapture(w->hwnd);
      if (w->style & WS_TABSTOP) ::SetFocus(w->hwnd);
      if (w->widget) w->widget->update();
      return 0;
    case WM_MOUSEMOVE:
      if (w->tracking) {
        // Dragging off the button releases it visually and dragging back presses it again, with
        // tracking on throughout. The repaint is requested only when the look changes.
        bool in = InClient(w, lParam);
        if (in != w->pushed) {
          w->pushed = in;
          if (w->widget) w->widget->update();
        }
      }
      *pHandled = false;
      return 0;
    case WM_LBUTTONUP: {
      if (!w->tracking) return 0;
      // Both flags are cleared before ReleaseCapture, so that a WM_CAPTURECHANGED it causes finds
      // no press to cancel.
      w->tracking = false;
      w->pushed = false;
      // The handle is copied because a handler run by ReleaseCapture may destroy the window.
      // Lookup then finds nothing, and w must not be touched any more.
      HWND h = w->hwnd;
      if (::GetCapture() == h) ::ReleaseCapture();
      if (!Lookup(h)) return 0;
      if (w->widget) w->widget->update();
      // Releasing the mouse outside the button ends the press without a click.
      if (InClient(w, lParam)) Click(w);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // lParam is the window that gets the capture. Losing it to another window cancels the press
      // without a click; the button receiving its own capture again changes nothing.
      if (w->tracking && reinterpret_cast<HWND>(lParam) != w->hwnd) {
        w->tracking = false;
        w->pushed = false;
        if (w->widget) w->widget->update();
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        w->pushed = true;
        if (w->widget) w->widget->update();
        return 0;
      }
      break;
    case WM_KEYUP:
      // The click comes when the key goes up, and only if the button is still pressed, so a space
      // bar released here after being pressed elsewhere does nothing.
      if (wParam == VK_SPACE && w->pushed) {
        w->pushed = false;
        Click(w);
        return 0;
      }
      break;
    case BM_CLICK: Click(w); return 0;
    case BM_GETCHECK: return w->checkState;
    // Sets the state without notifying the parent, so a BN_CLICKED handler can set the check mark
    // without being called again.
    case BM_SETCHECK:
      w->checkState = (int)wParam;
      if (w->widget) w->widget->update();
      return 0;
    // The check state fills the low two bits and the rest are flags: checked, pressed and focused
    // gives 1 | 4 | 8 = 13.
    case BM_GETSTATE: return w->checkState | (w->pushed ? BST_PUSHED : 0) | (::GetFocus() == w->hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      w->pushed = wParam != 0;
      if (w->widget) w->widget->update();
      return 0;
  }
  *pHandled = false;
  return 0;
}

// Default processing of a static. Without SS_NOTIFY it stays out of the mouse's way: the hit test
// answers HTTRANSPARENT and clicks are not reported to the parent.
LRESULT StaticDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled) {
  *pHandled = true;
  switch (message) {
    case WM_PAINT: PaintStatic(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) NotifyParent(w, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (w->style & SS_NOTIFY) NotifyParent(w, STN_DBLCLK);
      return 0;
    case WM_NCHITTEST: return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case STM_SETIMAGE:
    case STM_SETICON: {
      // STM_SETICON carries the icon in wParam, STM_SETIMAGE its picture in lParam.
      LRESULT old = w->userData;
      // Bitmaps and icons share this one slot, and PaintStatic reads it by the style's type, so
      // the handle must fit the style. The previous handle goes back to the sender; nothing here
      // deletes it.
      w->userData = message == STM_SETICON ? (LPARAM)wParam : lParam;
      if (w->widget) w->widget->update();
      return old;
    }
    case STM_GETIMAGE:
    case STM_GETICON: return w->userData;
  }
  *pHandled = false;
  return 0;
}

// Default processing of an edit, which has one of two widgets: le is set for a single line and te
// for several, the other one being null.
LRESULT EditDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled) {
  *pHandled = true;
  auto* le = qobject_cast<QLineEdit*>(w->widget.data());
  auto* te = qobject_cast<QPlainTextEdit*>(w->widget.data());
  switch (message) {
    case WM_SETTEXT: {
      QString s = QString::fromUtf8(reinterpret_cast<LPCSTR>(lParam));
      // Stored before the widget changes, because the widget's textChanged signal sends EN_CHANGE
      // to the parent from within the calls below.
      w->text = reinterpret_cast<LPCSTR>(lParam);
      if (le) le->setText(s);
      // The Qt widget separates lines with a bare line feed; TextOfWidget restores the Windows
      // line ends on reading.
      if (te) te->setPlainText(s.replace("\r\n", "\n"));
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(TextOfWidget(w), wParam, lParam);
    case WM_GETTEXTLENGTH: return TextOfWidget(w).GetLength();
    case EM_SETSEL:
      if (le) {
        int a = (int)wParam, b = (int)lParam;
        // A negative start removes the selection and a negative end stands for the end of the
        // text. With 0 and -1 the text "hello" is selected from 0 for 5 characters.
        if (a < 0) le->deselect();
        else le->setSelection(a, (b < 0 ? le->text().size() : b) - a);
      }
      return 0;
    case EM_GETSEL: {
      int a = 0, b = 0;
      if (le) {
        // selectionStart is -1 when nothing is selected; start and end are then both the cursor
        // position.
        a = le->selectionStart() < 0 ? le->cursorPosition() : le->selectionStart();
        b = a + (int)le->selectedText().size();
      }
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = (DWORD)a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = (DWORD)b;
      return MAKELONG(a, b);
    }
    case EM_SCROLLCARET:
      // A line edit keeps its cursor in view by itself once it is laid out again.
      if (le) le->update();
      if (te) te->ensureCursorVisible();
      return TRUE;
    case EM_REPLACESEL:
      if (le) le->insert(QString::fromUtf8(reinterpret_cast<LPCSTR>(lParam)));
      if (te) te->insertPlainText(QString::fromUtf8(reinterpret_cast<LPCSTR>(lParam)));
      return 0;
    case EM_LIMITTEXT:
      // A limit of 0 asks for the largest one, here 32767, which is also the line edit's initial
      // limit.
      if (le) le->setMaxLength(wParam ? (int)wParam : 32767);
      return 0;
    case EM_GETLIMITTEXT: return le ? le->maxLength() : 0;
    case EM_SETREADONLY:
      if (le) le->setReadOnly(wParam != 0);
      if (te) te->setReadOnly(wParam != 0);
      // Keeps the style bit in step with the widget, so code that reads ES_READONLY from the style
      // sees the current state.
      if (wParam) w->style |= ES_READONLY;
      else w->style &= ~ES_READONLY;
      return TRUE;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (w->font && w->widget) w->widget->setFont(qvgdi::FontOf(w->font));
      return 0;
    case WM_LBUTTONDOWN:
      // The press takes the focus in the edit's own default processing, so that a handler that
      // does not pass the press on decides about the focus itself; the caret is then Qt's.
      if (w->widget && !w->widget->hasFocus()) ::SetFocus(w->hwnd);
      break;
  }
  *pHandled = false;
  return 0;
}

// Default processing of a combo box. Indexes arrive in the unsigned wParam and are cast to int
// before each range check, so that -1 counts as negative and not as a huge index.
LRESULT ComboDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled) {
  *pHandled = true;
  auto* cb = qobject_cast<QComboBox*>(w->widget.data());
  if (!cb) {
    *pHandled = false;
    return 0;
  }
  auto text = [&](LPARAM p) { return QString::fromUtf8(reinterpret_cast<LPCSTR>(p)); };
  switch (message) {
    case CB_ADDSTRING: {
      QString s = text(lParam);
      if (w->style & CBS_SORT) {
        int i = 0;
        while (i < cb->count() && QString::compare(cb->itemText(i), s, Qt::CaseInsensitive) <= 0) ++i;
        cb->insertItem(i, s);
        return i;
      }
      cb->addItem(s);
      return cb->count() - 1;
    }
    case CB_INSERTSTRING: {
      // A negative index or one past the end appends. CBS_SORT is not consulted, so the item stays
      // where the caller puts it.
      int i = (int)wParam < 0 || (int)wParam > cb->count() ? cb->count() : (int)wParam;
      cb->insertItem(i, text(lParam));
      return i;
    }
    case CB_DELETESTRING:
      if ((int)wParam < 0 || (int)wParam >= cb->count()) return CB_ERR;
      cb->removeItem((int)wParam);
      return cb->count();
    case CB_RESETCONTENT: cb->clear(); return 0;
    case CB_GETCOUNT: return cb->count();
    case CB_GETCURSEL: return cb->currentIndex();
    case CB_SETCURSEL: {
      // With the signals blocked, a selection made by the program does not send CBN_EDITCHANGE to
      // the parent.
      QSignalBlocker block(cb);
      if ((int)wParam < 0 || (int)wParam >= cb->count()) {
        // An index out of range clears the selection, so -1 is the way to select nothing and
        // CB_ERR is then the expected result.
        cb->setCurrentIndex(-1);
        return CB_ERR;
      }
      cb->setCurrentIndex((int)wParam);
      return (LRESULT)wParam;
    }
    case CB_GETLBTEXT: {
      if ((int)wParam < 0 || (int)wParam >= cb->count()) return CB_ERR;
      // Lengths are UTF-8 bytes, not characters: "né" returns 3, and 4 bytes are written with the
      // terminator.
      QByteArray b = cb->itemText((int)wParam).toUtf8();
      std::memcpy(reinterpret_cast<char*>(lParam), b.constData(), (size_t)b.size() + 1);
      return b.size();
    }
    case CB_GETLBTEXTLEN:
      if ((int)wParam < 0 || (int)wParam >= cb->count()) return CB_ERR;
      return cb->itemText((int)wParam).toUtf8().size();
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      QString s = text(lParam);
      int n = cb->count();
      for (int k = 1; k <= n; ++k) {
        // Visits each item once, the starting one last: with 5 items and wParam 3 the order is 4,
        // 0, 1, 2, 3. A negative wParam runs from 0 to the end instead.
        int i = ((int)wParam + k + n) % n;
        if ((int)wParam < 0) i = k - 1;
        QString item = cb->itemText(i);
        // Only CB_FINDSTRINGEXACT compares the whole text; the other two accept an item that
        // begins with s. Case is ignored in each.
        bool match = message == CB_FINDSTRINGEXACT ? QString::compare(item, s, Qt::CaseInsensitive) == 0
                                                    : item.startsWith(s, Qt::CaseInsensitive);
        if (match) {
          if (message == CB_SELECTSTRING) {
            QSignalBlocker block(cb);
            cb->setCurrentIndex(i);
          }
          return i;
        }
      }
      return CB_ERR;
    }
    case CB_SETITEMDATA:
      if ((int)wParam < 0 || (int)wParam >= cb->count()) return CB_ERR;
      cb->setItemData((int)wParam, QVariant::fromValue<qulonglong>((qulonglong)lParam));
      return 0;
    case CB_GETITEMDATA:
      if ((int)wParam < 0 || (int)wParam >= cb->count()) return CB_ERR;
      // An item whose data was never set gives 0.
      return (LRESULT)cb->itemData((int)wParam).toULongLong();
    case CB_SHOWDROPDOWN:
      if (wParam) cb->showPopup();
      else cb->hidePopup();
      return TRUE;
    case CB_GETDROPPEDSTATE: return cb->view() && cb->view()->isVisible();
    case CB_LIMITTEXT:
      if (cb->lineEdit()) cb->lineEdit()->setMaxLength(wParam ? (int)wParam : 32767);
      return TRUE;
    case WM_SETTEXT:
      if (cb->isEditable()) cb->setEditText(text(lParam));
      return TRUE;
    case WM_GETTEXT: return CopyText(TextOfWidget(w), wParam, lParam);
    case WM_GETTEXTLENGTH: return TextOfWidget(w).GetLength();
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (w->font) cb->setFont(qvgdi::FontOf(w->font));
      return 0;
  }
  *pHandled = false;
  return 0;
}

}  // namespace

namespace qvui {

// Sends the parent a WM_COMMAND with the control's id in the low word and the code in the high
// word. A null w is allowed, which the signal handlers in CreateControlWidget depend on.
void NotifyParent(QvWindow* w, WORD code) {
  if (!w || !w->parent) return;
  ::SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(w->hwnd));
}

QvKind KindOfClass(LPCSTR className) {
  // A class given as an integer atom is no string pointer, so it must be sorted out before the
  // CString is built from it.
  if (!className || IS_INTRESOURCE(className)) return QvKind::Plain;
  CString c(className);
  if (c.CompareNoCase("#32770") == 0) return QvKind::Dialog;
  if (c.CompareNoCase("Button") == 0) return QvKind::Button;
  if (c.CompareNoCase("Static") == 0) return QvKind::Static;
  if (c.CompareNoCase("Edit") == 0) return QvKind::Edit;
  if (c.CompareNoCase("ComboBox") == 0) return QvKind::ComboBox;
  if (c.CompareNoCase("SysListView32") == 0) return QvKind::ListView;
  return QvKind::Plain;
}

// Creates the object whose class fits the kind, so that a button's object is a CButton; dialogs
// and plain windows get a bare CWnd. No pointer to it is kept here, so the caller has to take
// charge of it.
CWnd* NewStandIn(QvKind kind) {
  switch (kind) {
    case QvKind::Button: return new CButton;
    case QvKind::Static: return new CStatic;
    case QvKind::Edit: return new CEdit;
    case QvKind::ComboBox: return new CComboBox;
    case QvKind::ListView: return new CListCtrl;
    default: return new CWnd;
  }
}

// Builds the Qt widget for w from its kind and style bits. The signal handlers capture the HWND
// and not w, because a signal can still arrive when the window is gone; Lookup then yields null
// and NotifyParent returns at once.
QWidget* CreateControlWidget(QvWindow* w, QWidget* parent) {
  HWND h = w->hwnd;
  switch (w->kind) {
    case QvKind::Edit: {
      if (w->style & ES_MULTILINE) {
        auto* te = new QvNative<QPlainTextEdit>(parent);
        te->setPlainText(QString::fromUtf8(w->text.GetString()));
        te->setReadOnly(w->style & ES_READONLY);
        QObject::connect(te, &QPlainTextEdit::textChanged, [h] { NotifyParent(Lookup(h), EN_CHANGE); });
        return te;
      }
      auto* le = new QvNative<QLineEdit>(parent);
      // The first text is set before textChanged is connected, so creating the edit sends no
      // EN_CHANGE. The multi-line branch keeps the same order.
      le->setText(QString::fromUtf8(w->text.GetString()));
      le->setReadOnly(w->style & ES_READONLY);
      // A click focuses the edit through its WM_LBUTTONDOWN default, not before the window sees it.
      le->setFocusPolicy(Qt::TabFocus);
      if (w->style & ES_PASSWORD) le->setEchoMode(QLineEdit::Password);
      if (w->style & ES_CENTER) le->setAlignment(Qt::AlignHCenter);
      if (w->style & ES_RIGHT) le->setAlignment(Qt::AlignRight);
      QObject::connect(le, &QLineEdit::textChanged, [h] { NotifyParent(Lookup(h), EN_CHANGE); });
      return le;
    }
    case QvKind::ComboBox: {
      auto* cb = new QvNative<QComboBox>(parent);
      // The low two bits hold the combo box type. The remaining type, CBS_DROPDOWNLIST (3), has no
      // edit field.
      cb->setEditable((w->style & 3) == CBS_DROPDOWN || (w->style & 3) == CBS_SIMPLE);
      // Qt emits activated only for a choice made by the user, so CB_SETCURSEL does not cause a
      // CBN_SELCHANGE.
      QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), [h](int) { NotifyParent(Lookup(h), CBN_SELCHANGE); });
      if (cb->isEditable())
        QObject::connect(cb, &QComboBox::editTextChanged, [h](const QString&) { NotifyParent(Lookup(h), CBN_EDITCHANGE); });
      return cb;
    }
    case QvKind::ListView: return CreateListViewWidget(w, parent);
    case QvKind::Static: {
      auto* s = new QvOwnWidget(parent);
      // Lets the mouse through at Qt's level as well, in line with the HTTRANSPARENT answer in
      // StaticDefault.
      s->setAttribute(Qt::WA_TransparentForMouseEvents, !(w->style & SS_NOTIFY));
      return s;
    }
    default: {
      auto* b = new QvOwnWidget(parent);
      // Without WS_TABSTOP neither Tab nor a click gives the widget the focus; ButtonDefault tests
      // the same bit before it calls SetFocus.
      b->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
      return b;
    }
  }
}

// Hands the message to the default processing of w's kind. While *pHandled is false the returned
// value means nothing and the caller still has to process the message.
LRESULT ControlDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled) {
  *pHandled = false;
  switch (w->kind) {
    case QvKind::Button: return ButtonDefault(w, message, wParam, lParam, pHandled);
    case QvKind::Static: return StaticDefault(w, message, wParam, lParam, pHandled);
    case QvKind::Edit: return EditDefault(w, message, wParam, lParam, pHandled);
    case QvKind::ComboBox: return ComboDefault(w, message, wParam, lParam, pHandled);
    case QvKind::ListView: return ListViewDefault(w, message, wParam, lParam, pHandled);
    default: return 0;
  }
}

}  // namespace qvui

// ---- the classes ------------------------------------------------------------------------------

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, (WPARAM)nCheck); }
UINT CButton::GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, (WPARAM)bHighlight); }
// The low 16 bits belong to the button; the general WS_ styles lie above them.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
  // Replaces the type bits alone: other bits in nStyle are ignored and the window's other styles
  // stay.
  ModifyStyle(BS_TYPEMASK, nStyle & BS_TYPEMASK);
  if (bRedraw) Invalidate();
}
// An owner-drawn button whose class does not override this stays blank, although OnChildNotify
// still reports the drawing as done.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
// Receives the WM_DRAWITEM that PaintButton addressed to the parent when it is passed back to the
// button, and turns it into the virtual DrawItem. Other messages go on to CWnd.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
  // Returns the bitmap shown before, or null; a caller that created it still has to delete it.
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CEdit::SetSel(int a, int b, BOOL) { SendMessage(EM_SETSEL, (WPARAM)a, (LPARAM)b); }
void CEdit::GetSel(int& a, int& b) const {
  DWORD s = 0, e = 0;
  // The positions come back through the pointers because the packed return value has only 16 bits
  // for each.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  a = (int)s;
  b = (int)e;
}
void CEdit::ReplaceSel(LPCSTR t, BOOL bCanUndo) { SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(t)); }
void CEdit::SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
UINT CEdit::GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
BOOL CEdit::SetReadOnly(BOOL b) { return (BOOL)SendMessage(EM_SETREADONLY, b); }

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::AddString(LPCSTR s) { return (int)SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); }
int CComboBox::InsertString(int i, LPCSTR s) { return (int)SendMessage(CB_INSERTSTRING, (WPARAM)i, reinterpret_cast<LPARAM>(s)); }
int CComboBox::DeleteString(UINT i) { return (int)SendMessage(CB_DELETESTRING, i); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
int CComboBox::GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
int CComboBox::SetCurSel(int n) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)n); }
int CComboBox::GetLBText(int i, LPSTR t) const { return (int)SendMessage(CB_GETLBTEXT, (WPARAM)i, reinterpret_cast<LPARAM>(t)); }
void CComboBox::GetLBText(int i, CString& r) const {
  // The length is asked first to size the buffer, with one byte more for the terminator. For an
  // index out of range it is CB_ERR (-1), which would make the buffer 0 bytes long, so the method
  // stops before copying.
  int n = GetLBTextLen(i);
  if (n < 0) {
    r.Empty();
    return;
  }
  std::string buf((size_t)n + 1, '\0');
  GetLBText(i, &buf[0]);
  r = CString(buf.c_str());
}
int CComboBox::GetLBTextLen(int i) const { return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)i); }
int CComboBox::FindString(int a, LPCSTR s) const { return (int)SendMessage(CB_FINDSTRING, (WPARAM)a, reinterpret_cast<LPARAM>(s)); }
int CComboBox::FindStringExact(int a, LPCSTR s) const {
  return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)a, reinterpret_cast<LPARAM>(s));
}
int CComboBox::SelectString(int a, LPCSTR s) { return (int)SendMessage(CB_SELECTSTRING, (WPARAM)a, reinterpret_cast<LPARAM>(s)); }
int CComboBox::SetItemData(int i, DWORD_PTR d) { return (int)SendMessage(CB_SETITEMDATA, (WPARAM)i, (LPARAM)d); }
// For an index out of range CB_ERR comes back as a DWORD_PTR with all bits set.
DWORD_PTR CComboBox::GetItemData(int i) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, (WPARAM)i); }
void CComboBox::ShowDropDown(BOOL b) { SendMessage(CB_SHOWDROPDOWN, b); }
BOOL CComboBox::GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
// Limits typing in the edit field; a combo box without one ignores the limit and still returns
// TRUE.
BOOL CComboBox::LimitText(int n) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)n); }
