// The frame as the user sees it on a real X server, in both layouts: cut to its skin (the
// desktop shows through the rounded corners), its title and tab buttons drawn, saved as
// screenshots.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <string>

#include "BuildPaths.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

const std::string kShots = QV_BINARY_DIR "/screenshots/";

QImage GrabScreen() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

TEST(TabPagesViewerScreen, TheFrameIsDrawnInBothLayouts) {
  ASSERT_NE(QGuiApplication::platformName(), "offscreen");
  qvtest::ResetUiState();
  const int x0 = 40, y0 = 200;
  qvtest::Pump(100);
  const QImage desk = GrabScreen();
  ASSERT_FALSE(desk.isNull());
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
    QImage shot = GrabScreen();
    // The rounded corner is cut away; the middle of the title band is the frame's.
    EXPECT_EQ(shot.pixel(x0, y0), desk.pixel(x0, y0));
    EXPECT_NE(shot.pixel(x0 + 300, y0 + 12), desk.pixel(x0 + 300, y0 + 12));
    // The exit button stands where the layout puts it, drawn over the title band.
    EXPECT_NE(shot.pixel(x0 + c.exitButton.x + 9, y0 + c.exitButton.y + 7),
              shot.pixel(x0 + c.exitButton.x - 70, y0 + c.exitButton.y + 7));
    QDir().mkpath(QString::fromStdString(kShots));
    EXPECT_TRUE(shot.copy(x0 - 10, y0 - 10, 1020, 620).save(QString::fromStdString(kShots + c.file)));
  }
  frame.DestroyWindow();
}

}  // namespace
