// The select-all edit in a dialog beside a plain edit: its first click selects the whole text,
// a click once it has the focus places the caret.
#include <gtest/gtest.h>

#include "shell/SelectAllEdit.h"
#include "skin/SkinTestSupport.h"
#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

constexpr UINT kPageBox = 1001;
constexpr UINT kOther = 1002;

class SelectAllEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(dialog.CreateIndirect(&tmpl.tmpl, nullptr));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 10, 110, 30), &dialog,
                             kOther));
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 40, 110, 60), &dialog,
                           kPageBox));
    dialog.ShowWindow(SW_SHOW);
    qvtest::Pump();
  }
  void TearDown() override { dialog.DestroyWindow(); }

  // A press and release at x of the box as the mouse delivers them.
  void ClickBox(int x) {
    qvtest::MouseClick(&dialog, 10 + x, 50);
    qvtest::Pump();
  }
  std::pair<int, int> Selection() {
    int start = -1, end = -1;
    box.GetSel(start, end);
    return {start, end};
  }

  qvtest::DialogTemplate tmpl{100, 60};
  CDialog dialog;
  CEdit other;
  CSelectAllEdit box;
};

TEST_F(SelectAllEditTest, TheFirstClickSelectsEverythingTheNextPlacesTheCaret) {
  struct Case {
    const char* text;
  } cases[] = {{"12"}, {"Page 3 of 250"}, {""},
               // Longer than the box is wide.
               {"a page number far longer than the box can show at once, 123456789"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    box.SetWindowText(c.text);
    const int length = box.GetWindowTextLength();
    other.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &other);

    ClickBox(3);
    EXPECT_EQ(::GetFocus(), box.GetSafeHwnd()) << "the click takes the focus";
    EXPECT_EQ(Selection(), std::make_pair(0, length)) << "the whole text";

    ClickBox(3);
    EXPECT_EQ(::GetFocus(), box.GetSafeHwnd());
    const auto [start, end] = Selection();
    EXPECT_EQ(start, end) << "nothing selected";
    if (length > 2) { EXPECT_LT(start, length) << "the caret where clicked, near the start"; }
  }
}

// The plain edit beside it, for contrast: a click focuses it and places the caret at once.
TEST_F(SelectAllEditTest, APlainEditTakesTheFocusAndTheCaretOnItsFirstClick) {
  other.SetWindowText("Page 3 of 250");
  box.SetFocus();
  qvtest::MouseClick(&dialog, 13, 20);
  qvtest::Pump();
  EXPECT_EQ(::GetFocus(), other.GetSafeHwnd());
  int start = -1, end = -1;
  other.GetSel(start, end);
  EXPECT_EQ(start, end) << "nothing selected";
}

}  // namespace
