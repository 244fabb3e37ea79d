// The report list: owner-drawn rows, item states and their notifications, hit tests, hidden
// columns, tool tips asked of the list, and tips that stay on one line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/ClientDC.h"
#include "ui/PaintDC.h"
#include "ui/Ui.h"

namespace {

// An owner-drawn report list is placed on a parent that paints one solid colour, and the tests
// compare the list's answers with what is really on screen. The list records each row it is asked
// to draw and fills part of it in a colour chosen by the row's state, so a grabbed pixel tells
// whether a row, a selected row or the parent shows there. The same list also supplies tool tip
// text on demand. The last test uses a tip of its own to check line breaking. The fixture fills
// five rows and pumps messages, so each test starts from a list that is laid out.
constexpr UINT kListId = 1131;
constexpr COLORREF kParentColour = RGB(0, 0, 160);
constexpr int kRowHeight = 17;
// Each owner-drawn row is filled in a colour of its own state.
constexpr COLORREF kPlainRow = RGB(0, 200, 0);
constexpr COLORREF kSelectedRow = RGB(200, 0, 0);

class COwnerList : public CListCtrl {
 public:
  struct Drawn {
    UINT item;
    UINT state;
    CRect rect;
  };
  std::vector<Drawn> drawn;
  int itemChanges = 0;
  int measured = 0;

  void DrawItem(LPDRAWITEMSTRUCT p) override {
    drawn.push_back({p->itemID, p->itemState, p->rcItem});
    CDC* pDC = CDC::FromHandle(p->hDC);
    CRect rc = p->rcItem;
    // Only the first 100 pixels are filled. The rest of the row is left alone so that a test can
    // see the parent's colour beside it.
    rc.right = rc.left + 100;
    pDC->FillSolidRect(&rc, (p->itemState & ODS_SELECTED) ? kSelectedRow : kPlainRow);
  }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    // The request for the row height comes back to the list through OnChildNotify. Returning TRUE
    // marks it as handled, and other messages must go on to the base class or the list would lose
    // its reflected handling.
    if (message == WM_MEASUREITEM) {
      ++measured;
      reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->itemHeight = kRowHeight;
      return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
  }
  // Every cell is a tool; its text is asked for.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override {
    int row = HitTest(point);
    if (row < 0) return -1;
    pTI->hwnd = m_hWnd;
    // The id is the row plus 1, so row 0 becomes tool 1. OnNeedText takes the 1 off again, and the
    // two must change together.
    pTI->uId = (UINT_PTR)row + 1;
    GetItemRect(row, &pTI->rect, LVIR_BOUNDS);
    // The text is not given here. This marker makes the tip send TTN_NEEDTEXT when it is about to
    // show.
    pTI->lpszText = LPSTR_TEXTCALLBACK;
    return row + 1;
  }

 protected:
  afx_msg void OnItemChanged(NMHDR*, LRESULT* pResult) {
    ++itemChanges;
    *pResult = 0;
  }
  afx_msg void OnNeedText(UINT, NMHDR* pNMHDR, LRESULT*) {
    auto* info = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
    // The size limit keeps the text within the fixed buffer of the notification. For the tool with
    // id 2 it writes "tip of row 1".
    std::snprintf(info->szText, sizeof info->szText, "tip of row %d", (int)pNMHDR->idFrom - 1);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerList, CListCtrl)
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
  ON_NOTIFY_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnNeedText)
END_MESSAGE_MAP()

// A parent that paints itself in one colour.
class CPaintedParent : public CWnd {
 protected:
  afx_msg void OnPaint() {
    // CPaintDC also validates the update region, so painting through it ends the WM_PAINT request.
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, kParentColour);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedParent, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class UiListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "lists", WS_POPUP, 40, 40, 420, 300, nullptr, nullptr));
    parent.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER,
                            CRect(10, 10, 410, 290), &parent, kListId));
    // Width 0 hides the first column, and column 1 therefore starts at the left edge.
    list.InsertColumn(0, "SN", LVCFMT_LEFT, 0);
    list.InsertColumn(1, "Station Name", LVCFMT_LEFT, 220);
    list.InsertColumn(2, "Status", LVCFMT_LEFT, 150);
    for (int i = 0; i < 5; ++i) {
      list.InsertItem(i, ("S" + std::to_string(i)).c_str());
      list.SetItemText(i, 1, ("Station " + std::to_string(i)).c_str());
    }
    qvtest::Pump(20);
  }
  void TearDown() override {
    list.DestroyWindow();
    parent.DestroyWindow();
    qvtest::ResetUiState();
  }
  CPaintedParent parent;
  COwnerList list;
};

TEST_F(UiListCtrlTest, OwnerDrawnRowsHaveTheMeasuredHeightAndShowTheParentElsewhere) {
  // Grabbing the parent makes the window paint, so the checks on measured and drawn come after it.
  qvtest::GrabbedWindow shot(&parent);
  ASSERT_FALSE(shot.IsNull());
  EXPECT_GE(list.measured, 1);
  CRect r0, r1;
  ASSERT_TRUE(list.GetItemRect(0, &r0, LVIR_BOUNDS));
  ASSERT_TRUE(list.GetItemRect(1, &r1, LVIR_BOUNDS));
  EXPECT_EQ(r0.Height(), kRowHeight);
  // Rows follow each other without a gap, so row n starts n * 17 pixels below row 0.
  EXPECT_EQ(r1.top, r0.bottom);
  EXPECT_GT(r0.top, 0) << "rows lie below the header";
  ASSERT_FALSE(list.drawn.empty());
  bool sawRow0 = false;
  for (const auto& d : list.drawn)
    if (d.item == 0) {
      sawRow0 = true;
      EXPECT_EQ(d.rect.top, r0.top);
      EXPECT_EQ(d.rect.Height(), kRowHeight);
    }
  EXPECT_TRUE(sawRow0);
  // The row's own paint, and the parent's colour beside it and below the rows.
  EXPECT_EQ(shot.At(10 + 50, 10 + r0.top + 5), kPlainRow);
  // The list sits at (10, 10) in its parent, which is the 10 added to both coordinates. x = 300 is
  // past the 100 painted pixels, while the x = 50 used above is within them.
  EXPECT_EQ(shot.At(10 + 300, 10 + r0.top + 5), kParentColour);
  EXPECT_EQ(shot.At(10 + 300, 10 + 250), kParentColour);
}

TEST_F(UiListCtrlTest, SelectionAndFocusStatesReachTheRowsAndTheReflectedNotification) {
  // Filling the list may already have raised notifications, so the test compares with this
  // starting count and not with zero.
  int before = list.itemChanges;
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
  // The third argument is the mask: only bits named there are changed. Both bits are set here, and
  // the call further down clears them with a state of 0 and the same mask.
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_GT(list.itemChanges, before);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(list.GetItemState(2, 0xFFFF), (UINT)(LVIS_SELECTED | LVIS_FOCUSED));
  // The search starts after the given row, so row 2 does not find itself and the answer is -1.
  EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
  // Drops the draws made before the selection, so that the loop below judges only the new paint.
  list.drawn.clear();
  list.Invalidate();
  qvtest::GrabbedWindow shot(&parent);
  bool selectedDrawn = false;
  for (const auto& d : list.drawn)
    if (d.item == 2) selectedDrawn = (d.state & ODS_SELECTED) && (d.state & ODS_FOCUS);
  EXPECT_TRUE(selectedDrawn);
  CRect r2;
  list.GetItemRect(2, &r2, LVIR_BOUNDS);
  EXPECT_EQ(shot.At(10 + 50, 10 + r2.top + 5), kSelectedRow);
  list.SetItemState(2, 0, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
}

TEST_F(UiListCtrlTest, HitTestsFindTheRowUnderAPoint) {
  CRect r3;
  ASSERT_TRUE(list.GetItemRect(3, &r3, LVIR_BOUNDS));
  struct Case {
    CPoint pt;
    int row;
  } cases[] = {
      {CPoint(20, r3.top + 2), 3},
      {CPoint(20, r3.top - 1), 2},
      {CPoint(20, 5), -1},                 // the header
      {CPoint(20, r3.bottom + 100), -1},   // below the last row
  };
  // The cases sit on the edges: one pixel above row 3 belongs to row 2, while the header and the
  // space below the last row answer -1.
  for (const Case& c : cases) EXPECT_EQ(list.HitTest(c.pt), c.row) << c.pt.y;
  // A press selects the row under it before the press handler's default has returned.
  qvtest::MousePress(&list, 30, r3.top + 3);
  qvtest::MouseRelease(&list, 30, r3.top + 3);
  qvtest::Pump();
  // Row 3 is selected by the mouse alone, since this test never sets a state by code.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);
}

TEST_F(UiListCtrlTest, AColumnOfWidthZeroStaysInvisible) {
  EXPECT_EQ(list.GetColumnWidth(0), 0);
  // Setting zero again must not bring the column back at some smallest width.
  list.SetColumnWidth(0, 0);
  EXPECT_EQ(list.GetColumnWidth(0), 0);
  LVCOLUMN col{};
  col.mask = LVCF_WIDTH;
  ASSERT_TRUE(list.GetColumn(0, &col));
  EXPECT_EQ(col.cx, 0);
  // Columns are numbered 0 to 2, so 3 is the first index that has to fail.
  EXPECT_FALSE(list.GetColumn(3, &col)) << "past the last column";
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetItemCount(), 3);
  CRect h0, h1;
  ASSERT_TRUE(header->GetItemRect(0, &h0));
  ASSERT_TRUE(header->GetItemRect(1, &h1));
  EXPECT_EQ(h0.Width(), 0);
  // The hidden column takes no room in the header, so the next one begins at 0.
  EXPECT_EQ(h1.left, 0);
  char text[32] = {};
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_WIDTH;
  item.pszText = text;
  // The caller owns the buffer, and cchTextMax tells the header how much it may write there.
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(header->GetItem(2, &item));
  EXPECT_STREQ(text, "Status");
  EXPECT_EQ(item.cxy, 150);
}

TEST_F(UiListCtrlTest, ATipAsksTheListForTheTextOfTheToolUnderTheMouse) {
  ASSERT_TRUE(list.EnableToolTips(TRUE));
  ASSERT_NE(list.GetToolTips(), nullptr);
  // A short delay keeps the wait for the tip brief.
  list.GetToolTips()->SetDelayTime(TTDT_INITIAL, 10);
  CRect r1;
  list.GetItemRect(1, &r1, LVIR_BOUNDS);
  qvtest::MouseMove(&list, 40, r1.top + 4);
  // The text passes through the whole chain: the mouse move finds row 1, OnToolHitTest names tool
  // 2, and OnNeedText turns that back into row 1.
  EXPECT_TRUE(qvtest::PumpUntil([&] { return list.GetToolTips()->GetShownText() == "tip of row 1"; }));
  // Off every row: no tool, no tip.
  qvtest::MouseMove(&list, 40, 270);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return list.GetToolTips()->GetShownText().IsEmpty(); }));
}

// The tip label Qt shows, or nullptr.
QLabel* ShownTipLabel() {
  // Qt's tip window class is private, so it is found by its class name among the top-level
  // widgets. Hidden ones are skipped because Qt may keep a label around after use.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) return qobject_cast<QLabel*>(w);
  return nullptr;
}

TEST_F(UiListCtrlTest, AShortTipStaysOnOneLineAndOnlyALongOneBreaksAtTheMaximumWidth) {
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&parent));
  tip.SetMaxTipWidth(400);
  tip.SetDelayTime(TTDT_INITIAL, 10);
  CRect area(0, 0, 400, 280);
  const std::string shortText = "Is your computer slow? Click here now to boost your PC!";
  // Three copies of the sentence are too wide for the 400 pixel limit, while a single copy has to
  // fit.
  const std::string longText = shortText + " " + shortText + " " + shortText;
  struct Case {
    std::string text;
    bool oneLine;
  } cases[] = {{shortText, true}, {longText, false}};
  UINT_PTR id = 1;
  for (const Case& c : cases) {
    tip.AddTool(&parent, c.text.c_str(), &area, id);
    // The id is added to x, so the second case moves to a new point, 22 after 21, and is not a
    // repeat of the first message.
    MSG move{parent.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20 + (int)id, 20), 0, {}};
    tip.RelayEvent(&move);
    // The control's own text is not enough here. The label must be visible as well, since its font
    // and size are measured next.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return tip.GetShownText() == c.text.c_str() && ShownTipLabel(); }));
    QLabel* label = ShownTipLabel();
    QFontMetrics fm(label->font());
    int lines = label->text().count('\n') + 1;
    EXPECT_EQ(lines == 1, c.oneLine) << label->text().toStdString();
    // The height may hold the counted lines plus a margin of two font heights. A label that
    // wrapped the text further by itself would be taller.
    EXPECT_LE(label->height(), lines * fm.lineSpacing() + 2 * fm.height());
    EXPECT_GT(label->width(), 200) << "no narrow column of words";
    for (const QString& line : label->text().split('\n')) EXPECT_LE(fm.horizontalAdvance(line), 400);
    tip.Pop();
    // The tool is removed before the next round. Both tools cover the same area, so the old one
    // could otherwise answer for the new one.
    tip.DelTool(&parent, id);
    ++id;
  }
}

}  // namespace
