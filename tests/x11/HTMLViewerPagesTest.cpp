// The HTML page host with its pages in the engine, inside a player screen, on an X server: the
// home page from the program's site, the local main page when that site cannot be reached or the
// machine is offline, the offline fallback of the idle re-check, the transfer page with its
// station, a page's "play:" reaching the control bar's play request (from the program's pages
// only, with a good SN only), and the player screen's switch between the page host and a media
// host. The program's sites resolve to the tests' loopback server; local pages are written by the
// test into a program folder of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "foundation/AppSettings.h"
#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "playback/WMPViewer.h"
#include "resource.h"
#include "shell/InfoPage.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "testing/ModalAnswers.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ScreenTesting.h"
#include "ui/Dialog.h"
#include "ui/WinApp.h"

namespace {

const std::string kShots = QV_BINARY_DIR "/screenshots/";

// A page of one colour whose title names it; the script, when given, runs once it is loaded.
std::string Page(const std::string& title, const std::string& colour, const std::string& script = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body style=\"margin:0;background:" + colour + "\">" + title +
         (script.empty() ? "" : "<script>" + script + "</script>") + "</body></html>";
}

// The control bar: the play requests and commands it was given.
class CPagesControlBar : public CPlayerControlViewer {
 public:
  BOOL PlayStation(CString strStationSN) override {
    played.push_back(strStationSN.GetString());
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  std::vector<std::string> played;
  std::vector<UINT> commands;
};

// The host as the program makes it; only the machine's connection state is the test's.
class CPagesHost : public CHTMLViewer {
 public:
  using CHTMLViewer::CHTMLViewer;
  BOOL connected = TRUE;

 protected:
  BOOL IsInternetConnected() override { return connected; }
};

class CPagesScreen : public CPlayerScreenViewer {
 public:
  CPagesHost* Host() const { return static_cast<CPagesHost*>(m_pHTMLViewer); }

 protected:
  CHTMLViewer* NewHTMLViewer() override { return new CPagesHost(this, 1015, 473); }
  CTabPagesViewer* GetFrame() const override { return nullptr; }
  void SetBarKind(int nKind) override {}
  void SelectHomeTab() override {}
};

// Each page that is asked for a command navigates to the "cmd" of its address once its load is of
// the "when" kind: a page opened by the program outside browser mode is loaded twice (its one
// refresh), so it acts on the reload, and on its first load in browser mode.
const char kCommandPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>command</title></head><body>command<script>"
    "var q = new URLSearchParams(location.search);"
    "addEventListener('load', function() {"
    "  if (performance.getEntriesByType('navigation')[0].type === q.get('when')) location.href = q.get('cmd');"
    "});</script></body></html>";

// The program's sites resolve to loopback, and no other name resolves; set before the engine
// starts (the first page of the process).
void ResolveSitesToLoopback() {
  const char* flags = getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::string value = flags ? flags : "";
  if (value.find("--host-resolver-rules") != std::string::npos) return;
  value += std::string(value.empty() ? "" : " ") + "--host-resolver-rules=\"";
  for (const char* site : kAcceptedSites)
    value += std::string("MAP ") + site + " 127.0.0.1, MAP *." + site + " 127.0.0.1, ";
  value += "MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"";
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", value.c_str(), 1);
}

class HTMLViewerPages : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    ResolveSitesToLoopback();
    qvtest::ResetUiState();
    // A program folder of the test's own, with its local pages.
    program = Root() + "/program/";
    programPath = std::make_unique<qvtest::ScopedProgramPath>(program + "quovantero");
    qvtest::WriteFile(program + "HelpFiles/mainpage.html", Page("local main page", "rgb(20,120,40)"));
    qvtest::WriteFile(program + "HelpFiles/transferError.html", Page("local error page", "rgb(120,20,40)"));
    qvtest::WriteFile(program + "HelpFiles/transfer-full.html",
                      Page("transfer", "rgb(20,40,120)",
                           "document.title = 'transfer ' + new URLSearchParams(location.search).get('station');"));
    qvtest::WriteFile(program + "HelpFiles/command.html", kCommandPage);

    site = std::make_unique<qvtest::HttpTestServer>();
    siteRoot = "http://www.quovantero.com:" + std::to_string(site->Port());
    site->Serve("/command.html", qvtest::HttpResponse::Text(kCommandPage, "text/html"));

    // The main window the pages reach: its settings and the frame's control bar.
    main = new CMainDialog(nullptr, 0, 1);
    main->m_pSettings = new CAppSettings();
    main->m_pFrame = new CTabPagesViewer(main, DISPLAY_MODE_NONE);
    bar = new CPagesControlBar();
    main->m_pFrame->m_pControlBar = bar;
    app.m_pMainWnd = main;

    ASSERT_TRUE(holder.Create(IDD_POPUP, nullptr));
    holder.ModifyStyle(WS_CAPTION, 0);
    holder.MoveWindow(40, 60, 991, 429);
    holder.ShowWindow(SW_SHOW);
    std::filesystem::create_directories(kShots);
  }
  void TearDown() override {
    CloseScreen();
    holder.DestroyWindow();
    app.m_pMainWnd = nullptr;
    delete main;
    main = nullptr;
    site.reset();
    qvtest::ModalAnswers::Reset();
    programPath.reset();
    DataRootTest::TearDown();
  }

  void CloseScreen() {
    if (main && main->m_pFrame) main->m_pFrame->m_pPlayerScreen = nullptr;
    if (screen) screen->DestroyWindow();
    screen.reset();
  }

  // A player screen whose host is made as the start-up makes it, with the home link given.
  CPagesHost* StartHost(const std::string& homePage, BOOL connected) {
    CloseScreen();
    screen = std::make_unique<CPagesScreen>();
    if (!screen->Create(IDD_PLAYER_SCREEN, &holder)) return nullptr;
    screen->MoveViewer(0, 0, 991, 429);
    screen->ShowWindow(SW_SHOW);
    main->m_pFrame->m_pPlayerScreen = screen.get();
    const CString home = homePage.c_str();
    main->m_pSettings->SetBannerSource([home](CStringArray& keys, CStringArray& urls) {
      keys.Add("BT018");
      urls.Add(home);
      return TRUE;
    });
    main->m_pSettings->LoadUrlTable();
    if (!screen->CreateHTMLHost()) return nullptr;
    CPagesHost* host = screen->Host();
    host->connected = connected;
    host->SetPageURLs("", "");
    screen->NavigateHTML(PLAYER_HOME, main->m_pSettings->GetBT018Url());
    host->ShowMainPage();
    screen->ShowPlayer(PLAYER_HOME);
    return host;
  }

  static bool Shows(CHtmlCtrl& page, const std::string& title) {
    return qvtest::PumpUntil([&] { return page.GetLocationName() == title.c_str(); }, 15000);
  }

  // The colour in the middle of the player screen, as the screen shows it.
  COLORREF Middle() { return qvtest::GrabPixel(screen.get(), 495, 200); }

  CWinApp app{nullptr};
  std::string program;
  std::unique_ptr<qvtest::ScopedProgramPath> programPath;
  std::unique_ptr<qvtest::HttpTestServer> site;
  std::string siteRoot;
  CMainDialog* main = nullptr;
  CPagesControlBar* bar = nullptr;
  CDialog holder;
  std::unique_ptr<CPagesScreen> screen;
};

TEST_F(HTMLViewerPages, TheHomePageComesFromTheSiteOrTheLocalMainPageWhenItCannotBeReached) {
  struct Case {
    const char* what;
    bool served;     // the site answers
    BOOL connected;  // the machine's connection state
    const char* title;
    const char* shot;
  } cases[] = {
      {"the site answers", true, TRUE, "home page", "html-viewer-home.png"},
      {"the site cannot be reached", false, TRUE, "local main page", nullptr},
      {"the machine is offline", true, FALSE, "local main page", "html-viewer-offline.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A page of its own for each case, so that a late request of another case does not count.
    const std::string path = std::string("/home-") + std::to_string(&c - cases) + ".html";
    site->Serve(path, qvtest::HttpResponse::Text(Page("home page", "rgb(200,200,40)"), "text/html"));
    const std::string home = (c.served ? siteRoot : std::string("http://www.quovantero.com:9")) + path;  // 9: nobody listens
    CPagesHost* host = StartHost(home, c.connected);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(Shows(host->m_mainPage, c.title)) << host->m_mainPage.GetLocationName().GetString();
    EXPECT_TRUE(host->m_mainPage.IsWindowVisible());
    EXPECT_TRUE(host->m_bMainPageLoaded);
    size_t asked = 0;
    for (const qvtest::HttpRequest& r : site->Requests()) asked += r.path == path;
    EXPECT_EQ(asked > 0, c.served && c.connected) << "offline, the site is not asked";
    if (c.shot) {
      qvtest::Pump(200);
      qvtest::GrabbedWindow(screen.get()).Save(kShots + c.shot);
    }
  }
}

TEST_F(HTMLViewerPages, OfflineAfterTheHomePageTheIdleTickFallsBackToTheLocalPageAndTheNotice) {
  site->Serve("/home.html", qvtest::HttpResponse::Text(Page("home page", "rgb(200,200,40)"), "text/html"));
  CPagesHost* host = StartHost(siteRoot + "/home.html", TRUE);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(Shows(host->m_mainPage, "home page"));

  host->m_bOnline = FALSE;  // the last check is forgotten: the tick asks again
  host->connected = FALSE;
  host->OnTimer(IDT_HTML_CONNECTION);
  EXPECT_TRUE(Shows(host->m_mainPage, "local error page"));
  EXPECT_EQ(bar->commands, std::vector<UINT>{IDC_CTRL_STOP});
  ASSERT_NE(screen->m_pInfoPage, nullptr);
  EXPECT_TRUE(screen->m_pInfoPage->IsWindowVisible());
  EXPECT_EQ(screen->m_pInfoPage->m_strTitle, "Quovantero is unable to connect to the internet.");
  EXPECT_EQ(screen->GetShownKind(), PLAYER_LOADING);
  qvtest::Pump(200);
  qvtest::GrabbedWindow(screen.get()).Save(kShots + "html-viewer-offline-notice.png");
}

TEST_F(HTMLViewerPages, TheTransferPageTakesItsStation) {
  CPagesHost* host = StartHost(siteRoot + "/home.html", FALSE);
  ASSERT_NE(host, nullptr);
  host->NavigatePage(PLAYER_HTML_INFO, host->GetLocalPage(IDS_LOCAL_TRANSFER_PAGE), "SSN7");
  screen->ShowPlayer(PLAYER_HTML_INFO);
  EXPECT_TRUE(Shows(host->m_transferPage, "transfer SSN7"));
  EXPECT_TRUE(host->m_transferPage.IsWindowVisible());
  EXPECT_TRUE(screen->IsPlaying(PLAYER_HTML)) << "the transfer page shown counts as playing";
}

TEST_F(HTMLViewerPages, APageStartsThePlayRequestOnlyFromTheProgramsPagesAndWithAGoodSN) {
  CPagesHost* host = StartHost(siteRoot + "/home.html", FALSE);
  ASSERT_NE(host, nullptr);
  const std::string local = CHTMLViewer::LocalPageAddress(program.c_str(), "HelpFiles/command.html").GetString();
  const std::string foreign = site->Url("/command.html");
  struct Case {
    const char* what;
    std::string page;
    bool browserMode;  // opened as a video search
    const char* command;
    const char* played;  // "" none
  } cases[] = {
      {"the program's site", siteRoot + "/command.html", false, "play:SSN12", "SSN12"},
      {"the prefix in capitals", siteRoot + "/command.html", false, "PLAY:SSN12", "SSN12"},
      {"a local page of the program", local, false, "play:USSN00001", "USSN00001"},
      {"an SN that is no SN", siteRoot + "/command.html", false, "play:SSN1\"--", ""},
      {"an SN too long", siteRoot + "/command.html", false, "play:ABCDEFGHIJKLMNOPQRSTU", ""},
      {"a page not of the program", foreign, true, "play:SSN13", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->played.clear();
    std::string address = c.page + "?when=" + (c.browserMode ? "navigate" : "reload") + "&cmd=";
    for (const char* p = c.command; *p; ++p) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", (unsigned char)*p);
      address += hex;
    }
    if (c.browserMode) {
      // The foreign page is first shown without a command, so it is the page that asks.
      const std::string quiet = c.page + "?when=none";
      host->NavigatePage(PLAYER_HTML, quiet.c_str(), "VIDEOSEARCH");
      ASSERT_TRUE(qvtest::PumpUntil(
          [&] { return host->m_webPage.GetLocationURL() == quiet.c_str() && !host->m_webPage.GetBusy(); }, 15000));
    }
    host->NavigatePage(PLAYER_HTML, address.c_str(), c.browserMode ? "VIDEOSEARCH" : "");
    screen->ShowPlayer(PLAYER_HTML);
    // A "play:" is cancelled whatever becomes of it.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !host->m_webPage.m_bNavigate; }, 15000));
    EXPECT_EQ(bar->played, c.played[0] ? std::vector<std::string>{c.played} : std::vector<std::string>{});
  }
}

TEST_F(HTMLViewerPages, TheScreenSwitchesBetweenThePageHostAndAMediaHost) {
  CPagesHost* host = StartHost(siteRoot + "/home.html", FALSE);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(Shows(host->m_mainPage, "local main page"));
  ASSERT_TRUE(screen->CreateWMPHost());
  site->Serve("/station.html", qvtest::HttpResponse::Text(Page("station", "rgb(200,40,200)"), "text/html"));

  // A page station plays: the web page shows.
  screen->Play(-1, PLAYER_HTML, (siteRoot + "/station.html").c_str(), 0, "Page Station", "SSN5", 1);
  screen->ShowPlayer(PLAYER_HTML);
  ASSERT_TRUE(Shows(host->m_webPage, "station"));
  qvtest::Pump(300);
  EXPECT_TRUE(host->IsWindowVisible() && host->m_webPage.IsWindowVisible() && !host->m_mainPage.IsWindowVisible());
  EXPECT_EQ(Middle(), RGB(200, 40, 200));
  qvtest::GrabbedWindow(screen.get()).Save(kShots + "html-viewer-page-station.png");

  // A media station takes over: the page is blanked and its host hidden.
  screen->Play(-1, PLAYER_WMP, QV_BINARY_DIR "/test-media/clip.ts", 1, "Media Station", "SSN6", 1);
  screen->ShowPlayer(PLAYER_WMP);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return host->m_webPage.GetLocationURL() == "about:blank"; }, 15000));
  EXPECT_FALSE(host->IsWindowVisible());
  EXPECT_TRUE(screen->m_pWMPViewer->IsWindowVisible());
  EXPECT_EQ(screen->GetShownKind(), PLAYER_WMP);
  qvtest::Pump(300);
  EXPECT_NE(Middle(), RGB(200, 40, 200));

  // Stopped: the home page again.
  screen->StopMedia(PLAYER_WMP);
  screen->ShowPlayer(PLAYER_HOME);
  EXPECT_TRUE(host->IsWindowVisible() && host->m_mainPage.IsWindowVisible());
  EXPECT_FALSE(screen->m_pWMPViewer->IsWindowVisible());
  qvtest::Pump(300);
  EXPECT_EQ(Middle(), RGB(20, 120, 40));
}

}  // namespace
