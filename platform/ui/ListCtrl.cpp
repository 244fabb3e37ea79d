/*
 * Implements the list view and its header control on a QTreeWidget whose top-level items are the
 * rows. Methods find the widget from the window handle through ListOf and return a neutral result
 * when there is none. Qt's signals become WM_NOTIFY messages to the parent, and an owner-drawn
 * list has its rows measured and painted through WM_MEASUREITEM and WM_DRAWITEM. Sent messages run
 * program code that may destroy the window, so code that goes on using the widget afterwards looks
 * it up again. The header gets a window of its own when GetHeaderCtrl is first called.
 */
#include "ui/ListCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include "core/Exceptions.h"
#include "gdi/Gdi.h"
#include "gdi/GdiInternal.h"
#include "ui/WindowImpl.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

namespace {

using namespace qvui;

// The program's value for a row, kept in column 0. Notifications, owner drawing and sorting all
// read it from here.
constexpr int kDataRole = Qt::UserRole + 1;
// The state last reported to the parent. StatesChanged compares against it to find the rows that
// changed.
constexpr int kStateRole = Qt::UserRole + 2;

// Add this offset to turn viewport coordinates into client coordinates, subtract it for the
// reverse. With a 20-pixel header and no frame, viewport y 5 is client y 25.
QPoint ClientOffset(const QAbstractScrollArea* view) { return view->viewport()->pos(); }

void RouteHeaderPaint(QWidget* viewport, HWND header, QPaintEvent* e);
bool RouteHeaderMouse(HWND header, QMouseEvent* me);

// The header of the report view. Once the program has subclassed the header window, that window
// paints it and sees its mouse first; without a handler of its own Qt's default runs.
class QvHeaderView : public QHeaderView {
 public:
  explicit QvHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
  // Set by GetHeaderCtrl; null until then, so a header nobody asked for behaves as a plain Qt
  // header.
  HWND hwnd = nullptr;

 protected:
  bool viewportEvent(QEvent* e) override {
    QvWindow* w = Lookup(hwnd);
    // standIn is the CHeaderCtrl that GetHeaderCtrl made itself. A different object attached to
    // the window means the program has subclassed the header.
    bool own = w && w->wnd && w->wnd != w->standIn;
    if (own) {
      switch (e->type()) {
        // Returning true keeps Qt from painting its own sections over the program's.
        case QEvent::Paint: RouteHeaderPaint(viewport(), hwnd, static_cast<QPaintEvent*>(e)); return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
          // A consumed event ends here, so Qt starts no column resize and reports no section click
          // for it.
          if (RouteHeaderMouse(hwnd, static_cast<QMouseEvent*>(e))) return true;
          break;
        default: break;
      }
    }
    return QHeaderView::viewportEvent(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QHeaderView::resizeEvent(e);
    // The header window's client area follows the header on screen.
    if (QvWindow* w = Lookup(hwnd))
      if (w->widget) w->widget->setGeometry(geometry());
  }
};

class QvListWidget;
void OwnerDrawRow(QvListWidget* t, QPainter* painter, const QRect& viewRect, int row);
void EraseList(QvListWidget* t, QPaintEvent* e);
int MeasuredHeight(QvListWidget* t);

// Rows of an owner-drawn list are as high as the owner measured them.
class QvOwnerRowDelegate : public QStyledItemDelegate {
 public:
  // QvListWidget is merely declared at this point, so the compiler cannot convert the pointer
  // itself; the cast relies on QObject being the first base of the widget. As the parent, the list
  // also deletes the delegate.
  QvOwnerRowDelegate(QvListWidget* list) : QStyledItemDelegate(reinterpret_cast<QObject*>(list)), m_list(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QvListWidget* m_list;
};

// The report view; mouse input of its viewport reaches the window in client coordinates (the
// header included), as the control's own messages do.
class QvListWidget : public QTreeWidget {
 public:
  explicit QvListWidget(QWidget* parent) : QTreeWidget(parent) {}
  DWORD extendedStyle = 0;
  // The window GetHeaderCtrl made for the header; null before its first call.
  HWND headerHwnd = nullptr;
  bool ownerDraw = false;
  int itemHeight = -1;  // measured by the owner; -1 until asked

 protected:
  bool event(QEvent* e) override {
    // The window's own procedure comes first; Qt handles what it leaves.
    if (BridgeEvent(this, e)) return true;
    return QTreeWidget::event(e);
  }
  bool viewportEvent(QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        // The copy differs from the original in its local position alone: the viewport's place in
        // the list is added, so a press at viewport y 5 under a 20-pixel header is sent as y 25.
        QPointF p = me->position() + QPointF(viewport()->pos());
        QMouseEvent moved(me->type(), p, me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                          me->modifiers());
        HWND h = FromWidget(this) ? FromWidget(this)->hwnd : nullptr;
        // Tips are tracked before the event is passed on, so they follow the mouse even when the
        // program consumes the move. The cast fails for a window whose attached object is not a
        // CListCtrl.
        if (e->type() == QEvent::MouseMove && h)
          if (auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(h)))
            list->TrackToolAt(CPoint(p.toPoint().x(), p.toPoint().y()));
        // When the window does not consume the copy, Qt gets the original event, still in viewport
        // coordinates.
        if (BridgeEvent(this, &moved)) return true;
        break;
      }
      case QEvent::ToolTip:
        // Tips come from the list's tool-tip window, not from the items.
        return true;
      case QEvent::Paint:
        // The background has to be down before the base class walks the rows and calls drawRow.
        if (ownerDraw) EraseList(this, static_cast<QPaintEvent*>(e));
        break;
      default: break;
    }
    return QTreeWidget::viewportEvent(e);
  }
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // For an owner-drawn list the base class is skipped entirely, so text, selection and focus are
    // the owner's to paint.
    if (!ownerDraw) return QTreeWidget::drawRow(painter, option, index);
    OwnerDrawRow(const_cast<QvListWidget*>(this), painter, option.rect, index.row());
  }
};

// Just the height is replaced; the width stays Qt's.
QSize QvOwnerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  if (m_list->ownerDraw) s.setHeight(MeasuredHeight(m_list));
  return s;
}

// Null when the handle's widget is not a list view; callers test for this before doing anything
// else.
QvListWidget* ListOf(HWND h) { return dynamic_cast<QvListWidget*>(WidgetOf(h)); }

// Computed from Qt's selection and current item at each call. The focused row is Qt's current
// item, so at most one row has LVIS_FOCUSED.
UINT StateOf(QTreeWidget* t, QTreeWidgetItem* it) {
  UINT s = 0;
  if (it->isSelected()) s |= LVIS_SELECTED;
  if (t->currentItem() == it) s |= LVIS_FOCUSED;
  return s;
}

// The list's client area: the viewport's pixels start below the header.
QSize ClientSize(QvListWidget* t) { return t->size(); }

// The right edge of the visible columns, counted from the viewport's left edge. Columns of 100 and
// 50 scrolled by 30 give 120.
int RowRight(QvListWidget* t) {
  int right = -t->horizontalScrollBar()->value();
  for (int c = 0; c < t->columnCount(); ++c) right += t->isColumnHidden(c) ? 0 : t->columnWidth(c);
  return right;
}

// The row height of an owner-drawn list. It is asked for once and kept in itemHeight until
// WM_WINDOWPOSCHANGED resets it to -1.
int MeasuredHeight(QvListWidget* t) {
  if (t->itemHeight > 0) return t->itemHeight;
  QvWindow* w = FromWidget(t);
  int fallback = t->fontMetrics().height() + 2;
  if (!w) return fallback;
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_LISTVIEW;
  mis.CtlID = w->id;
  mis.itemHeight = (UINT)fallback;
  // The owner measures first; a list that measures its own rows answers when the owner did not.
  HWND h = w->hwnd;
  // Stored before the messages go out: if a handler causes another size query, that query finds
  // this value and does not ask again.
  t->itemHeight = fallback;
  if (w->parent) ::SendMessage(w->parent, WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&mis));
  // A height still equal to the fallback counts as no answer from the parent, and the list's own
  // object is asked.
  if (mis.itemHeight == (UINT)fallback)
    if (CWnd* self = CWnd::FromHandlePermanent(h)) self->OnChildNotify(WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis), nullptr);
  // A handler may have destroyed the list; t is compared here but not used before it is known to
  // be alive.
  if (ListOf(h) != t) return fallback;
  // At least 1, because 0 or less would read as "not measured" and start the question again at the
  // next call.
  t->itemHeight = std::max(1, (int)mis.itemHeight);
  return t->itemHeight;
}

// Lets the window paint the background of an owner-drawn list through WM_ERASEBKGND.
void EraseList(QvListWidget* t, QPaintEvent* e) {
  QvWindow* w = FromWidget(t);
  if (!w) return;
  QPainter p(t->viewport());
  // Moves the origin from the viewport's corner to the client area's, so the handler draws in the
  // same coordinates it gets for the mouse.
  p.translate(-ClientOffset(t));
  HDC hdc = qvgdi::CreatePainterDC(&p, ClientSize(t));
  Dispatch(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  ::DeleteDC(hdc);
}

// Paints one row by sending WM_DRAWITEM to the parent. Nothing is painted without a parent or for
// a row out of range.
void OwnerDrawRow(QvListWidget* t, QPainter* painter, const QRect& viewRect, int row) {
  QvWindow* w = FromWidget(t);
  if (!w || !w->parent || row < 0 || row >= t->topLevelItemCount()) return;
  QTreeWidgetItem* it = t->topLevelItem(row);
  QPoint off = ClientOffset(t);
  // The painter belongs to Qt, which goes on to the next row with it; the shift and whatever the
  // owner sets must be undone.
  painter->save();
  painter->translate(-off);
  HDC hdc = qvgdi::CreatePainterDC(painter, ClientSize(t));
  // The owner expects to find the list's font already selected, as it may draw text without
  // choosing one.
  if (w->font) ::SelectObject(hdc, w->font);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTVIEW;
  dis.CtlID = w->id;
  dis.itemID = (UINT)row;
  dis.itemAction = ODA_DRAWENTIRE;
  UINT state = StateOf(t, it);
  dis.itemState = ((state & LVIS_SELECTED) ? ODS_SELECTED : 0) | ((state & LVIS_FOCUSED) ? ODS_FOCUS : 0) |
                  (t->isEnabled() ? 0 : ODS_DISABLED);
  dis.hwndItem = w->hwnd;
  dis.hDC = hdc;
  QRect r = viewRect.translated(off);
  // The rectangle spans all visible columns in client coordinates. QRect's bottom is inclusive,
  // hence the 1: a row at viewport y 18, 18 high, under a 20-pixel header runs from 38 to 56. With
  // 150 pixels of columns scrolled by 30 it runs from -30 to 120.
  dis.rcItem = CRect(off.x() - t->horizontalScrollBar()->value(), r.top(), off.x() + RowRight(t), r.bottom() + 1);
  dis.itemData = (ULONG_PTR)it->data(0, kDataRole).toULongLong();
  ::SendMessage(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
  ::DeleteDC(hdc);
  painter->restore();
}

// Has the subclassed header window paint itself on the viewport of Qt's header.
void RouteHeaderPaint(QWidget* viewport, HWND header, QPaintEvent* e) {
  QvWindow* w = Lookup(header);
  if (!w || !w->widget) return;
  QPainter p(viewport);
  // BeginPaint of the header window paints through this painter.
  QPainter* savedPainter = w->painter;
  // The earlier painter and region are kept so that a paint nested in another leaves the outer one
  // as it was.
  QRegion savedRegion = w->paintRegion;
  w->painter = &p;
  w->paintRegion = e->region();
  DispatchFromQt(w, WM_PAINT, 0, 0, nullptr);
  // The paint handler may have destroyed the window, so the record is looked up again before it is
  // restored.
  if (QvWindow* again = Lookup(header)) {
    again->painter = savedPainter;
    again->paintRegion = savedRegion;
  }
}

// Sends a mouse event of Qt's header to the header window. True means that the event is used up
// and Qt must not see it.
bool RouteHeaderMouse(HWND header, QMouseEvent* me) {
  QvWindow* w = Lookup(header);
  if (!w) return false;
  QPoint p = me->position().toPoint();
  LPARAM lp = MAKELPARAM(p.x(), p.y());
  UINT msg = 0;
  bool left = me->button() == Qt::LeftButton;
  switch (me->type()) {
    case QEvent::MouseButtonPress: msg = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN; break;
    case QEvent::MouseButtonDblClick: msg = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK; break;
    case QEvent::MouseButtonRelease: msg = left ? WM_LBUTTONUP : WM_RBUTTONUP; break;
    case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
    default: return false;
  }
  bool qtDefault = false;
  // The cursor is settled before the move or press itself, the order in which Windows sends the
  // two messages.
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN) {
    DispatchFromQt(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(header), MAKELPARAM(HTCLIENT, msg), &qtDefault);
    // A header that sets no cursor of its own keeps the arrow over its dividers.
    if (!qtDefault)
      if (QvWindow* again = Lookup(header))
        if (QWidget* view = again->controlData ? static_cast<QWidget*>(again->controlData) : nullptr)
          // Set once: each setting reaches the display.
          if (!view->testAttribute(Qt::WA_SetCursor) || view->cursor().shape() != Qt::ArrowCursor)
            view->setCursor(Qt::ArrowCursor);
    // The cursor handler destroyed the header window: w is gone, and the event counts as used up.
    if (!Lookup(header)) return true;
  }
  // buttons() holds what is down after the event, so the release of the left button arrives
  // without MK_LBUTTON.
  UINT flags = (me->buttons() & Qt::LeftButton ? MK_LBUTTON : 0) | (me->buttons() & Qt::RightButton ? MK_RBUTTON : 0);
  DispatchFromQt(w, msg, flags, lp, &qtDefault);
  // A message that fell through to the default goes back to Qt, which then does its own resizing
  // and clicking.
  return !qtDefault;
}

// Sends the parent a WM_NOTIFY about one row; without a record or parent it does nothing. An item
// of -1 means no row, and lParam then stays 0.
void Notify(QvWindow* w, UINT code, int item, UINT oldState, UINT newState, QPoint pt = QPoint()) {
  if (!w || !w->parent) return;
  NMITEMACTIVATE nm{};
  nm.hdr.hwndFrom = w->hwnd;
  nm.hdr.idFrom = w->id;
  nm.hdr.code = code;
  nm.iItem = item;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  // The state fields carry a meaning for LVN_ITEMCHANGED alone; clicks leave the mask 0.
  nm.uChanged = code == LVN_ITEMCHANGED ? LVIF_STATE : 0;
  nm.ptAction = POINT{pt.x(), pt.y()};
  if (QvListWidget* t = ListOf(w->hwnd))
    if (item >= 0 && item < t->topLevelItemCount()) nm.lParam = (LPARAM)t->topLevelItem(item)->data(0, kDataRole).toULongLong();
  ::SendMessage(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&nm));
}

// Compares each row's present state with the one last reported and sends LVN_ITEMCHANGED for those
// that differ. Two signals lead here, and the stored state keeps the second from reporting the
// same change again.
void StatesChanged(HWND h) {
  QvListWidget* t = ListOf(h);
  if (!t) return;
  for (int i = 0; i < t->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = t->topLevelItem(i);
    UINT old = it->data(0, kStateRole).toUInt();
    UINT now = StateOf(t, it);
    if (old != now) {
      // Stored before the notification: a handler that changes the selection enters this function
      // again and must not find this row still unreported.
      it->setData(0, kStateRole, now);
      Notify(Lookup(h), LVN_ITEMCHANGED, i, old, now);
      // The handler may have destroyed the list. It may also have removed rows, which is why the
      // loop reads the count afresh on each pass.
      t = ListOf(h);
      if (!t) return;
    }
  }
}

// The item under a point of the client area, or nullptr.
QTreeWidgetItem* ItemAt(QvListWidget* t, QPoint client) {
  QPoint v = client - ClientOffset(t);
  // A point over the header is on no row: client y 5 with the viewport starting at 20 gives -15,
  // outside its rectangle.
  if (!t->viewport()->rect().contains(v)) return nullptr;
  return t->itemAt(v);
}

}  // namespace

namespace qvui {

// Builds the Qt widget for a list window from its style bits and connects its signals to the
// parent's notifications.
QWidget* CreateListViewWidget(QvWindow* w, QWidget* parent) {
  auto* t = new QvListWidget(parent);
  auto* header = new QvHeaderView(t);
  t->setHeader(header);
  t->setRootIsDecorated(false);
  // Qt then takes one row's height for all rows, which suits the single measured height of an
  // owner-drawn list.
  t->setUniformRowHeights(true);
  t->setAllColumnsShowFocus(true);
  t->setSelectionMode((w->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
  t->setColumnCount(0);
  t->header()->setVisible(!(w->style & LVS_NOCOLUMNHEADER));
  // Qt emits sectionClicked for clickable sections only, so LVS_NOSORTHEADER also stops
  // LVN_COLUMNCLICK.
  t->header()->setSectionsClickable(!(w->style & LVS_NOSORTHEADER));
  // Otherwise Qt would widen the last column to fill the view and override the width the program
  // gave it.
  t->header()->setStretchLastSection(false);
  // A column may be 0 wide (a hidden key column) and stays so.
  t->header()->setMinimumSectionSize(0);
  if (w->style & LVS_OWNERDRAWFIXED) {
    // The owner paints every row over what the parent shows through the list.
    t->ownerDraw = true;
    // The view does not take ownership of a delegate; the list passed to the constructor is the
    // parent that deletes it.
    t->setItemDelegate(new QvOwnerRowDelegate(t));
    t->setFrameShape(QFrame::NoFrame);
    t->viewport()->setAutoFillBackground(false);
    t->setAutoFillBackground(false);
    t->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = t->palette();
    // Qt fills the view from these palette colours, so they must be transparent as well for the
    // parent to show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    t->setPalette(pal);
    t->header()->setAutoFillBackground(false);
    t->header()->viewport()->setAutoFillBackground(false);
  }
  // The connections capture the handle, not the record or the widget, and look it up when a signal
  // arrives; a window that has gone is then simply not found.
  HWND h = w->hwnd;
  QObject::connect(t, &QTreeWidget::itemSelectionChanged, [h] { StatesChanged(h); });
  // Needed beside the selection signal, because the focus can move while the selection stays the
  // same.
  QObject::connect(t, &QTreeWidget::currentItemChanged, [h](QTreeWidgetItem*, QTreeWidgetItem*) { StatesChanged(h); });
  QObject::connect(t, &QAbstractItemView::clicked, [h](const QModelIndex& i) { Notify(Lookup(h), NM_CLICK, i.row(), 0, 0); });
  QObject::connect(t->header(), &QHeaderView::sectionClicked, [h](int section) {
    QvWindow* rec = Lookup(h);
    if (!rec) return;
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{h, rec->id, LVN_COLUMNCLICK};
    // A column click concerns no row; the column goes in iSubItem.
    nm.iItem = -1;
    nm.iSubItem = section;
    ::SendMessage(rec->parent, WM_NOTIFY, rec->id, reinterpret_cast<LPARAM>(&nm));
  });
  return t;
}

// The list's default handling of a message. pHandled is set to true for WM_SETREDRAW alone; after
// the other cases Qt's own handling still follows.
LRESULT ListViewDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled) {
  *pHandled = false;
  QvListWidget* t = ListOf(w->hwnd);
  if (!t) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // The press selects the row under it before the handler that asked for the default goes
      // on, as the system's list does; Qt's own handling afterwards finds it selected.
      QTreeWidgetItem* it = ItemAt(t, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      if (it) {
        // With single selection the pressed row replaces the selected one. Otherwise it is added,
        // so a press inside a group of selected rows does not break up the group at this point.
        t->setCurrentItem(it, 0, t->selectionMode() == QAbstractItemView::SingleSelection
                                     ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                     : QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
      break;
    }
    case WM_LBUTTONDBLCLK: {
      // The system's double click (the view's own is not used, so that each counts once).
      QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      QTreeWidgetItem* it = ItemAt(t, p);
      // A double click beside the rows is reported too, with item -1 and the point in client
      // coordinates.
      Notify(w, NM_DBLCLK, it ? t->indexOfTopLevelItem(it) : -1, 0, 0, p);
      break;
    }
    case WM_RBUTTONUP: {
      QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      QTreeWidgetItem* it = ItemAt(t, p);
      Notify(w, NM_RCLICK, it ? t->indexOfTopLevelItem(it) : -1, 0, 0, p);
      break;
    }
    case WM_WINDOWPOSCHANGED:
      // Owner-drawn rows are measured again.
      if (t->ownerDraw) {
        // Resetting the height makes MeasuredHeight ask again. Asking sends messages, so the list
        // is looked up once more before it is laid out.
        t->itemHeight = -1;
        MeasuredHeight(t);
        if ((t = ListOf(w->hwnd))) t->doItemsLayout();
      }
      break;
    case WM_SETREDRAW:
      w->redraw = wParam != 0;
      t->setUpdatesEnabled(w->redraw);
      // Nothing was painted while updates were off, so the rows changed meanwhile are painted now.
      if (w->redraw) t->viewport()->update();
      *pHandled = true;
      return 0;
    default: break;
  }
  return 0;
}

}  // namespace qvui

CListCtrl::~CListCtrl() { delete m_pToolTips; }

// A WM_DRAWITEM handed back by the parent goes to the list's own DrawItem, and TRUE tells the
// caller that it was dealt with.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM && lParam) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Inserts a column and returns its index, or -1 without a list. An index out of range appends; the
// unnamed last parameter is not used.
int CListCtrl::InsertColumn(int nCol, LPCSTR heading, int nFormat, int nWidth, int) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return -1;
  int n = t->columnCount();
  if (nCol < 0 || nCol > n) nCol = n;
  // The new column is added at the end and all labels are then written again in their new order:
  // inserting "X" at 1 into A, B, C gives A, X, B, C.
  QStringList labels;
  for (int i = 0; i < n; ++i) labels << t->headerItem()->text(i);
  labels.insert(nCol, QString::fromUtf8(heading ? heading : ""));
  t->setColumnCount(n + 1);
  t->setHeaderLabels(labels);
  Qt::Alignment a = nFormat & LVCFMT_RIGHT ? Qt::AlignRight : (nFormat & LVCFMT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
  t->headerItem()->setTextAlignment(nCol, a | Qt::AlignVCenter);
  // A negative width keeps Qt's default.
  if (nWidth >= 0) t->setColumnWidth(nCol, nWidth);
  return nCol;
}

// The column is hidden and not removed, so the other columns keep their indexes and cell texts. It
// still counts in columnCount, while GetColumn reports it as absent and the row widths leave it
// out.
BOOL CListCtrl::DeleteColumn(int nCol) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nCol < 0 || nCol >= t->columnCount()) return FALSE;
  t->setColumnHidden(nCol, true);
  return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nCol < 0 || nCol >= t->columnCount()) return FALSE;
  t->setColumnWidth(nCol, cx);
  return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const {
  QvListWidget* t = ListOf(m_hWnd);
  return t ? t->columnWidth(nCol) : 0;
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }

// Inserts a row and returns its index; an index out of range appends. The unnamed parameter is not
// used, and without LVIF_PARAM the row's value is 0.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int, LPARAM lParam) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return -1;
  int n = t->topLevelItemCount();
  if (nItem < 0 || nItem > n) nItem = n;
  auto* it = new QTreeWidgetItem;
  it->setText(0, QString::fromUtf8(lpszItem ? lpszItem : ""));
  it->setData(0, kDataRole, QVariant::fromValue<qulonglong>((nMask & LVIF_PARAM) ? (qulonglong)lParam : 0));
  // Starts as "nothing reported", so a state set right after the insertion counts as a change.
  it->setData(0, kStateRole, 0u);
  t->insertTopLevelItem(nItem, it);
  // Done after the insertion, because an item that is in no view cannot be selected.
  if ((nMask & LVIF_STATE) && nStateMask) SetItemState(nItem, nState, nStateMask);
  return nItem;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount() || nSubItem < 0) return FALSE;
  t->topLevelItem(nItem)->setText(nSubItem, QString::fromUtf8(lpszText ? lpszText : ""));
  return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount()) return CString();
  return CString(t->topLevelItem(nItem)->text(nSubItem).toUtf8().toStdString());
}

int CListCtrl::GetItemCount() const {
  QvListWidget* t = ListOf(m_hWnd);
  return t ? t->topLevelItemCount() : 0;
}

BOOL CListCtrl::DeleteItem(int nItem) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount()) return FALSE;
  // takeTopLevelItem hands the item over to the caller, who has to delete it.
  delete t->takeTopLevelItem(nItem);
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return FALSE;
  // Keeps clear() from running StatesChanged, so emptying the list sends no LVN_ITEMCHANGED.
  QSignalBlocker block(t);
  t->clear();
  return TRUE;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount()) return FALSE;
  t->topLevelItem(nItem)->setData(0, kDataRole, QVariant::fromValue<qulonglong>(dwData));
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount()) return 0;
  return (DWORD_PTR)t->topLevelItem(nItem)->data(0, kDataRole).toULongLong();
}

// nMask names the states to change and nState gives their new values: a state of 0 with the mask
// LVIS_SELECTED deselects the row. An item of -1 applies the change to all rows.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return FALSE;
  auto apply = [&](QTreeWidgetItem* it) {
    if (nMask & LVIS_SELECTED) it->setSelected(nState & LVIS_SELECTED);
    // The focus moves by making the row current; NoUpdate leaves the selection alone.
    if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED))
      t->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
  };
  if (nItem == -1) {
    for (int i = 0; i < t->topLevelItemCount(); ++i) apply(t->topLevelItem(i));
    return TRUE;
  }
  if (nItem < 0 || nItem >= t->topLevelItemCount()) return FALSE;
  apply(t->topLevelItem(nItem));
  return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount()) return 0;
  return StateOf(t, t->topLevelItem(nItem)) & nMask;
}

// Searches after nItem, so -1 starts at row 0. A row must satisfy all the flags given; with no
// flags the next row is returned, and -1 means none is left.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return -1;
  for (int i = nItem + 1; i < t->topLevelItemCount(); ++i) {
    UINT s = StateOf(t, t->topLevelItem(i));
    if ((nFlags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
    if ((nFlags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
    return i;
  }
  return -1;
}

UINT CListCtrl::GetSelectedCount() const {
  QvListWidget* t = ListOf(m_hWnd);
  return t ? (UINT)t->selectedItems().size() : 0;
}

int CListCtrl::GetSelectionMark() const {
  QvListWidget* t = ListOf(m_hWnd);
  return t && t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
}

// The position is the row index plus 1, so that row 0 differs from the null that ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  return i < 0 ? nullptr : reinterpret_cast<POSITION>((intptr_t)i + 1);
}

// Returns the row pos stands for and moves pos on. With rows 2 and 5 selected, pos starts at 3;
// the first call returns 2 and sets 6, the second returns 5 and sets null. It holds an index, not
// an item, so deleting rows during the walk shifts what it refers to. Call it with a non-null pos.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int i = (int)reinterpret_cast<intptr_t>(pos) - 1;
  int next = GetNextItem(i, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>((intptr_t)next + 1);
  return i;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount()) return FALSE;
  t->scrollToItem(t->topLevelItem(nItem));
  return TRUE;
}

int CListCtrl::GetTopIndex() const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return 0;
  // One pixel inside the viewport's corner; an empty list has no item there and gives 0.
  QTreeWidgetItem* it = t->itemAt(1, 1);
  return it ? t->indexOfTopLevelItem(it) : 0;
}

int CListCtrl::GetCountPerPage() const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return 0;
  // Row 0 stands for all rows; an empty list uses an estimate from the font. A viewport 100 high
  // with rows of 18 gives 5, as partly visible rows do not count.
  int rowH = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height() : t->fontMetrics().height() + 4;
  return rowH > 0 ? t->viewport()->height() / rowH : 0;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT) const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount() || !lpRect) return FALSE;
  // Qt answers in viewport coordinates; the shift makes them client coordinates, which include the
  // header.
  QRect r = t->visualItemRect(t->topLevelItem(nItem)).translated(t->viewport()->pos());
  int right = 0;
  for (int c = 0; c < t->columnCount(); ++c) right += t->isColumnHidden(c) ? 0 : t->columnWidth(c);
  *lpRect = CRect(r.left(), r.top(), std::max(r.right() + 1, right), r.bottom() + 1);
  return TRUE;
}

// Takes a client point, the same coordinates as GetItemRect, and returns -1 when no row is there.
// The flags tell just row or nowhere, not the part of the row.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return -1;
  QTreeWidgetItem* it = t->itemAt(QPoint(pt.x, pt.y) - t->viewport()->pos());
  if (pFlags) *pFlags = it ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
  return it ? t->indexOfTopLevelItem(it) : -1;
}

// Replaces the whole style and returns the old one; to add a bit, combine it with GetExtendedStyle
// first.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return 0;
  DWORD old = t->extendedStyle;
  t->extendedStyle = dwNewStyle;
  t->setAllColumnsShowFocus(true);
  return old;
}

DWORD CListCtrl::GetExtendedStyle() const {
  QvListWidget* t = ListOf(m_hWnd);
  return t ? t->extendedStyle : 0;
}

namespace {
// Changes one colour in a copy of the palette and sets the copy, so the other roles keep their
// colours.
BOOL SetRole(HWND h, QPalette::ColorRole role, COLORREF cr) {
  QvListWidget* t = ListOf(h);
  if (!t) return FALSE;
  QPalette p = t->palette();
  p.setColor(role, qvgdi::ToQColor(cr));
  t->setPalette(p);
  return TRUE;
}
}  // namespace

BOOL CListCtrl::SetBkColor(COLORREF cr) { return SetRole(m_hWnd, QPalette::Base, cr); }
BOOL CListCtrl::SetTextColor(COLORREF cr) { return SetRole(m_hWnd, QPalette::Text, cr); }
BOOL CListCtrl::SetTextBkColor(COLORREF cr) { return SetRole(m_hWnd, QPalette::AlternateBase, cr); }
COLORREF CListCtrl::GetBkColor() const {
  QvListWidget* t = ListOf(m_hWnd);
  return t ? qvgdi::ToColorRef(t->palette().color(QPalette::Base)) : 0;
}
COLORREF CListCtrl::GetTextColor() const {
  QvListWidget* t = ListOf(m_hWnd);
  return t ? qvgdi::ToColorRef(t->palette().color(QPalette::Text)) : 0;
}

// Returns the control for the list's header and makes its window on the first call, or again when
// the earlier window no longer exists. Null when there is no list or the window cannot be created.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return nullptr;
  if (!Lookup(t->headerHwnd)) {
    auto* header = new CHeaderCtrl;
    if (!header->CreateEx(0, "SysHeader32", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, t->width(), 20, m_hWnd, nullptr)) {
      delete header;
      return nullptr;
    }
    if (QvWindow* hw = header->GetQvWindow()) {
      // Marks this object as the default one, so that QvHeaderView leaves painting and mouse to Qt
      // until the program attaches its own.
      hw->standIn = header;
      // The CHeaderCtrl methods reach Qt's header through this pointer.
      hw->controlData = t->header();
      // The header window stands for the view's own header; its widget stays unused.
      if (hw->widget) hw->widget->hide();
    }
    t->headerHwnd = header->m_hWnd;
    // From here on the view can find the header window and route its events there.
    if (auto* view = dynamic_cast<QvHeaderView*>(t->header())) view->hwnd = header->m_hWnd;
    if (QvWindow* hw = header->GetQvWindow())
      if (hw->widget) hw->widget->setGeometry(t->header()->geometry());
  }
  // Looked up by handle on each call, because the program may have attached its own object to the
  // window since.
  return static_cast<CHeaderCtrl*>(CWnd::FromHandle(t->headerHwnd));
}

namespace {
// The pointer is kept in the window's record and not in the C++ object, so it still works for an
// object that the program attached later.
QHeaderView* HeaderOf(const CHeaderCtrl* h) {
  QvWindow* w = h->GetQvWindow();
  return w ? static_cast<QHeaderView*>(w->controlData) : nullptr;
}
}  // namespace

int CHeaderCtrl::GetItemCount() const {
  QHeaderView* h = HeaderOf(this);
  return h ? h->count() : 0;
}

BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const {
  QHeaderView* h = HeaderOf(this);
  if (!h || nIndex < 0 || nIndex >= h->count() || !lpRect) return FALSE;
  // The position takes horizontal scrolling into account and can be negative for a column scrolled
  // off to the left.
  int x = h->sectionViewportPosition(nIndex);
  *lpRect = CRect(x, 0, x + h->sectionSize(nIndex), h->height());
  return TRUE;
}

void CHeaderCtrl::EnableResize(BOOL bEnable) {
  // Fixed stops the user's dragging; widths set by the program still apply.
  if (QHeaderView* h = HeaderOf(this)) h->setSectionResizeMode(bEnable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// Fills in just the fields the mask names and leaves the others as they were. Text also needs a
// buffer and a positive size; without them it is skipped and the result is still TRUE.
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const {
  QHeaderView* h = HeaderOf(this);
  auto* t = h ? dynamic_cast<QTreeWidget*>(h->parentWidget()) : nullptr;
  if (!h || !t || !pHeaderItem || nPos < 0 || nPos >= h->count()) return FALSE;
  if (pHeaderItem->mask & HDI_WIDTH) pHeaderItem->cxy = h->sectionSize(nPos);
  if (pHeaderItem->mask & HDI_FORMAT) {
    Qt::Alignment a = Qt::Alignment(t->headerItem()->textAlignment(nPos));
    pHeaderItem->fmt = HDF_STRING | ((a & Qt::AlignRight) ? HDF_RIGHT : (a & Qt::AlignHCenter) ? HDF_CENTER : HDF_LEFT);
  }
  if ((pHeaderItem->mask & HDI_TEXT) && pHeaderItem->pszText && pHeaderItem->cchTextMax > 0)
    AfxCopyErrorMessage(CString(t->headerItem()->text(nPos).toUtf8().toStdString()), pHeaderItem->pszText,
                        (UINT)pHeaderItem->cchTextMax);
  return TRUE;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int, UINT nState, UINT nStateMask,
                        LPARAM lParam) {
  if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0) return FALSE;
  if ((nMask & LVIF_TEXT) && !SetItemText(nItem, nSubItem, lpszItem)) return FALSE;
  // The value belongs to the whole row, whichever subitem is named.
  if (nMask & LVIF_PARAM) SetItemData(nItem, (DWORD_PTR)lParam);
  if (nMask & LVIF_STATE) SetItemState(nItem, nState, nStateMask);
  return TRUE;
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const {
  QvListWidget* t = ListOf(m_hWnd);
  // A column hidden by DeleteColumn counts as missing.
  if (!t || nCol < 0 || nCol >= t->columnCount() || t->isColumnHidden(nCol)) return FALSE;
  // A null pColumn turns the call into a test of whether the column exists.
  if (!pColumn) return TRUE;
  if (pColumn->mask & LVCF_WIDTH) pColumn->cx = t->columnWidth(nCol);
  if (pColumn->mask & LVCF_FMT) {
    Qt::Alignment a = Qt::Alignment(t->headerItem()->textAlignment(nCol));
    pColumn->fmt = (a & Qt::AlignRight) ? LVCFMT_RIGHT : (a & Qt::AlignHCenter) ? LVCFMT_CENTER : LVCFMT_LEFT;
  }
  if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText && pColumn->cchTextMax > 0)
    AfxCopyErrorMessage(CString(t->headerItem()->text(nCol).toUtf8().toStdString()), pColumn->pszText,
                        (UINT)pColumn->cchTextMax);
  pColumn->iSubItem = nCol;
  return TRUE;
}

// Sorts the rows by the program's comparison, which gets the two rows' item values and dwData, not
// row indexes. Rows that compare equal keep their order.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || !pfnCompare) return FALSE;
  // Taking the rows out changes the current item and the selection; blocked signals keep that from
  // reaching the parent as notifications.
  QSignalBlocker block(t);
  QList<QTreeWidgetItem*> items;
  while (t->topLevelItemCount()) items.append(t->takeTopLevelItem(0));
  auto data = [](QTreeWidgetItem* it) { return (LPARAM)it->data(0, kDataRole).toULongLong(); };
  // The list is empty while the comparison runs, so pfnCompare must decide from the values alone
  // and cannot read rows from the control. Its answers must form a consistent order, as
  // std::stable_sort requires.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return pfnCompare(data(a), data(b), (LPARAM)dwData) < 0;
  });
  t->addTopLevelItems(items);
  return TRUE;
}

// Turning tips on needs an existing window; turning them on twice keeps the first control.
BOOL CListCtrl::EnableToolTips(BOOL bEnable) {
  if (!bEnable) {
    delete m_pToolTips;
    m_pToolTips = nullptr;
    // With the control gone no tool is registered, so the next one starts from none.
    m_nCurrentTool = -1;
    return TRUE;
  }
  if (m_pToolTips) return TRUE;
  if (!m_hWnd) return FALSE;
  m_pToolTips = new CToolTipCtrl;
  if (!m_pToolTips->Create(this)) {
    // Without this, the non-null pointer would make a later call report success.
    delete m_pToolTips;
    m_pToolTips = nullptr;
    return FALSE;
  }
  return TRUE;
}

CToolTipCtrl* CListCtrl::GetToolTips() const { return m_pToolTips; }

// Called on each mouse move over the list, in client coordinates. It keeps at most one tool
// registered, the one under the mouse, and passes the move on to the tip control.
void CListCtrl::TrackToolAt(CPoint point) {
  if (!m_pToolTips || !m_pToolTips->m_hWnd) return;
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  INT_PTR id = OnToolHitTest(point, &ti);
  HWND hTool = ti.hwnd ? ti.hwnd : m_hWnd;
  // Text and rectangle are fetched when the tool changes; moves within the same tool skip to the
  // relay below.
  if (id != m_nCurrentTool) {
    if (m_nCurrentTool >= 0) m_pToolTips->DelTool(this, (UINT_PTR)m_nCurrentTool);
    m_nCurrentTool = id;
    if (id >= 0) {
      CString text;
      if (ti.lpszText == LPSTR_TEXTCALLBACK) {
        // The list answers first, then its parent.
        NMTTDISPINFO info{};
        info.hdr.hwndFrom = m_pToolTips->m_hWnd;
        info.hdr.idFrom = ti.uId;
        info.hdr.code = TTN_NEEDTEXT;
        info.lParam = ti.lParam;
        ::SendMessage(hTool, WM_NOTIFY, ti.uId, reinterpret_cast<LPARAM>(&info));
        // The parent is asked only when the list left both the buffer and the pointer empty.
        if (!info.szText[0] && !info.lpszText && GetParent())
          ::SendMessage(GetParent()->m_hWnd, WM_NOTIFY, ti.uId, reinterpret_cast<LPARAM>(&info));
        // A handler may have destroyed the window or turned the tips off.
        if (!m_hWnd || !m_pToolTips) return;
        // A handler may fill the buffer to its last byte, so the end is set before it is read as a
        // string.
        info.szText[sizeof info.szText - 1] = 0;
        // A text pointer set by the handler wins over the buffer, unless it is still the callback
        // marker.
        text = info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK ? CString(info.lpszText) : CString(info.szText);
      } else if (ti.lpszText) {
        text = ti.lpszText;
      }
      m_pToolTips->AddTool(this, text, &ti.rect, (UINT_PTR)id);
    }
  }
  // The event came through Qt, so a message is made up for the tip control to follow the mouse.
  MSG m{};
  m.hwnd = m_hWnd;
  m.message = WM_MOUSEMOVE;
  m.lParam = MAKELPARAM(point.x, point.y);
  m_pToolTips->RelayEvent(&m);
}

// Copies into pBitmap what pBelow paints in the area under pWnd's client area. The bitmap must
// already exist; FALSE when it or a window object is missing.
BOOL PrintBackgroundUnder(CWnd* pWnd, CWnd* pBelow, CBitmap* pBitmap) {
  if (!pWnd || !pBelow || !pBitmap || !pBitmap->GetSafeHandle()) return FALSE;
  CRect rc;
  pWnd->GetClientRect(&rc);
  // The rectangle must be in pBelow's coordinates, as PrintWindowBackground reads it relative to
  // that window.
  pWnd->MapWindowPoints(pBelow, &rc);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap* pOld = mem.SelectObject(pBitmap);
  BOOL ok = PrintWindowBackground(pBelow->m_hWnd, &rc, mem.GetSafeHdc(), 0, 0);
  // Deselected before the DC goes, so that the caller can select the bitmap elsewhere.
  mem.SelectObject(pOld);
  return ok;
}

// Renders lpRect of the window into an image and copies that to hdcBlt with its top left corner at
// x, y. An empty rectangle gives FALSE.
BOOL PrintWindowBackground(HWND hWnd, LPCRECT lpRect, HDC hdcBlt, int x, int y) {
  QWidget* w = WidgetOf(hWnd);
  if (!w || !lpRect || !hdcBlt) return FALSE;
  QRect src(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
  if (src.isEmpty()) return FALSE;
  QImage img(src.size(), QImage::Format_RGB32);
  // A new QImage has undefined pixels; parts the window does not paint come out black.
  img.fill(Qt::black);
  // Only the window's own painting: its children (the transparent list itself among them) stay out.
  w->render(&img, QPoint(), QRegion(src), QWidget::DrawWindowBackground);
  HBITMAP hbm = qvgdi::CreateBitmapFrom(img);
  if (!hbm) return FALSE;
  HDC mem = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(mem, hbm);
  BOOL ok = ::BitBlt(hdcBlt, x, y, src.width(), src.height(), mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(hbm);
  return ok;
}
