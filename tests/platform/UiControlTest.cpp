// Standard controls on real windows: tool tips, combo boxes, edits, buttons that are disabled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

// Standard controls are created as children of real windows, driven by calls and by simulated
// mouse input, then checked twice: by what they return and by what their parent is told. Two
// parent windows record that second half, one for WM_COMMAND and one for WM_NOTIFY, and both still
// pass the message on to the base class. The fixture builds a fresh command-logging host for its
// tests, while the list test makes its own parent. UI state is reset before and after each test,
// because capture, focus and queued messages are shared by the whole process.
class CCommandLog : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> commands;  // id, code
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    return CWnd::OnCommand(wParam, lParam);
  }
};

// A list whose own double-click handler runs before the view's notifications.
class CStationLikeList : public CListCtrl {
 public:
  int doubleClicks = 0;

 protected:
  // The base call must stay: the list's default handling of the double click follows the count,
  // and the parent is expected to receive NM_DBLCLK as well.
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point) {
    ++doubleClicks;
    CListCtrl::OnLButtonDblClk(nFlags, point);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStationLikeList, CListCtrl)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

class CNotifyLog : public CWnd {
 public:
  std::vector<std::pair<UINT, int>> notes;  // code, item
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lParam);
    if (nm->hdr.code == LVN_ITEMCHANGED) {
      // A change of selection reports the row that loses it too. Only changes whose new state
      // contains LVIS_SELECTED are kept, so the last entry names the row that was selected.
      if (nm->uNewState & LVIS_SELECTED) notes.push_back({nm->hdr.code, nm->iItem});
    } else {
      notes.push_back({nm->hdr.code, nm->iItem});
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
  }
};

class UiControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the host's
    // handle without checking it.
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    host.ShowWindow(SW_SHOWNA);
  }
  void TearDown() override { qvtest::ResetUiState(); }
  CCommandLog host;
};

TEST_F(UiControlTest, ToolTipKeepsOneToolPerIdAndShowsItsLatestText) {
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&host));
  CRect area(0, 0, 100, 50);
  EXPECT_TRUE(tip.AddTool(&host, "first", &area, 1));
  // The pair of window and id names a tool. The second AddTool with id 1 succeeds but leaves the
  // count at 1.
  EXPECT_TRUE(tip.AddTool(&host, "again", &area, 1));
  tip.UpdateTipText("latest", &host, 1);
  EXPECT_EQ(tip.GetToolCount(), 1);
  CString text;
  tip.GetText(text, &host, 1);
  EXPECT_EQ(text, "latest");
  tip.SetDelayTime(TTDT_INITIAL, 10);
  tip.SetMaxTipWidth(400);

  // The tip never reads the real mouse here. It sees only relayed messages, and (20, 20) lies
  // inside the 100 x 50 tool area while (200, 150) lies outside it.
  MSG inside{host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), 0, {}};
  tip.RelayEvent(&inside);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return tip.GetShownText() == "latest"; }));
  MSG outside{host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(200, 150), 0, {}};
  tip.RelayEvent(&outside);
  EXPECT_EQ(tip.GetShownText(), "");
  // An inactive tip shows nothing.
  tip.Activate(FALSE);
  tip.RelayEvent(&inside);
  // A tip that stays away can only be proved after the loop has had a chance to show it, so
  // messages are pumped before the check.
  qvtest::Pump(40);
  EXPECT_EQ(tip.GetShownText(), "");
}

TEST_F(UiControlTest, ComboBoxAndEditAnswerTheirMessages) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(5, 5, 150, 25), &host, 300));
  EXPECT_EQ(combo.AddString("Music"), 0);
  // CBS_SORT decides the index. "Classic" sorts before "Music" and takes 0, which moves "Music" to
  // 1, and "News" then lands at 2.
  EXPECT_EQ(combo.AddString("Classic"), 0);
  EXPECT_EQ(combo.AddString("News"), 2);
  EXPECT_EQ(combo.GetCount(), 3);
  // Starting at -1 searches from the first entry, and the match ignores case.
  EXPECT_EQ(combo.FindStringExact(-1, "news"), 2);
  EXPECT_EQ(combo.SetCurSel(1), 1);
  CString s;
  combo.GetLBText(combo.GetCurSel(), s);
  EXPECT_EQ(s, "Music");
  combo.SetItemData(1, 42);
  EXPECT_EQ(combo.GetItemData(1), 42u);
  // Only indexes 0 to 2 exist, so 7 is refused with CB_ERR.
  EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
  EXPECT_TRUE(host.commands.empty());  // a selection from code notifies nobody

  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(5, 40, 150, 60), &host, 301));
  edit.SetWindowText("rtsp://127.0.0.1/x");
  CString t;
  edit.GetWindowText(t);
  EXPECT_EQ(t, "rtsp://127.0.0.1/x");
  EXPECT_EQ(edit.GetWindowTextLength(), 18);
  ASSERT_FALSE(host.commands.empty());
  // Unlike the combo box selection, setting an edit's text from code does notify the parent. The
  // low word of wParam carries the id 301 and the high word the code.
  EXPECT_EQ(host.commands.back(), std::make_pair(301u, (UINT)EN_CHANGE));
}

TEST_F(UiControlTest, DisabledButtonsDoNotClick) {
  CButton button;
  ASSERT_TRUE(button.Create("Play", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 37), &host, 16012));
  qvtest::MouseClick(&button, 5, 5);
  ASSERT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(host.commands[0], std::make_pair(16012u, (UINT)BN_CLICKED));
  button.EnableWindow(FALSE);
  EXPECT_FALSE(button.IsWindowEnabled());
  qvtest::MouseClick(&button, 5, 5);
  EXPECT_EQ(host.commands.size(), 1u);
  // A press inside and a release outside is no click.
  button.EnableWindow(TRUE);
  qvtest::MousePress(&button, 5, 5);
  qvtest::MouseMove(&button, 150, 150, true);
  // The button is 80 x 27 pixels, so (150, 150) is outside it. The release must still end the
  // capture taken by the press, or later mouse input would keep going to this button.
  qvtest::MouseRelease(&button, 150, 150);
  EXPECT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(UiListTest, ReportListKeepsRowsAndNotifiesItsParent) {
  qvtest::ResetUiState();
  CNotifyLog parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  CStationLikeList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 380, 280), &parent, 1025));
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 200), 0);
  EXPECT_EQ(list.InsertColumn(1, "Status", LVCFMT_LEFT, 100), 1);
  const char* names[] = {"Alpha TV", "Beta News", "Gamma Music"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.InsertItem(i, names[i]), i);
    list.SetItemText(i, 1, i == 1 ? "Live" : "Dead");
    list.SetItemData(i, 100 + i);
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(1, 1), "Live");
  EXPECT_EQ(list.GetItemData(2), 102u);
  ASSERT_NE(list.GetHeaderCtrl(), nullptr);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);

  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  POSITION pos = list.GetFirstSelectedItemPosition();
  // GetNextSelectedItem moves pos on while it returns the current row. With one row selected, pos
  // is null after the first call.
  EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
  EXPECT_EQ(pos, nullptr);
  ASSERT_FALSE(parent.notes.empty());
  EXPECT_EQ(parent.notes.back(), std::make_pair((UINT)LVN_ITEMCHANGED, 2));

  CRect row;
  ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
  EXPECT_EQ(list.HitTest(CPoint(row.left + 5, row.top + 2)), 0);
  // Row 2's selection notes are dropped, so that what follows comes from the clicks alone.
  parent.notes.clear();
  qvtest::MouseClick(&list, row.left + 5, row.top + 2);
  // The second click at the same point makes the pair a double click. LVS_SINGLESEL has meanwhile
  // moved the selection from row 2 to row 0.
  qvtest::MouseClick(&list, row.left + 5, row.top + 2);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(list.doubleClicks, 1);
  auto has = [&](UINT code) {
    // Notes are matched by code and by item 0 together, so a notification about another row does
    // not count.
    return std::count(parent.notes.begin(), parent.notes.end(), std::make_pair(code, 0)) > 0;
  };
  EXPECT_TRUE(has(NM_CLICK));
  EXPECT_TRUE(has(NM_DBLCLK));
  EXPECT_TRUE(has(LVN_ITEMCHANGED));
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
  qvtest::ResetUiState();
}

}  // namespace
