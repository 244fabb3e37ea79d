// The bundled page station as a new user meets it, in the real program over the bundled channel
// database on a machine without a network: a double-click on its row with the real mouse shows
// the page, a test pattern of the program's own, in the player screen, and nothing goes out to
// the network for it (every name the web engine looks up leads to a listener here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "helpers/LoopbackListener.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "testing/ConnectionSeam.h"
#include "testing/ModalAnswers.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ScreenTesting.h"
#include "x11/ProgramScreen.h"

namespace {

constexpr char kPageSN[] = "SSN00000103";
constexpr char kPageGenre[] = "1";
constexpr int kLoadMs = 20000;
// HelpFiles/testpattern.html: the bars of its top row and of the row below, left to right.
constexpr COLORREF kBars[] = {RGB(0xc0, 0xc0, 0xc0), RGB(0xc0, 0xc0, 0x00), RGB(0x00, 0xc0, 0xc0), RGB(0x00, 0xc0, 0x00),
                              RGB(0xc0, 0x00, 0xc0), RGB(0xc0, 0x00, 0x00), RGB(0x00, 0x00, 0xc0)};
constexpr COLORREF kCastellations[] = {RGB(0x00, 0x00, 0xc0), RGB(0, 0, 0), RGB(0xc0, 0x00, 0xc0), RGB(0, 0, 0),
                                       RGB(0x00, 0xc0, 0xc0), RGB(0, 0, 0), RGB(0xc0, 0xc0, 0xc0)};

class BundledPageStationScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_GT(network.Port(), 0);
    // Before the engine starts, with the program's first page.
    const std::string rules = "--host-resolver-rules=\"MAP * 127.0.0.1:" + std::to_string(network.Port()) + "\"";
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", rules.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
  }

  // Whether the page shows the colours across the row at this height (a share of the page's).
  bool ShowsRow(const COLORREF (&colours)[7], double height) {
    return qvtest::PumpUntil(
        [&] {
          CRect rc;
          frame->m_pPlayerScreen->m_pHTMLViewer->m_webPage.GetWindowRect(&rc);
          const qvtest::Picture screen = qvtest::GrabScreen();
          for (int i = 0; i < 7; ++i)
            if (screen.At(rc.left + (2 * i + 1) * rc.Width() / 14, rc.top + (int)(height * rc.Height())) != colours[i])
              return false;
          return true;
        },
        kLoadMs);
  }

  qvtest::LoopbackListener network{SOCK_STREAM};
  // The program as the build lays it out, with its HelpFiles, on a machine without a connection.
  qvtest::ScopedProgramPath program{QV_BINARY_DIR "/quovantero"};
  qvtest::ScopedConnectedState offline{false};
};

TEST_F(BundledPageStationScreen, ADoubleClickShowsItsTestPatternWithoutTheNetwork) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  CPlayerControlViewer* bar = frame->GetControlBar();
  CPlayerScreenViewer* screen = frame->m_pPlayerScreen;
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(screen, nullptr);
  frame->SelectTab(IDC_TAB_STATION);
  frame->GetStationPage()->SelectGenre(kPageGenre);
  qvtest::Pump(300);
  const int before = network.Arrived();

  CPoint row;
  ASSERT_TRUE(StationRowOnScreen(kPageSN, &row)) << "the page station's genre lists it";
  const std::string at = std::to_string(row.x) + " " + std::to_string(row.y);
  ASSERT_EQ(std::system(("xdotool mousemove " + at + " click --repeat 2 --delay 80 1 >/dev/null 2>&1").c_str()), 0);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->GetLastSN() == kPageSN; }, 10000)) << "the double-click plays it";
  EXPECT_EQ(bar->GetLastName(), "Test Pattern Page");
  EXPECT_EQ(bar->GetCurrentPlayerKind(), PLAYER_HTML);
  EXPECT_EQ(screen->GetShownKind(), PLAYER_HTML);

  EXPECT_TRUE(ShowsRow(kBars, 0.3)) << "the top row of bars";
  EXPECT_TRUE(ShowsRow(kCastellations, 0.71)) << "the row below them";
  const std::string location = (LPCSTR)screen->m_pHTMLViewer->m_webPage.GetLocationURL();
  EXPECT_EQ(location, "file://" QV_BINARY_DIR "/HelpFiles/testpattern.html");
  EXPECT_TRUE(SaveFrame("bundled-page-station.png"));
  qvtest::Pump(500);
  EXPECT_EQ(network.Arrived(), before) << "nothing went out for the page";
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0) << "no question or error on the way";
}

}  // namespace
