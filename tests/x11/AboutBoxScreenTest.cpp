// The about box on a real screen: its skin, its lines, and the close button in the title, which
// must show on the skin rather than in a part of it that is cut away.
#include <gtest/gtest.h>

#include <string>

#include "BuildPaths.h"
#include "shell/QuovantaAbout.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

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
    saved = shot.Copy(bx, by, bw, bh).Save(std::string(QV_BINARY_DIR "/screenshots/") + "about-box.png");
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(16022, BN_CLICKED));
  });
  box.DoModal();
  EXPECT_TRUE(saved);
}

}  // namespace
