// Skin buttons: shape, hover and clicks on the visible pixels only, and the check button's states.
#include <gtest/gtest.h>

#include <map>

#include "skin/SkinBitmap.h"
#include "skin/SkinButton.h"
#include "skin/SkinCheckButton.h"
#include "skin/SkinTestSupport.h"
#include "testing/ModalAnswers.h"
#include "ui/Cursor.h"
#include "ui/Ui.h"

namespace {

using qvtest::RegisteredBitmap;

constexpr UINT IDB_BTN_NORMAL = 60201;
constexpr UINT IDB_BTN_HOVER = 60202;
constexpr UINT IDB_BTN_PRESSED = 60203;
constexpr UINT IDB_BTN_DISABLED = 60204;
constexpr UINT IDB_BTN_CHECKED = 60205;
constexpr UINT IDB_BTN_FOURTH = 60206;
constexpr UINT IDC_SKIN_BUTTON = 16012;
constexpr UINT IDC_CHECK_BUTTON = 16013;
constexpr COLORREF kNormal = RGB(30, 90, 200);
constexpr COLORREF kHover = RGB(60, 140, 255);
constexpr COLORREF kPressed = RGB(20, 50, 120);
constexpr COLORREF kDisabled = RGB(90, 90, 90);
constexpr COLORREF kChecked = RGB(240, 170, 20);
constexpr COLORREF kFourth = RGB(1, 2, 3);

// 40 x 20 with the 6 x 6 corners cut away.
bool RoundedCorners(int x, int y) { return (x < 6 || x >= 34) && (y < 6 || y >= 14); }

// A window that counts the clicks its children report.
class CClickCounter : public CWnd {
 public:
  std::map<UINT, int> clicks;
  BOOL Make() { return CreateEx(0, nullptr, "buttons", WS_POPUP | WS_VISIBLE, 200, 150, 160, 100, nullptr, nullptr); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == BN_CLICKED) ++clicks[LOWORD(wParam)];
    return CWnd::OnCommand(wParam, lParam);
  }
};

class SkinButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(parent.Make());
  }
  void TearDown() override { parent.DestroyWindow(); }
  void Place(CWnd& b) {
    b.SetWindowPos(nullptr, 50, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    b.ShowWindow(SW_SHOW);
    qvtest::Pump();
  }
  // The tab "Player" from the six pictures, placed.
  bool MakeTab(CSkinCheckButton& tab) {
    if (!tab.CreateCheckButton("Player", WS_CHILD | WS_VISIBLE | WS_TABSTOP, IDB_BTN_NORMAL, IDB_BTN_HOVER,
                               IDB_BTN_CHECKED, IDB_BTN_FOURTH, IDB_BTN_DISABLED, SKIN_TRANSPARENT_COLOR, &parent,
                               IDC_CHECK_BUTTON))
      return false;
    Place(tab);
    return true;
  }
  // Button coordinates in the parent's client area.
  void MoveOver(CWnd& b, int x, int y) { qvtest::MouseMove(&parent, 50 + x, 30 + y); }

  RegisteredBitmap normal{IDB_BTN_NORMAL, 40, 20, kNormal, RoundedCorners};
  RegisteredBitmap hover{IDB_BTN_HOVER, 40, 20, kHover, RoundedCorners};
  RegisteredBitmap pressed{IDB_BTN_PRESSED, 40, 20, kPressed, RoundedCorners};
  RegisteredBitmap disabled{IDB_BTN_DISABLED, 40, 20, kDisabled, RoundedCorners};
  RegisteredBitmap checked{IDB_BTN_CHECKED, 40, 20, kChecked, RoundedCorners};
  RegisteredBitmap fourth{IDB_BTN_FOURTH, 40, 20, kFourth, RoundedCorners};
  CClickCounter parent;
};

TEST_F(SkinButtonTest, HoverAndClicksFollowOnlyTheVisiblePixels) {
  CSkinButton button;
  ASSERT_TRUE(button.CreateFromResources("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, IDB_BTN_NORMAL, IDB_BTN_HOVER,
                                         IDB_BTN_PRESSED, IDB_BTN_DISABLED, SKIN_TRANSPARENT_COLOR, &parent,
                                         IDC_SKIN_BUTTON, SKIN_COLOR_TOLERANCE));
  CRect rc;
  button.GetClientRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(40, 20));
  EXPECT_TRUE(button.GetStyle() & BS_OWNERDRAW);
  Place(button);
  EXPECT_EQ(qvtest::GrabPixel(&button, 20, 10), kNormal);

  // Moves come through the parent as a real mouse's would: a cut corner belongs to the parent.
  struct Step {
    const char* what;
    int x, y;
    BOOL hover;
    COLORREF picture;
  } steps[] = {
      {"cut corner", 2, 2, FALSE, kNormal},
      {"visible pixel", 20, 10, TRUE, kHover},
      {"edge of a corner, still visible", 6, 1, TRUE, kHover},
      {"back into the cut corner", 1, 1, FALSE, kNormal},
      {"bottom right visible", 33, 19, TRUE, kHover},
      {"outside the rectangle", 60, 10, FALSE, kNormal},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    MoveOver(button, s.x, s.y);
    qvtest::Pump();
    EXPECT_EQ(button.IsHover(), s.hover);
    EXPECT_EQ(CWnd::GetCapture() == &button, (bool)s.hover);
    EXPECT_EQ(qvtest::GrabPixel(&button, 20, 10), s.picture);
    if (s.hover) { EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND)); }
  }

  struct Click {
    const char* what;
    int x, y;
    bool twice;
    int clicks;
  } clicks[] = {
      {"visible pixel", 20, 10, false, 1},
      {"cut corner", 1, 18, false, 0},
      {"double click is two clicks", 20, 10, true, 2},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.what);
    parent.clicks.clear();
    MoveOver(button, c.x, c.y);
    if (c.twice)
      qvtest::MouseDoubleClick(&parent, 50 + c.x, 30 + c.y);
    else
      qvtest::MouseClick(&parent, 50 + c.x, 30 + c.y);
    qvtest::Pump();
    EXPECT_EQ(parent.clicks[IDC_SKIN_BUTTON], c.clicks);
  }

  // While pressed the pressed picture shows.
  MoveOver(button, 20, 10);
  qvtest::MousePress(&parent, 70, 40);
  EXPECT_EQ(qvtest::GrabPixel(&button, 20, 10), kPressed);
  qvtest::MouseRelease(&parent, 70, 40);

  // Disabled wins over hover, and a disabled button takes no clicks.
  button.EnableButton(FALSE);
  qvtest::Pump();
  parent.clicks.clear();
  MoveOver(button, 20, 10);
  qvtest::MouseClick(&parent, 70, 40);
  qvtest::Pump();
  EXPECT_EQ(qvtest::GrabPixel(&button, 20, 10), kDisabled);
  EXPECT_EQ(parent.clicks[IDC_SKIN_BUTTON], 0);
  button.DestroyWindow();
}

TEST_F(SkinButtonTest, MissingNormalPictureGivesASixteenPixelSquareAndToolTipKeepsOneTool) {
  CSkinButton button;
  ASSERT_TRUE(button.CreateFromResources("", WS_CHILD | WS_VISIBLE, 59998, IDB_BTN_HOVER, IDB_BTN_PRESSED,
                                         IDB_BTN_DISABLED, SKIN_TRANSPARENT_COLOR, &parent, IDC_SKIN_BUTTON,
                                         SKIN_COLOR_TOLERANCE));
  CRect rc;
  button.GetClientRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(16, 16));
  EXPECT_TRUE(button.HitTestRegion(15, 15));
  EXPECT_FALSE(button.HitTestRegion(16, 3));

  CString first("Play"), second("Stop");
  button.SetToolTipText(nullptr, TRUE);
  EXPECT_EQ(button.GetToolTip().GetToolCount(), 0);
  button.SetToolTipText(&first, TRUE);
  button.SetToolTipText(&second, FALSE);
  EXPECT_EQ(button.GetToolTip().GetToolCount(), 1);
  CString text;
  button.GetToolTip().GetText(text, &button, 1);
  EXPECT_EQ(text, "Stop");
  EXPECT_FALSE(button.GetToolTip().IsActive());
  button.DestroyWindow();
}

TEST_F(SkinButtonTest, CheckButtonStates) {
  CSkinCheckButton tab;
  ASSERT_TRUE(MakeTab(tab));
  CString caption;
  tab.GetWindowText(caption);
  EXPECT_EQ(caption, "Player");

  struct Step {
    const char* what;
    enum { Check, Uncheck, Hover, PressRelease, Leave, Simulate, Clear, Disable } action;
    int x, y;      // press point, or the point of the hover or simulated click
    int rx, ry;    // release point
    BOOL checked;  // state afterwards
    BOOL hand;
    COLORREF picture;
    int clicks;
  } steps[] = {
      // Presses lie apart, so that none of them is taken for the second press of a double click.
      {"unchecked", Step::Leave, 0, 0, 0, 0, FALSE, TRUE, kNormal, 0},
      {"unchecked under the mouse shows hover", Step::Hover, 20, 10, 0, 0, FALSE, TRUE, kHover, 0},
      {"owner checks it: arrow cursor", Step::Check, 0, 0, 0, 0, TRUE, FALSE, kChecked, 0},
      {"checked keeps its picture under the mouse", Step::Hover, 21, 11, 0, 0, TRUE, FALSE, kChecked, 0},
      {"click inside: stays checked, one click", Step::PressRelease, 20, 10, 22, 12, TRUE, FALSE, kChecked, 1},
      // Still inside the rectangle, so the button itself reports the click.
      {"release outside the visible pixels unchecks", Step::PressRelease, 26, 14, 2, 2, FALSE, TRUE, kNormal, 1},
      {"a click of an unchecked tab does not check it", Step::PressRelease, 14, 6, 14, 6, FALSE, TRUE, kHover, 1},
      {"simulated click from code sends no click", Step::Simulate, 33, 10, 0, 0, FALSE, TRUE, kNormal, 0},
      {"clearing the press drops hover and capture", Step::Clear, 0, 0, 0, 0, FALSE, TRUE, kNormal, 0},
      {"disabled picture wins over checked", Step::Disable, 0, 0, 0, 0, TRUE, FALSE, kDisabled, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    parent.clicks.clear();
    switch (s.action) {
      case Step::Check: tab.SetCheck(TRUE); break;
      case Step::Uncheck: tab.SetCheck(FALSE); break;
      case Step::Hover: MoveOver(tab, s.x, s.y); break;
      case Step::Leave: MoveOver(tab, 100, 60); break;
      case Step::PressRelease:
        MoveOver(tab, s.x, s.y);
        // The release comes straight after the press: the capture the press took brings it to
        // the button wherever it happens (a move out of the visible pixels would drop it first).
        qvtest::MousePress(&parent, 50 + s.x, 30 + s.y);
        qvtest::MouseRelease(&parent, 50 + s.rx, 30 + s.ry);
        break;
      case Step::Simulate: tab.SimulateClick(MK_LBUTTON, s.x, s.y); break;
      case Step::Clear: tab.ClearPressState(); break;
      case Step::Disable:
        tab.SetCheck(TRUE);
        tab.EnableButton(FALSE);
        break;
    }
    qvtest::Pump();
    EXPECT_EQ(tab.GetCheck(), s.checked);
    EXPECT_EQ(tab.IsHandCursor(), s.hand);
    EXPECT_EQ(qvtest::GrabPixel(&tab, 20, 10), s.picture);
    EXPECT_EQ(parent.clicks[IDC_CHECK_BUTTON], s.clicks);
    if (s.action == Step::Clear) {
      EXPECT_FALSE(tab.IsPressed());
      EXPECT_FALSE(tab.IsReleasedInside());
      EXPECT_NE(CWnd::GetCapture(), &tab);
    }
  }
  tab.DestroyWindow();
}

// Counts its paints.
class CCountingCheckButton : public CSkinCheckButton {
 public:
  int draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
    ++draws;
    CSkinCheckButton::DrawItem(lpDIS);
  }
};

// A repaint at once paints everything the window has pending besides the button, so a button
// repaints only when its picture changes: a hover gained or lost at once, a check state with the
// next paint; what leaves the picture as it is paints nothing.
TEST_F(SkinButtonTest, AButtonRepaintsOnlyWhenItsPictureChanges) {
  CCountingCheckButton tab;
  ASSERT_TRUE(MakeTab(tab));
  enum Action { kMoveAway, kClearPress, kUncheck, kCheck, kMoveOver };
  struct Step {
    const char* what;
    Action action;
    int atOnce;  // paints before the call returns
    int later;   // paints once the event loop has run
    COLORREF picture;
  } steps[] = {
      {"a move away from a button never hovered", kMoveAway, 0, 0, kNormal},
      {"the press cleared while not hovered", kClearPress, 0, 0, kNormal},
      {"an unchecked tab unchecked", kUncheck, 0, 0, kNormal},
      {"the mouse comes over it", kMoveOver, 1, 0, kHover},
      {"the mouse leaves it", kMoveAway, 1, 0, kNormal},
      {"checked", kCheck, 0, 1, kChecked},
      {"checked again", kCheck, 0, 0, kChecked},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int before = tab.draws;
    switch (s.action) {
      case kMoveAway: tab.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 200)); break;
      case kClearPress: tab.ClearPressState(); break;
      case kUncheck: tab.SetCheck(FALSE); break;
      case kCheck: tab.SetCheck(TRUE); break;
      case kMoveOver: MoveOver(tab, 20, 10); break;
    }
    EXPECT_EQ(tab.draws - before, s.atOnce);
    qvtest::Pump();
    EXPECT_EQ(tab.draws - before, s.atOnce + s.later);
    EXPECT_EQ(qvtest::GrabPixel(&tab, 20, 10), s.picture);
  }
  tab.DestroyWindow();
}

}  // namespace
