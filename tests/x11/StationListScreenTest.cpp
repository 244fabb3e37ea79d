// The station page of the real program on a real X server over the bundled channel database, used
// with the real mouse: a row's context menu opens and goes again with Escape, and a double-click on
// a local clip's row makes the play request, with no network. A double click of the real mouse on
// a plain window comes as the system's messages, once each. A notifier sliding out of the edge of
// the screen is photographed half-way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "BuildPaths.h"
#include "foundation/AppSettings.h"
#include "helpers/DataRoot.h"
#include "x11/ProgramScreen.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListPage.h"
#include "shell/StationListViewer.h"
#include "shell/TabPagesViewer.h"
#include "skin/TaskbarNotifier.h"
#include "system/SpecialFolders.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

// The genre of the bundled local clips, and the first clip's station.
const char* const kClipGenre = "0";
const char* const kClipSN = "SSN00000001";

// The shell's own lookup decides: status 0 means xdotool is on the PATH. Tests that need the real
// mouse skip themselves when it is not.
bool HasXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }
// Blocks until xdotool has exited and returns the raw status of std::system, 0 for success. This
// thread pumps no messages meanwhile, so callers must pump afterwards before they look for the
// effect of the input.
int Xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

// How many pixels of the rectangle differ between two pictures.
int Changed(const qvtest::Picture& a, const qvtest::Picture& b, int x, int y, int w, int h) {
  return a.Copy(x, y, w, h).CountChanged(b.Copy(x, y, w, h));
}

// Brings the program up with the station page in front and the clips' genre chosen, so that each
// test can ask at once where a clip's row is on the screen.
class StationListScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // A fatal assertion inside a helper only returns from that helper. The wrapper ends the set-up
    // here as well, before frame is used.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    page = frame->GetStationPage();
    ASSERT_NE(page, nullptr);
    browser = page->GetStationListViewer();
    ASSERT_NE(browser, nullptr);
    // The tab comes first, then the genre, then the pump, which gives the list time to fill and
    // paint before a test clicks on a row or photographs it.
    frame->SelectTab(IDC_TAB_STATION);
    page->SelectGenre(kClipGenre);
    qvtest::Pump(300);
  }
  // Screen coordinates in the form xdotool's mousemove takes: the point (120, 300) gives "120
  // 300".
  static std::string At(CPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

  CStationListPage* page = nullptr;
  CStationListViewer* browser = nullptr;
};

TEST_F(StationListScreen, RightClickOnARowOpensItsMenuAndEscapeClosesIt) {
  if (!HasXdotool()) GTEST_SKIP() << "xdotool is missing";
  CPoint row;
  ASSERT_TRUE(StationRowOnScreen(kClipSN, &row)) << "the clip's genre lists it";
  // Taken before the click: both the menu's appearance and its disappearance are measured against
  // this picture.
  const qvtest::Picture before = qvtest::GrabScreen();
  // Below the clicked row, where the menu drops and nothing else of the page changes.
  const int mx = row.x + 10, my = row.y + 30, mw = 100, mh = 40;
  bool shown = false, saved = false, gone = false;
  // Set up before the click, because the menu holds control while it is open. The function runs
  // during that time, and its Escape is what lets the menu end.
  qvtest::ModalAnswers::RunWith([&](CWnd*) {
    // More than a quarter of the patch must differ: over 1000 of its 100 x 40 = 4000 pixels. A few
    // stray pixels do not count as a menu.
    shown = qvtest::PumpUntil([&] { return Changed(before, qvtest::GrabScreen(), mx, my, mw, mh) > mw * mh / 4; }, 5000);
    qvtest::Pump(200);
    saved = SaveFrame("station-context-menu.png");
    Xdotool("key Escape");
    gone = qvtest::PumpUntil([&] { return Changed(before, qvtest::GrabScreen(), mx, my, mw, mh) == 0; }, 5000);
  });
  ASSERT_EQ(Xdotool("mousemove " + At(row) + " click 3"), 0);
  ASSERT_TRUE(qvtest::PumpUntil([] { return qvtest::ModalAnswers::Pending() == 0; }, 10000)) << "the menu was asked for";
  qvtest::Pump(200);
  EXPECT_TRUE(shown) << "the menu shows below the row";
  EXPECT_TRUE(saved);
  EXPECT_TRUE(gone) << "Escape takes the menu away";
  // Fatal, since the next line indexes the first entry.
  ASSERT_EQ(qvtest::ModalAnswers::Asked().size(), 1u);
  const auto& items = qvtest::ModalAnswers::Asked()[0].items;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].nID, (UINT)ID_STATION_PLAY);
  EXPECT_NE(std::string(items[0].strText.str()).find("Local clip: Colour Bars"), std::string::npos) << items[0].strText.str();
  EXPECT_EQ(browser->m_pLeftList->GetSelectedSN(), kClipSN) << "the clicked row is the selected one";
  EXPECT_TRUE(frame->GetControlBar()->GetLastSN().IsEmpty()) << "a dismissed menu plays nothing";
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(StationListScreen, DoubleClickOnALocalClipsRowMakesThePlayRequest) {
  if (!HasXdotool()) GTEST_SKIP() << "xdotool is missing";
  CPlayerControlViewer* bar = frame->GetControlBar();
  ASSERT_NE(bar, nullptr);
  CPoint row;
  ASSERT_TRUE(StationRowOnScreen(kClipSN, &row));
  // Both presses go out from one xdotool command, 80 ms apart, so that starting a second process
  // cannot stretch the gap beyond a double click.
  ASSERT_EQ(Xdotool("mousemove " + At(row) + " click --repeat 2 --delay 80 1"), 0);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->GetLastSN().CompareNoCase(kClipSN) == 0; }, 10000))
      << "the double-click reaches the play request; questions asked: " << qvtest::ModalAnswers::Asked().size()
      << (qvtest::ModalAnswers::Asked().empty() ? "" : " " + qvtest::ModalAnswers::Asked()[0].text)
      << " selected " << browser->m_pLeftList->GetSelectedSN().str();
  EXPECT_EQ(bar->GetLastName(), "Local clip: Colour Bars");
  EXPECT_EQ(bar->GetLastURL(), AfxGetSpecialFolder(CSIDL_COMMON_APPDATA) + "clips/testsrc2.mp4")
      << "the clip placed beside the database";
  EXPECT_EQ(bar->GetCurrentPlayerKind(), PLAYER_WMP);
  EXPECT_TRUE(bar->IsStopButtonVisible());
  EXPECT_TRUE(frame->IsPlayerPage()) << "the player screen is in front";
  CPlayerScreenViewer* screen = frame->m_pPlayerScreen;
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->IsHostCreated(PLAYER_WMP));
  EXPECT_TRUE(screen->IsPlaying(PLAYER_WMP));
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0) << "no question or error on the way";
}

// Records the mouse buttons' messages it gets.
class ClickRecorder : public CWnd {
 public:
  // One word and a space for each button message, in order of arrival, so a whole sequence can be
  // compared as one string.
  std::string seen;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_LBUTTONDOWN: seen += "down "; break;
      case WM_LBUTTONUP: seen += "up "; break;
      case WM_LBUTTONDBLCLK: seen += "double "; break;
      default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(RealMouseDoubleClick, ComesAsTheSystemsMessagesOnceEach) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  if (!HasXdotool()) GTEST_SKIP() << "xdotool is missing";
  qvtest::ResetUiState();
  const struct {
    const char* what;
    UINT classStyle;
    const char* seen;
  } cases[] = {
      {"a class that takes double clicks", CS_DBLCLKS, "down up double up "},
      {"a class that does not", 0, "down up down up "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClickRecorder wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(c.classStyle), "clicks", WS_POPUP | WS_VISIBLE, 1100, 800, 100, 60,
                             nullptr, nullptr));
    qvtest::Pump(300);
    // The middle of the window: 1100 + 100 / 2 and 800 + 60 / 2.
    ASSERT_EQ(Xdotool("mousemove 1150 830 click --repeat 2 --delay 80 1"), 0);
    // Waits for the length, not the text, so a wrong sequence also ends the wait and is shown by
    // the comparison below. The pump after it lets a surplus message arrive and spoil the match.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return wnd.seen.size() >= std::string(c.seen).size(); }, 5000)) << wnd.seen;
    qvtest::Pump(100);
    EXPECT_EQ(wnd.seen, c.seen);
    wnd.DestroyWindow();
  }
}

TEST_F(StationListScreen, NotifierHalfWayOutOfTheScreensEdge) {
  CTaskbarNotifier notifier;
  ASSERT_TRUE(notifier.Create(frame));
  ASSERT_TRUE(notifier.SetSkin(IDB_HINT_BUBBLE, 255, 0, 255));
  const SIZE screen = qvtest::ScreenSize();
  const qvtest::Picture before = qvtest::GrabScreen();
  notifier.Show("", 4000, 60000, 500);
  CRect rc;
  notifier.GetWindowRect(&rc);
  const int h = rc.Height(), w = rc.Width();
  ASSERT_GT(h, 4);
  ASSERT_EQ(rc.top, screen.cy) << "no window manager: it slides up from the bottom of the screen";
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] {
        notifier.GetWindowRect(&rc);
        // The top edge falls in value as the window rises. With a height of 120 on a screen 800
        // high it starts at 800 and this holds from 740 upwards.
        return rc.top <= screen.cy - h / 2;
      },
      20000));
  // Held where it is: no tick moves it while it is photographed.
  notifier.KillTimer(CTaskbarNotifier::IDT_APPEARING);
  // Read again now that the timer is stopped, so the rectangle matches what the picture will show.
  notifier.GetWindowRect(&rc);
  EXPECT_GT(rc.top, screen.cy - h) << "not out all the way yet";
  EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::APPEARING);
  qvtest::Pump(300);
  const qvtest::Picture shot = qvtest::GrabScreen();
  // Only the strip above the screen's bottom edge can be compared. At 200 wide with 60 rows out,
  // that is 12000 pixels, of which more than 3000 must have changed.
  EXPECT_GT(Changed(before, shot, rc.left, rc.top, w, screen.cy - rc.top), w * (screen.cy - rc.top) / 4)
      << "its upper part shows";
  EXPECT_TRUE(shot.Copy(screen.cx - w - 40, screen.cy - h - 40, w + 40, h + 40).Save(Shot("notifier-half-way.png")));
  notifier.Hide();
  notifier.DestroyWindow();
}

}  // namespace
