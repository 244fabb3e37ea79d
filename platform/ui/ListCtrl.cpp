#include "ui/ListCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include "gdi/GdiInternal.h"
#include "ui/WindowImpl.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

namespace {

using namespace qvui;

constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;

// The report view; mouse input of its viewport reaches the window in client coordinates (the
// header included), as the control's own messages do.
class QvListWidget : public QTreeWidget {
 public:
  explicit QvListWidget(QWidget* parent) : QTreeWidget(parent) {}
  DWORD extendedStyle = 0;
  HWND headerHwnd = nullptr;

 protected:
  bool event(QEvent* e) override {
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
        QPointF p = me->position() + QPointF(viewport()->pos());
        QMouseEvent moved(me->type(), p, me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                          me->modifiers());
        if (BridgeEvent(this, &moved)) return true;
        break;
      }
      default: break;
    }
    return QTreeWidget::viewportEvent(e);
  }
};

QvListWidget* ListOf(HWND h) { return dynamic_cast<QvListWidget*>(WidgetOf(h)); }

UINT StateOf(QTreeWidget* t, QTreeWidgetItem* it) {
  UINT s = 0;
  if (it->isSelected()) s |= LVIS_SELECTED;
  if (t->currentItem() == it) s |= LVIS_FOCUSED;
  return s;
}

void Notify(QvWindow* w, UINT code, int item, UINT oldState, UINT newState, QPoint pt = QPoint()) {
  if (!w || !w->parent) return;
  NMITEMACTIVATE nm{};
  nm.hdr.hwndFrom = w->hwnd;
  nm.hdr.idFrom = w->id;
  nm.hdr.code = code;
  nm.iItem = item;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = code == LVN_ITEMCHANGED ? LVIF_STATE : 0;
  nm.ptAction = POINT{pt.x(), pt.y()};
  if (QvListWidget* t = ListOf(w->hwnd))
    if (item >= 0 && item < t->topLevelItemCount()) nm.lParam = (LPARAM)t->topLevelItem(item)->data(0, kDataRole).toULongLong();
  ::SendMessage(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&nm));
}

void StatesChanged(HWND h) {
  QvListWidget* t = ListOf(h);
  if (!t) return;
  for (int i = 0; i < t->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = t->topLevelItem(i);
    UINT old = it->data(0, kStateRole).toUInt();
    UINT now = StateOf(t, it);
    if (old != now) {
      it->setData(0, kStateRole, now);
      Notify(Lookup(h), LVN_ITEMCHANGED, i, old, now);
      t = ListOf(h);
      if (!t) return;
    }
  }
}

}  // namespace

namespace qvui {

QWidget* CreateListViewWidget(QvWindow* w, QWidget* parent) {
  auto* t = new QvListWidget(parent);
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  t->setAllColumnsShowFocus(true);
  t->setSelectionMode((w->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
  t->setColumnCount(0);
  t->header()->setVisible(!(w->style & LVS_NOCOLUMNHEADER));
  t->header()->setSectionsClickable(!(w->style & LVS_NOSORTHEADER));
  t->header()->setStretchLastSection(false);
  HWND h = w->hwnd;
  QObject::connect(t, &QTreeWidget::itemSelectionChanged, [h] { StatesChanged(h); });
  QObject::connect(t, &QTreeWidget::currentItemChanged, [h](QTreeWidgetItem*, QTreeWidgetItem*) { StatesChanged(h); });
  QObject::connect(t, &QAbstractItemView::clicked, [h](const QModelIndex& i) { Notify(Lookup(h), NM_CLICK, i.row(), 0, 0); });
  QObject::connect(t->header(), &QHeaderView::sectionClicked, [h](int section) {
    QvWindow* rec = Lookup(h);
    if (!rec) return;
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{h, rec->id, LVN_COLUMNCLICK};
    nm.iItem = -1;
    nm.iSubItem = section;
    ::SendMessage(rec->parent, WM_NOTIFY, rec->id, reinterpret_cast<LPARAM>(&nm));
  });
  return t;
}

LRESULT ListViewDefault(QvWindow* w, UINT message, WPARAM wParam, LPARAM lParam, bool* pHandled) {
  *pHandled = false;
  if (message == WM_LBUTTONDBLCLK) {
    // The system's double click (the view's own is not used, so that each counts once).
    QvListWidget* t = ListOf(w->hwnd);
    if (!t) return 0;
    QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    QTreeWidgetItem* it = t->itemAt(p - t->viewport()->pos());
    Notify(w, NM_DBLCLK, it ? t->indexOfTopLevelItem(it) : -1, 0, 0, p);
  }
  if (message == WM_RBUTTONUP) {
    QvListWidget* t = ListOf(w->hwnd);
    if (!t) return 0;
    QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    QTreeWidgetItem* it = t->itemAt(p - t->viewport()->pos());
    Notify(w, NM_RCLICK, it ? t->indexOfTopLevelItem(it) : -1, 0, 0, p);
  }
  return 0;
}

}  // namespace qvui

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCSTR heading, int nFormat, int nWidth, int) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return -1;
  int n = t->columnCount();
  if (nCol < 0 || nCol > n) nCol = n;
  QStringList labels;
  for (int i = 0; i < n; ++i) labels << t->headerItem()->text(i);
  labels.insert(nCol, QString::fromUtf8(heading ? heading : ""));
  t->setColumnCount(n + 1);
  t->setHeaderLabels(labels);
  Qt::Alignment a = nFormat & LVCFMT_RIGHT ? Qt::AlignRight : (nFormat & LVCFMT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
  t->headerItem()->setTextAlignment(nCol, a | Qt::AlignVCenter);
  if (nWidth >= 0) t->setColumnWidth(nCol, nWidth);
  return nCol;
}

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

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int, LPARAM lParam) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return -1;
  int n = t->topLevelItemCount();
  if (nItem < 0 || nItem > n) nItem = n;
  auto* it = new QTreeWidgetItem;
  it->setText(0, QString::fromUtf8(lpszItem ? lpszItem : ""));
  it->setData(0, kDataRole, QVariant::fromValue<qulonglong>((nMask & LVIF_PARAM) ? (qulonglong)lParam : 0));
  it->setData(0, kStateRole, 0u);
  t->insertTopLevelItem(nItem, it);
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
  delete t->takeTopLevelItem(nItem);
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return FALSE;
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

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return FALSE;
  auto apply = [&](QTreeWidgetItem* it) {
    if (nMask & LVIS_SELECTED) it->setSelected(nState & LVIS_SELECTED);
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

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  return i < 0 ? nullptr : reinterpret_cast<POSITION>((intptr_t)i + 1);
}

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
  QTreeWidgetItem* it = t->itemAt(1, 1);
  return it ? t->indexOfTopLevelItem(it) : 0;
}

int CListCtrl::GetCountPerPage() const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return 0;
  int rowH = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height() : t->fontMetrics().height() + 4;
  return rowH > 0 ? t->viewport()->height() / rowH : 0;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT) const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t || nItem < 0 || nItem >= t->topLevelItemCount() || !lpRect) return FALSE;
  QRect r = t->visualItemRect(t->topLevelItem(nItem)).translated(t->viewport()->pos());
  int right = 0;
  for (int c = 0; c < t->columnCount(); ++c) right += t->isColumnHidden(c) ? 0 : t->columnWidth(c);
  *lpRect = CRect(r.left(), r.top(), std::max(r.right() + 1, right), r.bottom() + 1);
  return TRUE;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  QvListWidget* t = ListOf(m_hWnd);
  if (!t) return -1;
  QTreeWidgetItem* it = t->itemAt(QPoint(pt.x, pt.y) - t->viewport()->pos());
  if (pFlags) *pFlags = it ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
  return it ? t->indexOfTopLevelItem(it) : -1;
}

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
      hw->standIn = header;
      hw->controlData = t->header();
      // The header window stands for the view's own header; its widget stays unused.
      if (hw->widget) hw->widget->hide();
    }
    t->headerHwnd = header->m_hWnd;
  }
  return static_cast<CHeaderCtrl*>(CWnd::FromHandle(t->headerHwnd));
}

namespace {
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
  int x = h->sectionViewportPosition(nIndex);
  *lpRect = CRect(x, 0, x + h->sectionSize(nIndex), h->height());
  return TRUE;
}

void CHeaderCtrl::EnableResize(BOOL bEnable) {
  if (QHeaderView* h = HeaderOf(this)) h->setSectionResizeMode(bEnable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const {
  QHeaderView* h = HeaderOf(this);
  if (!h || !pHeaderItem || nPos < 0 || nPos >= h->count()) return FALSE;
  return TRUE;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int, UINT nState, UINT nStateMask,
                        LPARAM lParam) {
  if (nItem < 0 || nItem >= GetItemCount()) return FALSE;
  if ((nMask & LVIF_TEXT) && !SetItemText(nItem, nSubItem, lpszItem)) return FALSE;
  if (nMask & LVIF_PARAM) SetItemData(nItem, (DWORD_PTR)lParam);
  if (nMask & LVIF_STATE) SetItemState(nItem, nState, nStateMask);
  return TRUE;
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const { return FALSE; }
BOOL CListCtrl::SortItems(PFNLVCOMPARE, DWORD_PTR) { return FALSE; }
BOOL CListCtrl::EnableToolTips(BOOL) { return FALSE; }
CToolTipCtrl* CListCtrl::GetToolTips() const { return nullptr; }
