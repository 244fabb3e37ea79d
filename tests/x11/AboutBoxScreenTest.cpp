// The about box on a real screen: its skin, its lines laid out as its template says (the title and
// the build line centred, the copyright line's two halves meeting in the middle above the centred
// rights line), and the close button in the title, which must show on the skin rather than in a
// part of it that is cut away. And the background update's template 148 with its caption and its
// OK and Cancel buttons (its window is never shown in the program; here it is, for the gallery).
#include <gtest/gtest.h>

#include <string>

#include "BuildPaths.h"
#include "resource.h"
#include "shell/QuovantaAbout.h"
#include "ui/Dialog.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

bool Bright(COLORREF c) { return GetRValue(c) > 170 && GetGValue(c) > 170 && GetBValue(c) > 170; }

// The leftmost and rightmost bright (text) pixel of the rectangle, in its own x; -1 when none.
std::pair<int, int> TextSpan(const qvtest::Picture& shot, int x, int y, int cx, int cy) {
  int left = -1, right = -1;
  for (int i = 0; i < cx; ++i)
    for (int j = 0; j < cy; ++j)
      if (Bright(shot.At(x + i, y + j))) {
        if (left < 0) left = i;
        right = i;
      }
  return {left, right};
}

TEST(AboutBoxScreen, ShowsOnItsSkinWithTheCloseButtonOnTheTitle) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  qvtest::ResetUiState();
  // Away from the other x11 tests' corners of the screen.
  const int bx = 40, by = 560, bw = 560, bh = 360;
  qvtest::Backdrop backdrop(bx, by, bw, bh);
  qvtest::Pump(200);
  const qvtest::Picture desk = qvtest::GrabScreen();
  const int x = bx + (bw - 430) / 2, y = by + (bh - 235) / 2;
  CQuovantaAbout box(nullptr);
  bool saved = false;
  qvtest::ModalAnswers::RunWith([&](CWnd* dlg) {
    dlg->MoveWindow(x, y, 430, 235);
    qvtest::Pump(300);
    const qvtest::Picture shot = qvtest::GrabScreen();
    // A corner of the skin is cut away; the close button at (400, 6), 19 x 15, is drawn.
    EXPECT_EQ(shot.At(x, y), desk.At(x, y));
    EXPECT_NE(shot.At(x + 409, y + 13), desk.At(x + 409, y + 13));
    EXPECT_NE(shot.At(x + 215, y + 120), desk.At(x + 215, y + 120));
    // The rights line (5, 210, 420 x 21) is centred in the box's width (left of the OK button).
    const auto rights = TextSpan(shot, x + 5, y + 212, 330, 17);
    ASSERT_GE(rights.first, 0);
    EXPECT_NEAR((rights.first + rights.second) / 2 + 5, 215, 12) << rights.first << " " << rights.second;
    // "Copyright" (114, 196, 83 x 21) ends where its box ends, next to the years at 209.
    const auto word = TextSpan(shot, x + 114, y + 198, 83, 17);
    ASSERT_GE(word.first, 0);
    EXPECT_GE(word.second + 114, 190);
    // "Build 1001" (175, 72, 100 x 21) is centred under the centred title.
    const auto build = TextSpan(shot, x + 175, y + 74, 100, 17);
    const auto title = TextSpan(shot, x + 105, y + 42, 250, 26);
    ASSERT_GE(build.first, 0);
    ASSERT_GE(title.first, 0);
    EXPECT_NEAR((build.first + build.second) / 2 + 175, 225, 8);
    EXPECT_NEAR((title.first + title.second) / 2 + 105, 230, 8);
    saved = shot.Copy(bx, by, bw, bh).Save(std::string(QV_BINARY_DIR "/screenshots/") + "about-box.png");
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(16022, BN_CLICKED));
  });
  box.DoModal();
  EXPECT_TRUE(saved);
}

TEST(AboutBoxScreen, TheBackgroundUpdatesTemplateHasItsCaptionAndItsButtons) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  qvtest::ResetUiState();
  const int bx = 40, by = 560, bw = 400, bh = 260;
  qvtest::Backdrop backdrop(bx, by, bw, bh);
  qvtest::Pump(200);
  const qvtest::Picture desk = qvtest::GrabScreen();
  CDialog dialog(IDD_DB_AUTO_UPDATE);
  ASSERT_TRUE(dialog.Create(IDD_DB_AUTO_UPDATE, nullptr));
  CString caption, ok, cancel;
  dialog.GetWindowText(caption);
  ASSERT_NE(dialog.GetDlgItem(IDOK), nullptr);
  ASSERT_NE(dialog.GetDlgItem(IDCANCEL), nullptr);
  dialog.GetDlgItem(IDOK)->GetWindowText(ok);
  dialog.GetDlgItem(IDCANCEL)->GetWindowText(cancel);
  EXPECT_EQ(caption, "Dialog");
  EXPECT_EQ(ok, "OK");
  EXPECT_EQ(cancel, "Cancel");
  EXPECT_TRUE((dialog.GetStyle() & WS_CAPTION) == WS_CAPTION);
  EXPECT_TRUE((dialog.GetDlgItem(IDOK)->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  EXPECT_FALSE(dialog.IsWindowVisible()) << "made hidden, as the background update makes it";

  dialog.SetWindowPos(nullptr, bx + 60, by + 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  qvtest::Pump(300);
  const qvtest::Picture shot = qvtest::GrabScreen();
  CRect okRect;
  dialog.GetDlgItem(IDOK)->GetWindowRect(&okRect);
  EXPECT_NE(shot.At(okRect.CenterPoint().x, okRect.CenterPoint().y), desk.At(okRect.CenterPoint().x, okRect.CenterPoint().y));
  EXPECT_TRUE(shot.Copy(bx, by, bw, bh).Save(std::string(QV_BINARY_DIR "/screenshots/") + "background-update-template.png"));
  dialog.DestroyWindow();
}

}  // namespace
