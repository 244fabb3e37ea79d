// The notifier on a real X server: the work area a window manager publishes on the root window
// (_NET_WORKAREA) decides which edge it slides from, and without one the whole screen does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "helpers/Bitmaps.h"
#include "skin/TaskbarNotifier.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/SystemMetrics.h"
#include "ui/Ui.h"

namespace {

// _NET_WORKAREA holds x, y, width and height, while a RECT holds edges, so the right and bottom
// edges are turned into sizes: {48, 0, 1920, 1080} is published as 48, 0, 1872, 1080.
bool SetRootWorkArea(const RECT& r) {
  char cmd[200];
  std::snprintf(cmd, sizeof cmd, "xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '%ld, %ld, %ld, %ld'",
                (long)r.left, (long)r.top, (long)(r.right - r.left), (long)(r.bottom - r.top));
  return std::system(cmd) == 0;
}

// Takes the root window's work area away again when the test ends, however it ends.
struct PublishedWorkArea {
  ~PublishedWorkArea() { std::system("xprop -root -remove _NET_WORKAREA"); }
};

CRect WorkArea() {
  CRect rc;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0);
  return rc;
}

TEST(NotifierWorkArea, SlidesFromTheEdgeTheWindowManagersWorkAreaLeaves) {
  if (qvtest::PlatformName() != "xcb") GTEST_SKIP() << "needs an X server";
  if (std::system("command -v xprop >/dev/null") != 0) GTEST_SKIP() << "xprop is not installed";
  // xprop prints an equals sign only when the property has a value, so a match means somebody else
  // has already published one.
  if (std::system("xprop -root _NET_WORKAREA | grep -q '='") == 0) GTEST_SKIP() << "a window manager owns the work area";
  qvtest::ResetUiState();
  // Declared after the skips, because its destructor removes the property and would otherwise take
  // away a window manager's own.
  PublishedWorkArea restore;

  const std::filesystem::path skinFile =
      std::filesystem::temp_directory_path() / ("notifier-skin-" + std::to_string(getpid()) + ".bmp");
  {
    std::vector<BYTE> bmp = qvtest::MakeBmp24(80, 40, std::vector<COLORREF>(80 * 40, RGB(30, 90, 160)));
    std::ofstream(skinFile, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  }
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "notifier owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CTaskbarNotifier notifier;
  ASSERT_TRUE(notifier.Create(&owner));
  const BOOL loaded = notifier.SetSkinFromFile(skinFile.c_str(), 255, 0, 255);
  // Deleted before the result is checked, so a failed load leaves no file behind.
  std::filesystem::remove(skinFile);
  ASSERT_TRUE(loaded);

  const SIZE screen = qvtest::ScreenSize();
  ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), screen.cx);
  ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), screen.cy);
  // With publish false, area is only the work area expected back. start is the notifier's top left
  // corner just outside the edge it slides from, for the 80 x 40 skin: with a 48 pixel panel on
  // the left, x is 48 - 80 = -32.
  struct Case {
    const char* what;
    bool publish;
    RECT area;
    int direction;
    POINT start;
  } cases[] = {
      {"panel at the bottom", true, {0, 0, screen.cx, screen.cy - 40}, CTaskbarNotifier::FROM_BOTTOM,
       {screen.cx - 80, screen.cy - 40}},
      {"panel on the left", true, {48, 0, screen.cx, screen.cy}, CTaskbarNotifier::FROM_LEFT, {48 - 80, screen.cy - 40}},
      {"panel at the top", true, {0, 30, screen.cx, screen.cy}, CTaskbarNotifier::FROM_TOP, {screen.cx - 80, 30 - 40}},
      {"nothing published: the whole screen", false, {0, 0, screen.cx, screen.cy}, CTaskbarNotifier::FROM_BOTTOM,
       {screen.cx - 80, screen.cy}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.publish ? SetRootWorkArea(c.area) : std::system("xprop -root -remove _NET_WORKAREA") == 0);
    // xprop changes the property from another process, so events are pumped until the program
    // reads the new area; showing the notifier earlier could place it by the last case's area.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return WorkArea() == CRect(c.area); })) << WorkArea().left << "," << WorkArea().top;
    // The long times keep the notifier at its starting point while its direction and rectangle are
    // read.
    notifier.Show("", 60000, 60000, 60000);
    EXPECT_EQ(notifier.GetDirection(), c.direction);
    CRect rc;
    notifier.GetWindowRect(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(c.start));
    notifier.Hide();
  }
  notifier.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace
