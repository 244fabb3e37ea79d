// The program's web pages in the real program on an X server, read back from the screen: the local main page in the
// player screen at start (the machine reported offline), page stations whose pages come from a loopback server under
// the program's site name, a page's "play:" link clicked through the X server starting the next station, and the
// offline page with its notice from the idle re-check. Then the program in a process of its own: the engine's helper
// processes end with it, on its exit path and when it is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "foundation/AppSettings.h"
#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/InfoPage.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/TabPagesViewer.h"
#include "system/SpecialFolders.h"
#include "testing/ConnectionSeam.h"
#include "testing/ModalAnswers.h"
#include "testing/ProcessTree.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ScreenTesting.h"
#include "testing/TestSupport.h"
#include "ui/Ui.h"
#include "x11/ProgramScreen.h"

namespace {

constexpr int kLoadMs = 20000;
constexpr COLORREF kLocalPageBackground = RGB(0x10, 0x23, 0x3f);  // HelpFiles/pages.css
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr char kFirstSN[] = "SSN88000001";
constexpr char kSecondSN[] = "SSN88000002";

// A page of one colour; with a link, the whole page is that link.
std::string ColourPage(const std::string& colour, const std::string& link = "") {
  std::string body = "<body style=\"margin:0;height:100%;background:" + colour + "\">";
  if (!link.empty()) body += "<a href=\"" + link + "\" style=\"display:block;width:100%;height:100%\"></a>";
  return "<!DOCTYPE html><html style=\"height:100%\"><head><title>" + colour + "</title></head>" + body +
         "</body></html>";
}

std::string PageStation(const std::string& sn, const std::string& name, const std::string& url) {
  return "INSERT INTO Station VALUES ('" + sn + "', 'CSN0000', 0, 'ST3', '" PLAYER_TYPE_HTML "', 1, 99, '" + name +
         "', '', '" + url + "', '', '', 500, 1, '', 0, 0, '', '', 0, 0)";
}

std::string Location(CHtmlCtrl& page) { return (LPCSTR)page.GetLocationURL(); }

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class WebPagesScreen : public qvtest::ProgramScreenTest {
 protected:
  // The page host's window on the screen.
  CRect HostArea() {
    CRect rc;
    host()->GetWindowRect(&rc);
    return rc;
  }
  CHTMLViewer* host() { return frame->m_pPlayerScreen->m_pHTMLViewer; }
  // Whether the screen shows this colour at a point of the host (from its top left corner).
  bool HostShows(COLORREF colour, CPoint at) {
    return qvtest::PumpUntil(
        [&] {
          CRect rc = HostArea();
          return qvtest::GrabScreen().At(rc.left + at.x, rc.top + at.y) == colour;
        },
        kLoadMs);
  }
  // Whether a local page is painted: its background, and the letters of its heading on it.
  bool ShowsLocalPage() {
    return HostShows(kLocalPageBackground, Corner()) &&
           qvtest::PumpUntil(
               [&] {
                 CRect rc = HostArea();
                 qvtest::Picture band = qvtest::GrabScreen().Copy(rc.left + 40, rc.top + 40, 400, 40);
                 for (int x = 0; x < band.Width(); ++x)
                   for (int y = 0; y < band.Height(); ++y)
                     if (band.At(x, y) != kLocalPageBackground) return true;
                 return false;
               },
               kLoadMs);
  }
  CPoint Centre() { return CPoint(HostArea().Width() / 2, HostArea().Height() / 2); }
  // A point of the local pages' background, away from their text.
  CPoint Corner() { return CPoint(HostArea().Width() - 40, HostArea().Height() - 20); }

  // The program as the build lays it out, with its HelpFiles; the machine has no connection (the update server is
  // unreachable, and the interfaces say so).
  qvtest::ScopedProgramPath program{QV_BINARY_DIR "/quovantero"};
  qvtest::ScopedConnectedState offline{false};
};

TEST_F(WebPagesScreen, HomePagePageStationsPlayLinkAndOfflinePageInThePlayerScreen) {
  qvtest::HttpTestServer server;
  const std::string site = "http://www.quovantero.tv:" + std::to_string(server.Port());
  server.Serve("/first.html",
               qvtest::HttpResponse::Text(ColourPage("#00ff00", std::string("play:") + kSecondSN), "text/html"));
  server.Serve("/second.html", qvtest::HttpResponse::Text(ColourPage("#0000ff"), "text/html"));
  ASSERT_NO_FATAL_FAILURE(StartProgram({PageStation(kFirstSN, "First Page", site + "/first.html"),
                                        PageStation(kSecondSN, "Second Page", site + "/second.html")}));
  CPlayerControlViewer* bar = frame->GetControlBar();
  CPlayerScreenViewer* screen = frame->m_pPlayerScreen;
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->IsHostCreated(PLAYER_HTML));

  // At start: the local main page, painted in the player screen.
  EXPECT_TRUE(host()->m_bMainPageShown);
  EXPECT_TRUE(
      qvtest::PumpUntil([&] { return EndsWith(Location(host()->m_mainPage), "/HelpFiles/mainpage.html"); }, kLoadMs));
  EXPECT_TRUE(ShowsLocalPage());
  EXPECT_TRUE(SaveFrame("web-home-page.png"));

  // A page station: its page from the site, in the page host, in place of the home page.
  bar->PlayStation(kFirstSN);
  EXPECT_EQ(bar->m_strLastSN, kFirstSN);
  EXPECT_EQ(bar->m_nPlayerKind, PLAYER_HTML);
  EXPECT_EQ(screen->GetShownKind(), PLAYER_HTML);
  EXPECT_TRUE(HostShows(kGreen, Centre()));
  EXPECT_EQ(Location(host()->m_webPage), site + "/first.html");
  EXPECT_FALSE(host()->m_mainPage.IsWindowVisible());
  EXPECT_TRUE(SaveFrame("web-page-station.png"));

  // A click on the page's "play:" link, through the X server, is the next play request.
  // The page may not take input at once after it is painted, so an unanswered click is repeated
  // (a second click on the same link asks for the same station, which then only comes to the front).
  CRect rc = HostArea();
  bool played = false;
  for (int attempt = 0; attempt < 5 && !played; ++attempt) {
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(rc.left + Centre().x) + " " +
                           std::to_string(rc.top + Centre().y) + " click 1 >/dev/null 2>&1")
                              .c_str()),
              0);
    played = qvtest::PumpUntil([&] { return bar->m_strLastSN == kSecondSN; }, kLoadMs / 5);
  }
  EXPECT_TRUE(played);
  EXPECT_TRUE(HostShows(kBlue, Centre()));
  EXPECT_EQ(Location(host()->m_webPage), site + "/second.html");

  // Nothing plays, and the idle re-check finds the machine still offline: the main page falls back to the local error
  // page, and the notice says so in words.
  bar->StopMedia();
  screen->ShowPlayer(PLAYER_HOME);
  host()->SendMessage(WM_TIMER, IDT_HTML_CONNECTION, 0);
  EXPECT_TRUE(screen->m_pInfoPage->IsWindowVisible());
  EXPECT_STREQ((LPCSTR)screen->m_pInfoPage->m_strTitle, "Quovantero is unable to connect to the internet.");
  CString notice;
  notice.LoadString(IDS_OFFLINE_NOTICE_TEXT);
  EXPECT_EQ(screen->m_pInfoPage->m_strMessage, notice);
  EXPECT_EQ(std::string((LPCSTR)notice).find(".html"), std::string::npos);
  qvtest::Pump(300);
  EXPECT_TRUE(SaveFrame("web-offline-notice.png"));
  screen->ShowPlayer(PLAYER_HOME);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return EndsWith(Location(host()->m_mainPage), "/HelpFiles/transferError.html"); },
                                kLoadMs));
  EXPECT_TRUE(ShowsLocalPage());
  EXPECT_TRUE(SaveFrame("web-offline-page.png"));
}

// ---- the engine's processes and the program's end ---------------------------------------------

int RunProgramUntilEnded(const std::vector<std::string>& args);

// The program with its home page shown; it says so in a file (args[0]), then waits to be killed, or ends by its own
// exit path once the file args[1] exists.
QV_CHILD_MAIN(program_home_page_shown) {
  if (args.size() < 2) return 2;
  int argc = 1;
  char name[] = "quovantero";
  char* argv[] = {name, nullptr};
  qvtest::CreateApplication(argc, argv);
  int code = RunProgramUntilEnded(args);
  qvtest::Pump(50);
  qvtest::DestroyApplication();
  return code;
}

int RunProgramUntilEnded(const std::vector<std::string>& args) {
  qvtest::ScopedProgramPath program(QV_BINARY_DIR "/quovantero");
  qvtest::ScopedConnectedState offline(false);
  CQuovantaApp app;
  app.m_pszAppName = "Quovantero";
  if (!app.CreateMainDialog(1)) return 3;
  auto* main = dynamic_cast<CMainDialog*>(app.m_pMainWnd);
  CPlayerScreenViewer* screen = main && main->m_pFrame ? main->m_pFrame->m_pPlayerScreen : nullptr;
  CHTMLViewer* host = screen ? screen->m_pHTMLViewer : nullptr;
  const bool shown =
      host && qvtest::PumpUntil(
                  [&] {
                    CRect rc;
                    host->GetWindowRect(&rc);
                    return EndsWith(Location(host->m_mainPage), "/mainpage.html") &&
                           qvtest::GrabScreen().At(rc.right - 40, rc.bottom - 20) == kLocalPageBackground;
                  },
                  kLoadMs);
  if (shown) {
    qvtest::WriteFile(args[0], "shown");
    qvtest::PumpUntil([&] { return access(args[1].c_str(), F_OK) == 0; }, 60000);
  }
  app.ExitInstance();
  return shown ? 0 : 4;
}

class WebPagesProgramEnd : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    unsetenv("QUOVANTERO_DB_PASSWORD");
    qvtest::WriteFile(AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll",
                      qvtest::ReadFile(std::string(QV_BINARY_DIR) + "/Quovantero.dll"));
    CAppSettings().SetFirstRun(FALSE);
  }
};

TEST_F(WebPagesProgramEnd, NoEngineProcessOutlivesTheProgramEndedOrKilled) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ended");
    const std::string marker = Root() + (killed ? "/killed.txt" : "/ended.txt");
    const std::string end = marker + ".end";
    pid_t child = qvtest::StartChild("program_home_page_shown", {marker, end});
    ASSERT_GT(child, 0);
    const bool shown = qvtest::PumpUntil([&] { return access(marker.c_str(), F_OK) == 0; }, 40000);
    // The engine's processes of the shown page, as they are while it is shown.
    std::set<pid_t> helpers;
    const bool engine = qvtest::PumpUntil(
        [&] { return qvtest::AnyRuns(helpers = qvtest::Descendants(child), "QtWebEngineProcess"); }, 10000);
    if (killed)
      kill(child, SIGKILL);
    else
      qvtest::WriteFile(end, "end");
    int code = qvtest::WaitChild(child, 20000);
    if (code < 0) kill(child, SIGKILL), qvtest::WaitChild(child, 5000);
    EXPECT_TRUE(shown);
    EXPECT_EQ(code, killed ? 128 + SIGKILL : 0);
    EXPECT_TRUE(engine) << "the home page was shown by the engine's processes";
    EXPECT_TRUE(qvtest::PumpUntil([&] { return qvtest::AllGone(helpers); }, 15000));
    qvtest::KillAlive(helpers);  // leave nothing behind, whatever the outcome
  }
}

}  // namespace
