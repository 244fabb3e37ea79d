// Standard controls on real windows: tool tips, combo boxes, edits, buttons that are disabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

class CCommandLog : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> commands;  // id, code
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    return CWnd::OnCommand(wParam, lParam);
  }
};

class UiControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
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
  EXPECT_TRUE(tip.AddTool(&host, "again", &area, 1));
  tip.UpdateTipText("latest", &host, 1);
  EXPECT_EQ(tip.GetToolCount(), 1);
  CString text;
  tip.GetText(text, &host, 1);
  EXPECT_EQ(text, "latest");
  tip.SetDelayTime(TTDT_INITIAL, 10);
  tip.SetMaxTipWidth(400);

  MSG inside{host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), 0, {}};
  tip.RelayEvent(&inside);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return tip.GetShownText() == "latest"; }));
  MSG outside{host.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(200, 150), 0, {}};
  tip.RelayEvent(&outside);
  EXPECT_EQ(tip.GetShownText(), "");
  // An inactive tip shows nothing.
  tip.Activate(FALSE);
  tip.RelayEvent(&inside);
  qvtest::Pump(40);
  EXPECT_EQ(tip.GetShownText(), "");
}

TEST_F(UiControlTest, ComboBoxAndEditAnswerTheirMessages) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(5, 5, 150, 25), &host, 300));
  EXPECT_EQ(combo.AddString("Music"), 0);
  EXPECT_EQ(combo.AddString("Classic"), 0);
  EXPECT_EQ(combo.AddString("News"), 2);
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_EQ(combo.FindStringExact(-1, "news"), 2);
  EXPECT_EQ(combo.SetCurSel(1), 1);
  CString s;
  combo.GetLBText(combo.GetCurSel(), s);
  EXPECT_EQ(s, "Music");
  combo.SetItemData(1, 42);
  EXPECT_EQ(combo.GetItemData(1), 42u);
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
  qvtest::MouseRelease(&button, 150, 150);
  EXPECT_EQ(host.commands.size(), 1u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

}  // namespace
