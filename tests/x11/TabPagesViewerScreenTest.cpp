// The frame as the user sees it on a real X server, in both layouts: cut to its skin (the
// desktop shows through the rounded corners), its title and tab buttons drawn, saved as
// screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BuildPaths.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

const std::string kShots = QV_BINARY_DIR "/screenshots/";

TEST(TabPagesViewerScreen, TheFrameIsDrawnInBothLayouts) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  qvtest::ResetUiState();
  const int x0 = 40, y0 = 200;
  qvtest::Pump(100);
  const qvtest::Picture desk = qvtest::GrabScreen();
  ASSERT_FALSE(desk.IsNull());
  CTabPagesViewer frame(nullptr, DISPLAY_MODE_NONE);
  ASSERT_TRUE(frame.Create(IDD_TAB_PAGES, nullptr));
  struct Case {
    int mode;
    const char* file;
    CPoint exitButton;
  } cases[] = {
      {DISPLAY_MODE_NORMAL, "frame-normal.png", {973, 5}},
      {DISPLAY_MODE_COMPACT, "frame-compact.png", {463, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    frame.SetDisplayMode(c.mode);
    frame.SetWindowPos(nullptr, x0, y0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frame.SendMessage(WM_STARTUP_COMPLETE, 0, 0);
    qvtest::Pump(600);
    qvtest::Picture shot = qvtest::GrabScreen();
    // The rounded corner is cut away; the middle of the title band is the frame's.
    EXPECT_EQ(shot.At(x0, y0), desk.At(x0, y0));
    EXPECT_NE(shot.At(x0 + 300, y0 + 12), desk.At(x0 + 300, y0 + 12));
    // The exit button stands where the layout puts it, drawn over the title band.
    EXPECT_NE(shot.At(x0 + c.exitButton.x + 9, y0 + c.exitButton.y + 7),
              shot.At(x0 + c.exitButton.x - 70, y0 + c.exitButton.y + 7));
    std::filesystem::create_directories(kShots);
    EXPECT_TRUE(shot.Copy(x0 - 10, y0 - 10, 1020, 620).Save(kShots + c.file));
  }
  frame.DestroyWindow();
}

}  // namespace
