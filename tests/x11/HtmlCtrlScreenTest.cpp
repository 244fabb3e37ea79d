// The HTML control with the real web engine: pages the tests write into the program's HelpFiles
// folder and pages of a loopback server (under its address, and under an accepted site's name,
// which the test environment maps to the loopback address). Page commands, pop-ups, the error
// page, the one refresh, keys, and the engine's processes after the program is gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "skin/HtmlCtrl.h"
#include "testing/ModalAnswers.h"
#include "testing/ProcessTree.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ScreenTesting.h"
#include "testing/TestSupport.h"
#include "ui/Ui.h"

namespace {

constexpr UINT kPageId = 1019;
constexpr int kLoadMs = 20000;

// Records what the control sees and what it does, and passes everything on.
class CRecordingHtmlCtrl : public CHtmlCtrl {
 public:
  std::vector<std::string> navigations;  // every address the hook saw
  std::vector<std::string> played;
  std::vector<std::string> commands;
  std::vector<std::string> completed;  // OnNavigateComplete2
  std::vector<std::string> failed;
  std::vector<std::string> menus;
  std::vector<UINT> keys;
  std::vector<std::string> titles;
  int filtered = 0;
  int newWindows = 0;

  void NavigateFiltered(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                        LPCSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0) override {
    ++filtered;
    CHtmlCtrl::NavigateFiltered(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLen);
  }
  void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                         LPCSTR lpszHeaders, BOOL* pbCancel) override {
    navigations.push_back(lpszURL);
    CHtmlCtrl::OnBeforeNavigate2(lpszURL, nFlags, lpszTargetFrameName, baPostedData, lpszHeaders, pbCancel);
  }
  void OnAppCmd(LPCSTR lpszWhat) override {
    commands.push_back(lpszWhat);
    CHtmlCtrl::OnAppCmd(lpszWhat);
  }
  void OnNavigateComplete2(LPCSTR strURL) override {
    completed.push_back(strURL);
    CHtmlCtrl::OnNavigateComplete2(strURL);
  }
  void OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel) override {
    failed.push_back(lpszURL);
    CHtmlCtrl::OnNavigateError(lpszURL, lpszFrame, dwError, pbCancel);
  }
  void OnNewWindow2(LPDISPATCH* ppDisp, BOOL* Cancel) override {
    ++newWindows;
    CHtmlCtrl::OnNewWindow2(ppDisp, Cancel);
  }
  void OnTitleChange(LPCSTR lpszText) override {
    titles.push_back(lpszText);
    CHtmlCtrl::OnTitleChange(lpszText);
  }
  HRESULT OnTranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override {
    if (lpMsg->message == WM_KEYDOWN) keys.push_back((UINT)lpMsg->wParam);
    return CHtmlCtrl::OnTranslateAccelerator(lpMsg, pguidCmdGroup, nCmdID);
  }
  size_t CountCompleted(const std::string& part) const {
    size_t n = 0;
    for (const std::string& s : completed) n += s.find(part) != std::string::npos;
    return n;
  }
  bool Saw(const std::string& address) const {
    for (const std::string& s : navigations)
      if (s == address) return true;
    return false;
  }

 protected:
  BOOL PlayStationFromPage(const CString& strSN) override {
    played.push_back((LPCSTR)strSN);
    return TRUE;
  }
  BOOL ShowHostContextMenu(CPoint point) override {
    menus.push_back("menu");
    return TRUE;
  }
};

// The placeholder static a dialog template would have: a window without an object of the program.
bool AddPlaceholder(CWnd* pParent, const CRect& rect) {
  CStatic placeholder;
  if (!placeholder.Create("", WS_CHILD | WS_VISIBLE, rect, pParent, kPageId)) return false;
  placeholder.Detach();
  return true;
}

// A pop-up window with the placeholder static the control replaces.
class HtmlCtrlScreenTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    m_program = Root() + "/prog";
    std::filesystem::create_directories(m_program + "/HelpFiles");
    m_path = std::make_unique<qvtest::ScopedProgramPath>(m_program + "/quovantero");
    ASSERT_TRUE(m_host.CreateEx(WS_EX_TOOLWINDOW, nullptr, "pages", WS_POPUP, 40, 40, 420, 320, nullptr, nullptr));
    ASSERT_TRUE(AddPlaceholder(&m_host, CRect(10, 10, 410, 310)));
    m_host.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(m_ctrl.CreateFromStatic(kPageId, &m_host));
    qvtest::ModalAnswers::Reset();
  }
  void TearDown() override {
    if (m_ctrl.GetSafeHwnd()) m_ctrl.DestroyWindow();
    if (m_host.GetSafeHwnd()) m_host.DestroyWindow();
    qvtest::Pump(50);
    qvtest::ResetUiState();
    m_path.reset();
    DataRootTest::TearDown();
  }
  // Writes a page into HelpFiles; its file address.
  std::string HelpPage(const std::string& name, const std::string& html) {
    qvtest::WriteFile(m_program + "/HelpFiles/" + name, html);
    return "file://" + m_program + "/HelpFiles/" + name;
  }
  bool WaitCompleted(const std::string& part, size_t n = 1) {
    return qvtest::PumpUntil([&] { return m_ctrl.CountCompleted(part) >= n; }, kLoadMs);
  }

  std::string m_program;
  std::unique_ptr<qvtest::ScopedProgramPath> m_path;
  CWnd m_host;
  CRecordingHtmlCtrl m_ctrl;
};

int XdoTool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

// A page that follows one address as soon as it is shown: through a link, or by a script.
std::string CommandPage(const std::string& address, bool byScript) {
  std::string quoted;
  for (char c : address) quoted += c == '\'' ? std::string("\\x27") : std::string(1, c);
  std::string script = byScript ? "location.href = '" + quoted + "';"
                                : "var a = document.createElement('a'); a.href = '" + quoted +
                                      "'; document.body.appendChild(a); a.click();";
  return "<html><body><script>" + script + "</script></body></html>";
}

TEST_F(HtmlCtrlScreenTest, TakesThePlaceAndIdOfItsStatic) {
  EXPECT_EQ(m_ctrl.GetDlgCtrlID(), (int)kPageId);
  EXPECT_EQ(m_host.GetDlgItem(kPageId), &m_ctrl);
  CRect rc;
  m_ctrl.GetWindowRect(&rc);
  m_host.ScreenToClient(&rc);
  EXPECT_EQ(rc, CRect(10, 10, 410, 310));
  EXPECT_TRUE(m_ctrl.IsWindowVisible());
  EXPECT_STREQ(m_ctrl.GetRuntimeClass()->m_lpszClassName, "CHtmlCtrl");
  CHtmlCtrl none;
  EXPECT_FALSE(none.CreateFromStatic(4711, &m_host));
}

TEST_F(HtmlCtrlScreenTest, ThePageFillsTheControlFollowsItAndGoesWithTheDialog) {
  const COLORREF green = RGB(0, 255, 0);
  std::string page = HelpPage("green.html", "<html><body style='margin:0;background:#00ff00'></body></html>");
  m_ctrl.MoveWindow(10, 10, 200, 150);
  m_ctrl.NavigateFiltered(page.c_str());
  ASSERT_TRUE(WaitCompleted("green.html", 2));
  CRect rc;
  m_ctrl.GetWindowRect(&rc);
  auto screenAt = [](int x, int y) { return qvtest::GrabScreen().At(x, y); };
  EXPECT_TRUE(qvtest::PumpUntil([&] { return screenAt(rc.left + 195, rc.top + 145) == green; }, kLoadMs));
  m_ctrl.MoveWindow(10, 10, 400, 300);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return screenAt(rc.left + 395, rc.top + 295) == green; }, kLoadMs));
  m_host.ShowWindow(SW_HIDE);
  EXPECT_FALSE(m_ctrl.IsWindowVisible());
  EXPECT_TRUE(qvtest::PumpUntil([&] { return screenAt(rc.left + 100, rc.top + 100) != green; }, kLoadMs));
  m_host.DestroyWindow();
  EXPECT_EQ(m_ctrl.GetSafeHwnd(), nullptr);
  EXPECT_EQ(m_ctrl.m_pBrowserApp, nullptr);
}

struct CommandCase {
  const char* name;
  const char* source;  // "help": a HelpFiles page, "site": an accepted site's page, "other": another site's
  const char* address;
  bool byScript;
  const char* played;  // the SN played, nullptr when nothing may be
};

TEST_F(HtmlCtrlScreenTest, PlayCommandsStartOnlyGoodSNsFromTheProgramsPages) {
  qvtest::HttpTestServer server;
  const CommandCase cases[] = {
      {"link on a HelpFiles page", "help", "play:SSN12", false, "SSN12"},
      {"script on a HelpFiles page, prefix in capitals", "help", "PLAY:USSN7", true, "USSN7"},
      {"link on an accepted site's page", "site", "play:SSN5", false, "SSN5"},
      {"SN with a quote", "help", "play:SSN1'x", false, nullptr},
      {"SN too long", "help", "play:SSN123456789012345678", true, nullptr},
      {"link on another site's page", "other", "play:SSN12", false, nullptr},
      {"script on another site's page", "other", "play:SSN12", true, nullptr},
  };
  int n = 0;
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_ctrl.navigations.clear();
    m_ctrl.played.clear();
    std::string name = "command" + std::to_string(++n) + ".html";
    std::string html = CommandPage(c.address, c.byScript);
    std::string url;
    if (std::string(c.source) == "help") {
      url = HelpPage(name, html);
    } else {
      server.Serve("/" + name, qvtest::HttpResponse::Text(html, "text/html"));
      url = std::string(c.source) == "site" ? "http://www.quovantero.tv:" + std::to_string(server.Port()) + "/" + name
                                            : server.Url("/" + name);
    }
    m_ctrl.m_bBrowserMode = std::string(c.source) == "other";
    m_ctrl.NavigateFiltered(url.c_str());
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] {
          for (const std::string& s : m_ctrl.navigations)
            if (s.rfind("play:", 0) == 0) return true;
          return false;
        },
        kLoadMs));
    // Every command the page gave (it gives one each time it is shown) played the same SN, or none did.
    ASSERT_EQ(m_ctrl.played.empty(), c.played == nullptr);
    for (const std::string& sn : m_ctrl.played) EXPECT_EQ(sn, c.played);
  }
}

// The program opens another site's page while one of its own is shown (and may still be refreshed,
// or still be giving its own command): the new page's command, given while it loads, is not the
// shown page's.
TEST_F(HtmlCtrlScreenTest, ACommandFromAForeignPageOpenedAfterAProgramPageIsRefused) {
  qvtest::HttpTestServer server;
  const struct {
    const char* name;
    const char* shown;        // "site": an accepted site's page, "help": a HelpFiles page
    const char* shownPlays;   // the shown page's own command, nullptr for none
    bool shownInBrowserMode;  // outside it the shown page is refreshed once when it has loaded
    bool byScript;            // how the foreign page gives its command
  } cases[] = {
      {"script after an accepted site's page", "site", nullptr, false, true},
      {"script after an accepted site's page in browser mode", "site", nullptr, true, true},
      {"link after an accepted site's page", "site", nullptr, false, false},
      {"script after a HelpFiles page", "help", nullptr, true, true},
      {"script after an accepted site's page that played", "site", "play:SSN5", false, true},
      {"link after an accepted site's page that played by script", "site", "play:SSN5", true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = std::to_string(++n) + ".html";
    std::string html = c.shownPlays ? CommandPage(c.shownPlays, !c.byScript) : "<p>shown</p>";
    std::string shown;
    if (std::string(c.shown) == "help") {
      shown = HelpPage("shown" + name, html);
    } else {
      server.Serve("/shown" + name, qvtest::HttpResponse::Text(html, "text/html"));
      shown = "http://www.quovantero.tv:" + std::to_string(server.Port()) + "/shown" + name;
    }
    m_ctrl.m_bBrowserMode = c.shownInBrowserMode;
    m_ctrl.completed.clear();
    m_ctrl.NavigateFiltered(shown.c_str());
    if (c.shownPlays)
      ASSERT_TRUE(qvtest::PumpUntil([&] { return m_ctrl.Saw(c.shownPlays); }, kLoadMs));
    else
      ASSERT_TRUE(WaitCompleted("shown" + name));
    m_ctrl.m_bBrowserMode = TRUE;
    m_ctrl.navigations.clear();
    m_ctrl.played.clear();
    server.Serve("/foreign" + name, qvtest::HttpResponse::Text(CommandPage("play:SSN13", c.byScript), "text/html"));
    m_ctrl.NavigateFiltered(server.Url("/foreign" + name).c_str());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_ctrl.Saw("play:SSN13"); }, kLoadMs));
    for (const std::string& sn : m_ctrl.played) EXPECT_NE(sn, "SSN13");
  }
}

// An accepted site's page with an advertisement in it: a frame of another site (a second server,
// reached by its address) whose links and scripts aim at the top document. A user's click in the
// frame gives the frame the right to navigate the top; its command is still not the page's.
TEST_F(HtmlCtrlScreenTest, ACommandIsObeyedOnlyWhenTheProgramsPageItselfGivesIt) {
  qvtest::HttpTestServer site, ads;
  const std::string block = "display:block;margin:0;height:60px;";
  ads.Serve("/ad.html", qvtest::HttpResponse::Text(
                            "<html><body style='margin:0'>"
                            "<a target='_top' href='play:SSN13' style='" + block + "background:#ff0000'>ad</a>"
                            "<div onclick=\"top.location='play:SSN14'\" style='" + block + "background:#0000ff'>ad</div>"
                            "<a target='_top' href='app:Hello' style='" + block + "background:#ff00ff'>ad</a>"
                            "</body></html>",
                            "text/html"));
  // The top row: the page's own command, and its links to a page of its own site and to one of
  // another site, each of which the server answers with a redirect to a command.
  ads.Serve("/redirect", qvtest::HttpResponse::Redirect("play:SSN16"));
  site.Serve("/redirect", qvtest::HttpResponse::Redirect("play:SSN17"));
  const std::string cell = "display:block;float:left;margin:0;width:125px;height:60px;";
  const std::string top =
      "<html><body style='margin:0'><div style='height:60px'>"
      "<a href='play:SSN5' style='" + cell + "background:#00ff00'>own</a>"
      "<a href='/redirect' style='" + cell + "background:#008000'>site</a>"
      "<a href='" + ads.Url("/redirect") + "' style='" + cell + "background:#800000'>away</a></div>"
      "<iframe src='" + ads.Url("/ad.html") + "' style='display:block;border:0;width:400px;height:180px'></iframe>"
      "<iframe sandbox='allow-scripts allow-top-navigation' style='display:block;border:0;width:400px;height:60px'"
      " srcdoc=\"<a target='_top' href='play:SSN15' style='" + block + "background:#00ffff'>boxed</a>\"></iframe>"
      "</body></html>";
  site.Serve("/top.html", qvtest::HttpResponse::Text(top, "text/html"));
  const std::string url = "http://www.quovantero.tv:" + std::to_string(site.Port()) + "/top.html";
  m_ctrl.NavigateFiltered(url.c_str());
  ASSERT_TRUE(WaitCompleted("top.html", 2));
  CRect rc;
  m_ctrl.GetWindowRect(&rc);
  auto screenAt = [&](int x, int y) { return qvtest::GrabScreen().At(rc.left + x, rc.top + y); };
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] { return screenAt(200, 90) == RGB(255, 0, 0) && screenAt(200, 270) == RGB(0, 255, 255); }, kLoadMs));

  const struct {
    const char* name;
    int x, y;  // where the user clicks, from the control's corner
    const char* address;
    const char* played;  // nullptr: nothing may be played
    const char* command;  // the "app:" command run, nullptr for none
  } cases[] = {
      {"the page's own link", 60, 30, "play:SSN5", "SSN5", nullptr},
      {"the page's link to its site, redirected to a command", 190, 30, "play:SSN17", "SSN17", nullptr},
      {"the page's link to another site, redirected to a command", 310, 30, "play:SSN16", nullptr, nullptr},
      {"a link of the foreign frame aimed at the top", 200, 90, "play:SSN13", nullptr, nullptr},
      {"a script of the foreign frame on the click", 200, 150, "play:SSN14", nullptr, nullptr},
      {"a command link of the foreign frame", 200, 210, "app:Hello", nullptr, nullptr},
      {"a sandboxed frame of the page itself", 200, 270, "play:SSN15", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_ctrl.navigations.clear();
    m_ctrl.played.clear();
    m_ctrl.commands.clear();
    m_ctrl.failed.clear();
    qvtest::ModalAnswers::Reset();
    ASSERT_EQ(XdoTool("mousemove " + std::to_string(rc.left + c.x) + " " + std::to_string(rc.top + c.y) + " click 1"), 0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_ctrl.Saw(c.address); }, kLoadMs));
    qvtest::PumpUntil([&] { return !m_ctrl.GetBusy(); }, kLoadMs);
    EXPECT_EQ(m_ctrl.played, c.played ? std::vector<std::string>{c.played} : std::vector<std::string>{});
    EXPECT_EQ(m_ctrl.commands, c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{});
    EXPECT_TRUE(qvtest::ModalAnswers::Asked().empty());
    // Nothing visible: the page and its frames stay as they were, no error page.
    EXPECT_TRUE(m_ctrl.failed.empty());
    EXPECT_STREQ((LPCSTR)m_ctrl.GetLocationURL(), url.c_str());
    EXPECT_TRUE(qvtest::PumpUntil(
        [&] { return screenAt(60, 30) == RGB(0, 255, 0) && screenAt(200, 90) == RGB(255, 0, 0); }, 2000));
  }
}

TEST_F(HtmlCtrlScreenTest, AppCommandsRunFromTheProgramsPagesOnly) {
  qvtest::HttpTestServer server;
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  main.ShowWindow(SW_SHOWNA);
  CWinApp app(nullptr);
  app.m_pMainWnd = &main;
  // (Minimising and the beep have no effect a bare X server shows: the command reaching its
  // handler, and no box, is what is seen of them.)
  // A command past its bound reaches the handler and the box cut, with an ellipsis.
  const std::string endless(100000, 'W');
  const std::string cut = endless.substr(0, kMaxPageCommandBytes) + "\xE2\x80\xA6";
  struct Case {
    std::string command;
    bool fromHelpPage;
    const char* box;  // the text of the "Unexpected Command" box, nullptr for none
    std::string reached = "";  // the command the handler gets, when not the command itself
  } cases[] = {
      {"Beep", true, nullptr},
      {"minimise", true, "minimise"},
      {"Hello", true, "Hello"},
      {"Minimise", true, nullptr},
      {endless, true, cut.c_str(), cut},
      {"Minimise", false, nullptr},
      {"Hello", false, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.substr(0, 20));
    m_ctrl.navigations.clear();
    m_ctrl.commands.clear();
    qvtest::ModalAnswers::Reset();
    std::string address = std::string("app:") + c.command;
    std::string name = "app" + std::to_string(++n) + ".html";
    std::string url;
    if (c.fromHelpPage) {
      url = HelpPage(name, CommandPage(address, false));
    } else {
      server.Serve("/" + name, qvtest::HttpResponse::Text(CommandPage(address, false), "text/html"));
      url = server.Url("/" + name);
    }
    m_ctrl.m_bBrowserMode = !c.fromHelpPage;
    m_ctrl.NavigateFiltered(url.c_str());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_ctrl.Saw(address); }, kLoadMs));
    EXPECT_EQ(m_ctrl.commands.empty(), !c.fromHelpPage);
    for (const std::string& cmd : m_ctrl.commands) EXPECT_EQ(cmd, c.reached.empty() ? c.command : c.reached);
    const auto& asked = qvtest::ModalAnswers::Asked();
    if (c.box) {
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked[0].text, c.box);
      EXPECT_EQ(asked[0].caption, "Unexpected Command");
      EXPECT_EQ(asked[0].type & 0xF0u, (UINT)MB_ICONQUESTION);
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

TEST_F(HtmlCtrlScreenTest, PopUpsAreRefused) {
  qvtest::HttpTestServer server;
  server.Serve("/popup.html", qvtest::HttpResponse::Text("<p>popup</p>", "text/html"));
  std::string popup = server.Url("/popup.html");
  std::string next = HelpPage("next.html", "<p>next</p>");
  std::string page = HelpPage("opener.html", "<html><body><a id='p' target='_blank' href='" + popup +
                                                 "'>p</a><script>document.getElementById('p').click();"
                                                 "window.open('" + popup + "');location.href='" + next +
                                                 "';</script></body></html>");
  m_ctrl.m_bBrowserMode = TRUE;
  m_ctrl.NavigateFiltered(page.c_str());
  ASSERT_TRUE(WaitCompleted("next.html"));
  EXPECT_GE(m_ctrl.newWindows, 1);
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_FALSE(m_ctrl.Saw(popup));
}

TEST_F(HtmlCtrlScreenTest, AFailedNavigationOpensTheErrorPageWithItsParameterOnce) {
  std::string error = HelpPage("transferError.html", "<p>error</p>");
  std::string refused = "http://127.0.0.1:" + std::to_string(qvtest::RefusedPort()) + "/station";
  m_ctrl.m_strErrorPage = error.c_str();
  m_ctrl.m_strErrorParam = "?station=SSN9";
  m_ctrl.m_bBrowserMode = TRUE;
  m_ctrl.NavigateFiltered(refused.c_str());
  ASSERT_TRUE(WaitCompleted("transferError.html?station=SSN9"));
  EXPECT_EQ(m_ctrl.filtered, 2);
  EXPECT_STREQ((LPCSTR)m_ctrl.GetLocationURL(), (error + "?station=SSN9").c_str());

  // An error page that fails itself is not opened again.
  m_ctrl.failed.clear();
  m_ctrl.m_strErrorPage = ("file://" + m_program + "/HelpFiles/missing.html").c_str();
  m_ctrl.NavigateFiltered(refused.c_str());
  ASSERT_TRUE(qvtest::PumpUntil([&] { return m_ctrl.failed.size() >= 2; }, kLoadMs));
  std::string next = HelpPage("after.html", "<p>after</p>");
  m_ctrl.NavigateFiltered(next.c_str());
  ASSERT_TRUE(WaitCompleted("after.html"));
  EXPECT_EQ(m_ctrl.failed.size(), 2u);
  EXPECT_EQ(m_ctrl.filtered, 5);
}

TEST_F(HtmlCtrlScreenTest, OneCompleteRefreshAfterEachFilteredNavigationOutsideBrowserMode) {
  std::string first = HelpPage("first.html", "<p>first</p>");
  std::string second = HelpPage("second.html", "<p>second</p>");
  for (BOOL browserMode : {FALSE, TRUE}) {
    SCOPED_TRACE(browserMode ? "browser mode" : "program pages");
    m_ctrl.completed.clear();
    m_ctrl.m_bBrowserMode = browserMode;
    m_ctrl.NavigateFiltered(first.c_str());
    ASSERT_TRUE(WaitCompleted("first.html", browserMode ? 1 : 2));
    m_ctrl.NavigateFiltered(second.c_str());
    ASSERT_TRUE(WaitCompleted("second.html", browserMode ? 1 : 2));
    EXPECT_EQ(m_ctrl.CountCompleted("first.html"), browserMode ? 1u : 2u);
    EXPECT_EQ(m_ctrl.m_bRefreshed, !browserMode);
  }
}

TEST_F(HtmlCtrlScreenTest, RefusedAddressesAreNotOpened) {
  std::string shown = HelpPage("shown.html", "<p>shown</p>");
  std::string secret = m_program + "/secret.html";
  qvtest::WriteFile(secret, "<p>secret</p>");
  m_ctrl.NavigateFiltered(shown.c_str());
  ASSERT_TRUE(WaitCompleted("shown.html", 2));
  for (std::string refused : {"file://" + secret, std::string("http://other.example/"),
                              std::string("javascript:document.title='x'"), std::string("play:SSN1")}) {
    m_ctrl.NavigateFiltered(refused.c_str());
    EXPECT_FALSE(m_ctrl.Saw(refused)) << refused;
  }
  // A HelpFiles page cannot load a local file from outside the folder either.
  std::string probe = HelpPage("probe.html",
                               "<html><body><img src='file://" + secret + "' onerror=\"document.title='blocked'\""
                               " onload=\"document.title='loaded'\"></body></html>");
  m_ctrl.NavigateFiltered(probe.c_str());
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] {
        for (const std::string& t : m_ctrl.titles)
          if (t == "blocked" || t == "loaded") return true;
        return false;
      },
      kLoadMs));
  for (const std::string& t : m_ctrl.titles) EXPECT_NE(t, "loaded");
}

TEST_F(HtmlCtrlScreenTest, ARightClickShowsTheProgramsMenuNeverTheBrowsers) {
  std::string page = HelpPage("menu.html", "<html><body style='height:100%'><p>menu</p></body></html>");
  for (BOOL browserMode : {FALSE, TRUE}) {
    m_ctrl.menus.clear();
    m_ctrl.m_bBrowserMode = browserMode;
    m_ctrl.NavigateFiltered(page.c_str());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !m_ctrl.GetBusy() && m_ctrl.CountCompleted("menu.html") > 0; }, kLoadMs));
    CRect rc;
    m_ctrl.GetWindowRect(&rc);
    ASSERT_EQ(XdoTool("mousemove " + std::to_string(rc.left + 120) + " " + std::to_string(rc.top + 80) + " click 3"), 0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !m_ctrl.menus.empty(); }, kLoadMs));
    EXPECT_EQ(m_ctrl.menus.size(), 1u);
  }
}

TEST_F(HtmlCtrlScreenTest, KeysReachThePageOnlyInBrowserMode) {
  std::string page = HelpPage("keys.html",
                              "<html><body><script>document.title='keys:';document.addEventListener('keydown',"
                              "e => document.title += e.key);</script></body></html>");
  m_ctrl.NavigateFiltered(page.c_str());
  ASSERT_TRUE(WaitCompleted("keys.html", 2));
  // Real input through the X server: a click into the page gives it the keyboard.
  CRect rc;
  m_ctrl.GetWindowRect(&rc);
  ASSERT_EQ(XdoTool("mousemove " + std::to_string(rc.left + 100) + " " + std::to_string(rc.top + 100) + " click 1"), 0);
  ASSERT_EQ(XdoTool("key a"), 0);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !m_ctrl.keys.empty(); }, kLoadMs));
  EXPECT_EQ(m_ctrl.keys[0], (UINT)'A');
  m_ctrl.m_bBrowserMode = TRUE;
  ASSERT_EQ(XdoTool("key b"), 0);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return (LPCSTR)m_ctrl.GetLocationName() != std::string("keys:"); }, kLoadMs));
  EXPECT_STREQ((LPCSTR)m_ctrl.GetLocationName(), "keys:b");
}

// ---- the engine's processes --------------------------------------------------------------------

int ShowPageUntilEnded(const std::vector<std::string>& args);

// A program with a page shown; it says so in a file (args[1]), then waits to be killed, or ends
// by its own exit path once the file args[2] exists.
QV_CHILD_MAIN(html_page_shown) {
  if (args.size() < 4) return 2;
  int argc = 1;
  char name[] = "html-page";
  char* argv[] = {name, nullptr};
  qvtest::CreateApplication(argc, argv);
  int code = ShowPageUntilEnded(args);
  qvtest::Pump(50);
  qvtest::DestroyApplication();
  return code;
}

int ShowPageUntilEnded(const std::vector<std::string>& args) {
  qvtest::ScopedProgramPath program(args[3]);
  CWnd host;
  CHtmlCtrl ctrl;
  if (!host.CreateEx(WS_EX_TOOLWINDOW, nullptr, "child", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr)) return 3;
  AddPlaceholder(&host, CRect(0, 0, 200, 150));
  host.ShowWindow(SW_SHOWNA);
  if (!ctrl.CreateFromStatic(kPageId, &host)) {
    host.DestroyWindow();
    return 4;
  }
  ctrl.NavigateFiltered(args[0].c_str());
  if (!qvtest::PumpUntil([&] { return ctrl.m_bRefreshed && !ctrl.GetBusy(); }, kLoadMs)) {
    ctrl.DestroyWindow();
    host.DestroyWindow();
    return 5;
  }
  qvtest::WriteFile(args[1], "shown");
  qvtest::PumpUntil([&] { return access(args[2].c_str(), F_OK) == 0; }, 60000);
  ctrl.DestroyWindow();
  host.DestroyWindow();
  return 0;
}

TEST_F(HtmlCtrlScreenTest, NoEngineProcessOutlivesTheProgramAlsoWhenItIsKilled) {
  std::string page = HelpPage("alive.html", "<p>alive</p>");
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "ended");
    std::string marker = Root() + (killed ? "/killed.txt" : "/ended.txt");
    std::string end = marker + ".end";
    pid_t child = qvtest::StartChild("html_page_shown", {page, marker, end, m_program + "/quovantero"});
    ASSERT_GT(child, 0);
    bool shown = qvtest::PumpUntil([&] { return access(marker.c_str(), F_OK) == 0; }, 30000);
    // The engine's helpers may still be starting when the page is first shown.
    std::set<pid_t> helpers;
    const bool engine = qvtest::PumpUntil(
        [&] { return qvtest::AnyRuns(helpers = qvtest::Descendants(child), "QtWebEngineProcess"); }, 20000);
    if (killed) kill(child, SIGKILL);
    else qvtest::WriteFile(end, "end");
    int code = qvtest::WaitChild(child, 20000);
    if (code < 0) kill(child, SIGKILL), qvtest::WaitChild(child, 5000);
    EXPECT_EQ(code, killed ? 128 + SIGKILL : 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(engine);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return qvtest::AllGone(helpers); }, 15000));
    qvtest::KillAlive(helpers);  // leave nothing behind, whatever the outcome
  }
}

}  // namespace
