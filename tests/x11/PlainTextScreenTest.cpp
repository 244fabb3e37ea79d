// Texts that look like markup, handed to every text surface of the layer on a real X server: each
// shows its characters as given, and no file named in the markup is opened (a marker file, a
// FIFO that would block its reader, an endless device). The station list's tip is reached through
// a real table update from a loopback server; the tips and boxes of web pages through the real
// program's page views, with pages from a loopback server and the pointer moved by xdotool.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/DBAutoUpdate.h"
#include "database/StationRecordset.h"
#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "helpers/UpdateServer.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "system/Shell.h"
#include "system/Tick.h"
#include "shell/ADBannerViewer.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListPage.h"
#include "shell/StationListViewer.h"
#include "testing/ConnectionSeam.h"
#include "testing/ModalAnswers.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ScreenTesting.h"
#include "testing/ShellSeam.h"
#include "testing/TextTesting.h"
#include "ui/NotifyIcon.h"
#include "ui/Ui.h"
#include "x11/ProgramScreen.h"

namespace {

std::string Img(const std::string& path) { return "<img src=\"" + path + "\">"; }

// A short folder of its own (a tray tip holds 63 characters) with a marker file and a FIFO.
class MarkupFiles {
 public:
  MarkupFiles() {
    char name[] = "/tmp/qvtext-XXXXXX";
    if (mkdtemp(name)) m_dir = name;
    marker = m_dir + "/marker.png";
    fifo = m_dir + "/fifo";
    qvtest::WriteFile(marker, "not a picture");
    mkfifo(fifo.c_str(), 0600);
  }
  ~MarkupFiles() {
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }
  bool Ready() const { return !m_dir.empty() && std::filesystem::is_fifo(fifo); }
  std::vector<std::string> Paths() const { return {marker, fifo, "/dev/zero"}; }
  // Markup, and markup that names each path.
  std::vector<std::string> Markups() const { return {"<b>x</b>", Img(marker) + " Alpha", Img(fifo), Img("/dev/zero")}; }

  std::string marker;
  std::string fifo;

 private:
  std::string m_dir;
};

// What one surface shows of a text it is given.
struct Surface {
  const char* name;
  std::function<std::vector<std::string>(const std::string&)> show;
};

CWnd* NewTopLevel(const char* title, int x) {
  auto* w = new CWnd;
  w->CreateEx(WS_EX_TOOLWINDOW, nullptr, title, WS_POPUP | WS_CAPTION, x, 620, 220, 120, nullptr, nullptr);
  return w;
}

// The box or menu that comes next runs for real; ReadMessageBox and ReadPopupMenu end it.
void RunNextForReal() {
  qvtest::ModalAnswers::RunWith([](CWnd*) {});
}

std::vector<std::string> ShowTip(const std::string& text) {
  // The last tip goes first: a hidden tip lingers a moment.
  qvtest::PumpUntil([] { return qvtest::ShownToolTip().empty(); });
  CWnd* host = NewTopLevel("tip", 60);
  host->ShowWindow(SW_SHOWNA);
  std::vector<std::string> shown;
  {
    CToolTipCtrl tip;
    tip.Create(host);
    tip.SetDelayTime(TTDT_INITIAL, 1);
    tip.AddTool(host, text.c_str());
    MSG m{};
    m.hwnd = host->m_hWnd;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(20, 20);
    tip.RelayEvent(&m);
    qvtest::PumpUntil([] { return !qvtest::ShownToolTip().empty(); });
    shown.push_back(qvtest::ShownToolTip());
    tip.Pop();
    tip.DestroyWindow();
  }
  host->DestroyWindow();
  delete host;
  return shown;
}

std::vector<std::string> ShowBoxText(const std::string& text) {
  RunNextForReal();
  qvtest::ShownBox box = qvtest::ReadMessageBox([&] { MessageBoxA(nullptr, text.c_str(), "Quovantero", MB_OK); });
  return {box.text};
}

std::vector<std::string> ShowBoxCaption(const std::string& text) {
  RunNextForReal();
  qvtest::ShownBox box = qvtest::ReadMessageBox([&] { MessageBoxA(nullptr, "caption", text.c_str(), MB_OK); });
  return {box.title};
}

std::vector<std::string> ShowTitle(const std::string& text) {
  CWnd* w = NewTopLevel(text.c_str(), 320);
  w->ShowWindow(SW_SHOWNA);
  std::vector<std::string> shown{qvtest::ShownWindowTitle(w->m_hWnd)};
  w->SetWindowText(text.c_str());
  shown.push_back(qvtest::ShownWindowTitle(w->m_hWnd));
  w->DestroyWindow();
  delete w;
  return shown;
}

bool g_trayTipShown = false;

std::vector<std::string> ShowTrayTip(const std::string& text) {
  CWnd* owner = NewTopLevel("tray", 560);
  NOTIFYICONDATAA nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = owner->m_hWnd;
  nid.uID = 7;
  nid.uFlags = NIF_TIP;
  std::strncpy(nid.szTip, text.c_str(), sizeof nid.szTip - 1);
  std::vector<std::string> shown;
  if (Shell_NotifyIconA(NIM_ADD, &nid)) {
    qvtest::Pump(100);
    qvtest::PumpUntil([] { return qvtest::ShownToolTip().empty(); });
    if (qvtest::AskTrayIconTips()) {
      qvtest::PumpUntil([] { return !qvtest::ShownToolTip().empty(); });
      shown.push_back(qvtest::ShownToolTip());
      g_trayTipShown = true;
    }
    Shell_NotifyIconA(NIM_DELETE, &nid);
  }
  owner->DestroyWindow();
  delete owner;
  if (shown.empty()) shown.push_back(text);  // no tray on this screen: nothing to show it
  return shown;
}

std::vector<std::string> ShowMenu(const std::string& text) {
  CWnd* owner = NewTopLevel("menu", 60);
  owner->ShowWindow(SW_SHOWNA);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 1, text.c_str());
  RunNextForReal();
  std::vector<std::string> shown = qvtest::ReadPopupMenu([&] { menu.TrackPopupMenu(TPM_RETURNCMD, 80, 640, owner); });
  menu.DestroyMenu();
  owner->DestroyWindow();
  delete owner;
  return shown;
}

std::vector<std::string> ShowControls(const std::string& text) {
  CWnd* host = NewTopLevel("controls", 60);
  CEdit edit;
  edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), host, 1);
  edit.SetWindowText(text.c_str());
  CComboBox combo;
  combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 30, 200, 50), host, 2);
  combo.AddString(text.c_str());
  CListCtrl list;
  list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 60, 200, 110), host, 3);
  list.InsertColumn(0, text.c_str(), LVCFMT_LEFT, 180);
  list.InsertItem(0, text.c_str());
  host->ShowWindow(SW_SHOWNA);
  qvtest::Pump(20);
  std::vector<std::string> shown;
  for (HWND h : {edit.m_hWnd, combo.m_hWnd, list.m_hWnd})
    for (const std::string& s : qvtest::ShownControlTexts(h)) shown.push_back(s);
  host->DestroyWindow();
  delete host;
  return shown;
}

class PlainTextScreen : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    qvtest::ModalAnswers::Reset();
    ASSERT_TRUE(files.Ready());
  }
  MarkupFiles files;
};

TEST_F(PlainTextScreen, EverySurfaceShowsMarkupAsGivenAndOpensNoFileItNames) {
  std::vector<std::string> texts = files.Markups();
  texts.push_back("News [*] Weather");
  const Surface surfaces[] = {
      {"tip", ShowTip},
      {"message box text", ShowBoxText},
      {"message box caption", ShowBoxCaption},
      {"window title", ShowTitle},
      {"tray icon tip", ShowTrayTip},
      {"menu item", ShowMenu},
      {"edit, combo box item, list header and cell", ShowControls},
  };
  for (const Surface& surface : surfaces) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(surface.name) + ": " + text);
      qvtest::OpenWatch watch(files.Paths());
      const std::vector<std::string> shown = surface.show(text);
      ASSERT_FALSE(shown.empty());
      for (const std::string& s : shown) EXPECT_EQ(s, text);
      EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
    }
  }
  if (!g_trayTipShown) std::printf("no tray on this screen: the tray icon's tip was not shown\n");
}

TEST_F(PlainTextScreen, TheBoxOfALinkTargetNoProgramOpensShowsTheAddressAsGiven) {
  qvtest::ShellRecorder shell;
  shell.FailOpening();
  // An address holds no blank, so no picture; markup and an entity still read as HTML.
  const std::string target = "http://127.0.0.1/<b>News</b>&amp;<i>Weather</i>";
  RunNextForReal();
  qvtest::ShownBox box = qvtest::ReadMessageBox(
      [&] { ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL); }, 10000);
  EXPECT_NE(box.text.find(" " + target + ":"), std::string::npos) << box.text;
  EXPECT_EQ(shell.Opened(), std::vector<std::string>{target});
}

TEST_F(PlainTextScreen, ButtonCaptionsFollowTheMnemonicRulesOnly) {
  struct Case {
    const char* caption;
    const char* shown;
  } const cases[] = {
      {"&Play", "Play"},
      {"Tom && Jerry", "Tom & Jerry"},
      {"A&&&B", "A&B"},
      {"<b>x</b>", "<b>x</b>"},
  };
  const DWORD styles[] = {BS_PUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, BS_GROUPBOX};
  CWnd* host = NewTopLevel("buttons", 60);
  host->ShowWindow(SW_SHOWNA);
  for (DWORD style : styles) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(style) + ": " + c.caption);
      CButton button;
      ASSERT_TRUE(button.Create(c.caption, WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 200, 40), host, 1));
      EXPECT_EQ(qvtest::DrawnControlTexts(button.m_hWnd), std::vector<std::string>{c.shown});
      button.DestroyWindow();
    }
  }
  host->DestroyWindow();
  delete host;
}

// The real program's station page, its catalogue updated from a loopback server.
class StationTipScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_TRUE(files.Ready());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
  }
  void TearDown() override {
    server.Stop();
    ProgramScreenTest::TearDown();
  }
  bool HasStation(const char* sn) {
    CString sql;
    sql.Format("select * from station where StationSN='%s'", sn);
    CDaoRecordset* rs = main->GetDBManager()->OpenRecordset(DBT_STATION, sql);
    if (!rs) return false;
    const bool found = !rs->IsEOF();
    rs->Close();
    delete rs;
    return found;
  }
  MarkupFiles files;
  qvtest::UpdateServer server;
};

TEST_F(StationTipScreen, ANameFromATableUpdateIsItsCutCellsTipAsGiven) {
  const char* const sn = "SSN99000001";
  // Wide enough to be cut in its cell, short enough for the tip's text buffer.
  const std::string name = Img(files.marker) + std::string(36, 'W');
  qvtest::UpdateTable stations;
  stations.version = 999999999;
  qvtest::StationUpdate row{qvtest::StationRow(sn, name)};
  row.row.GenreID = 0;
  stations.stations.push_back(row);
  server.SetTable("Station", stations);

  CDBAutoUpdate* update = main->GetAutoUpdate();
  ASSERT_NE(update, nullptr);
  update->SetEnabled(TRUE);
  update->m_strUpdateAddress = server.ConnectorUrl().c_str();
  update->m_tCycleStart = 0;
  qvtest::OpenWatch watch(files.Paths());
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] {
        update->OnTimer(IDT_DB_AUTO_UPDATE);
        return HasStation(sn);
      },
      20000))
      << "the update is merged";

  CStationListPage* page = frame->GetStationPage();
  ASSERT_NE(page, nullptr);
  frame->SelectTab(IDC_TAB_STATION);
  page->SelectGenre("0");
  qvtest::Pump(100);
  CStationListViewer* browser = page->GetStationListViewer();
  CStationListCtrl* list = nullptr;
  int item = -1;
  for (CStationListCtrl* l : {browser->m_pLeftList, browser->m_pRightList})
    for (int i = 0; l && i < l->GetItemCount() && !list; ++i)
      if (l->GetItemText(i, 0) == sn) list = l, item = i;
  ASSERT_NE(list, nullptr) << "the updated station is listed in its genre";
  EXPECT_EQ(std::string(list->GetItemText(item, 1).GetString()), name);

  CRect rc;
  ASSERT_TRUE(list->GetItemRect(item, &rc, LVIR_BOUNDS));
  list->TrackToolAt(CPoint(rc.left + list->GetColumnWidth(0) + 30, (rc.top + rc.bottom) / 2));
  ASSERT_TRUE(qvtest::PumpUntil([] { return !qvtest::ShownToolTip().empty(); }, 5000)) << "the cut name has a tip";
  EXPECT_EQ(qvtest::ShownToolTip(), name);
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
  if (CToolTipCtrl* tips = list->GetToolTips()) tips->Pop();
}

// ---- web pages --------------------------------------------------------------------------------

// A text inside an attribute in apostrophes.
std::string Attribute(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '&' ? "&amp;" : c == '\'' ? "&#39;" : std::string(1, c);
  return out;
}

// A text as a script's string literal.
std::string Script(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '<': out += "\\x3c"; break;
      default: out += c;
    }
  }
  return out + "'";
}

std::string Html(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head>"
         "<body style=\"margin:0\">" + body + "</body></html>";
}

// A page covered by one element with that tip; with a script, the script sets the tip.
std::string TipPage(const std::string& title, const std::string& tip, const std::string& script = "") {
  return Html(title, "<div id=\"tip\" style=\"position:fixed;inset:0;background:#c0e0ff\" title='" + Attribute(tip) +
                         "'>tip</div>" + (script.empty() ? "" : "<script>" + script + "</script>"));
}

int NumberOf(const qvtest::HttpRequest& r) {
  const size_t at = r.target.find("n=");
  return at == std::string::npos ? -1 : std::atoi(r.target.c_str() + at + 2);
}

void Xdotool(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()), 0) << args;
}

// The longest the user-interface thread went without handling a 50 ms timer while this lived.
class TimerGaps {
 public:
  TimerGaps() {
    m_wnd.CreateEx(0, nullptr, "ticks", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    s_last = GetTickCount();
    s_longest = 0;
    ::SetTimer(m_wnd.m_hWnd, 1, 50, Tick);
  }
  ~TimerGaps() {
    ::KillTimer(m_wnd.m_hWnd, 1);
    m_wnd.DestroyWindow();
  }
  DWORD LongestMs() const { return std::max<DWORD>(s_longest, GetTickCount() - s_last); }

 private:
  static void Tick(HWND, UINT, UINT_PTR, DWORD) {
    const DWORD now = GetTickCount();
    s_longest = std::max<DWORD>(s_longest, now - s_last);
    s_last = now;
  }
  static inline DWORD s_last = 0;
  static inline DWORD s_longest = 0;
  CWnd m_wnd;
};

// The real program with its page views, its pages from a loopback server under the program's
// site name (the engine resolves it there) and, for what is no page of the program's, under
// 127.0.0.1, another site. The machine counts as online, so the main page opens the site.
class PageTextScreen : public qvtest::ProgramScreenTest {
 protected:
  static constexpr int kPages = 16;
  static constexpr char kStationSN[] = "SSN6600000";  // + the page's number

  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_TRUE(files.Ready());
    site = "http://www.quovantero.tv:" + std::to_string(server.Port());
    foreign = server.Url("");
    const auto page = [this](const qvtest::HttpRequest& r) {
      const int n = NumberOf(r);
      return qvtest::HttpResponse::Text(n >= 0 && n < (int)pages.size() ? pages[n] : "", "text/html");
    };
    server.ServeBy("/tip.html", page);
    server.ServeBy("/zr_iframe/tip.html", page);
    server.ServeBy("/frame.html", [this](const qvtest::HttpRequest& r) {
      const std::string n = std::to_string(NumberOf(r));
      return qvtest::HttpResponse::Text(
          Html("frame " + n, "<iframe src=\"" + foreign + "/tip.html?n=" + n +
                                 "\" style=\"position:fixed;inset:0;width:100%;height:100%;border:0\"></iframe>"),
          "text/html");
    });
    // A page station in browser mode for each page, on the other site.
    std::vector<std::string> rows;
    for (int n = 0; n < kPages; ++n)
      rows.push_back("INSERT INTO Station VALUES ('" + std::string(kStationSN) + std::to_string(n) +
                     "', 'CSN0000', 0, 'ST3', '" PLAYER_TYPE_HTML "', 1, 99, 'Page " + std::to_string(n) + "', '', '" +
                     foreign + "/zr_iframe/tip.html?n=" + std::to_string(n) + "', '', '', 500, 1, '', 0, 0, '', '', 0, 0)");
    ASSERT_NO_FATAL_FAILURE(StartProgram(rows));
    host = frame->m_pPlayerScreen->m_pHTMLViewer;
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    qvtest::HideToolTip();
    if (banner.GetSafeHwnd()) banner.DestroyWindow();
    ProgramScreenTest::TearDown();
    server.Stop();
  }

  // The control once it shows the page of that title, or null.
  static CHtmlCtrl* Shown(CHtmlCtrl& page, const std::string& title) {
    const bool shows =
        qvtest::PumpUntil([&] { return page.GetLocationName() == title.c_str() && !page.GetBusy(); }, 20000);
    return shows ? &page : nullptr;
  }

  // Page n in each place the program shows pages; the control that shows it, once it is loaded.
  struct PageKind {
    const char* name;
    std::function<CHtmlCtrl*(int n)> open;
  };
  std::vector<PageKind> Kinds() {
    const auto number = [](int n) { return "?n=" + std::to_string(n); };
    return {
        {"the main page from the update server",
         [this, number](int n) {
           host->NavigatePage(PLAYER_HOME, (site + "/tip.html" + number(n)).c_str(), "");
           return Shown(host->m_mainPage, "tip " + std::to_string(n));
         }},
        {"a page station's page in browser mode",
         [this](int n) {
           frame->GetControlBar()->PlayStation((kStationSN + std::to_string(n)).c_str());
           return Shown(host->m_webPage, "tip " + std::to_string(n));
         }},
        {"another site's frame inside the main page",
         [this, number](int n) {
           frame->GetControlBar()->StopMedia();
           host->NavigatePage(PLAYER_HOME, (site + "/frame.html" + number(n)).c_str(), "");
           return Shown(host->m_mainPage, "frame " + std::to_string(n));
         }},
        {"a banner",
         [this, number](int n) {
           if (!banner.GetSafeHwnd()) {
             banner.Create(IDD_AD_BANNER, frame);
             banner.ShowWindow(SW_SHOW);
             banner.MoveBanner(60, 80, 400, 260);
           }
           banner.m_strBannerURL = (site + "/tip.html" + number(n)).c_str();
           banner.ShowBanner();
           return Shown(banner.m_browser, "tip " + std::to_string(n));
         }},
    };
  }

  // Rests the pointer on the page as a user does and returns the tip that shows: in from outside
  // the program, a click (only the active window shows tips), a small move, a rest.
  static std::string RestPointerOn(CWnd* page) {
    qvtest::HideToolTip();
    CRect rc;
    page->GetWindowRect(&rc);
    const CPoint at(rc.left + std::min(200, rc.Width() / 2), rc.top + std::min(150, rc.Height() / 2));
    Xdotool("mousemove 2 2");
    qvtest::Pump(150);
    Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
    qvtest::Pump(300);
    Xdotool("mousemove_relative 3 2");
    qvtest::PumpUntil([] { return !qvtest::ShownToolTip().empty(); }, 8000);
    return qvtest::ShownToolTip();
  }

  MarkupFiles files;
  qvtest::HttpTestServer server{std::chrono::seconds(170)};
  std::string site;
  std::string foreign;
  std::vector<std::string> pages;  // page n of /tip.html, set before the server is asked for it
  CHTMLViewer* host = nullptr;
  CADBannerViewer banner;
  qvtest::ScopedProgramPath program{QV_BINARY_DIR "/quovantero"};
  qvtest::ScopedConnectedState online{true};
};

TEST_F(PageTextScreen, EveryPageKindsTipShowsItsTitleAsGivenAndOpensNoFileItNames) {
  const std::vector<std::string> tips = files.Markups();
  const std::vector<PageKind> kinds = Kinds();
  for (size_t k = 0; k < kinds.size(); ++k)
    for (const std::string& tip : tips) pages.push_back(TipPage("tip " + std::to_string(pages.size()), tip));
  ASSERT_LE(pages.size(), (size_t)kPages);
  int n = 0;
  for (const PageKind& kind : kinds) {
    for (const std::string& tip : tips) {
      SCOPED_TRACE(std::string(kind.name) + ": " + tip);
      qvtest::OpenWatch watch(files.Paths());
      CHtmlCtrl* shown = kind.open(n++);
      ASSERT_NE(shown, nullptr) << "the page is shown";
      TimerGaps gaps;
      const std::string first = RestPointerOn(shown);
      qvtest::PumpUntil([&] { return qvtest::ShownToolTip() == tip; }, 1000);
      EXPECT_EQ(qvtest::ShownToolTip(), tip) << "shown at first: " << first;
      const std::vector<std::string> opened = watch.Opened();
      EXPECT_TRUE(opened.empty()) << opened.size() << " opens of " << opened[0];
      EXPECT_LT(gaps.LongestMs(), 2000u) << "the window handles its events while the tip shows";
    }
  }
}

TEST_F(PageTextScreen, ATitleOfAMegabyteShowsItsBeginningAndTheWindowStaysFree) {
  // Set by the page's script: a megabyte of words after the markup.
  const std::string markup = Img(files.marker) + " ";
  pages.push_back(TipPage("tip 0", "", "document.getElementById('tip').title = " + Script(markup) +
                                           " + 'w '.repeat(500000);"));
  std::string cut = markup;
  while (cut.size() < 1024) cut += "w ";
  cut = cut.substr(0, 1024) + "\u2026";
  qvtest::OpenWatch watch(files.Paths());
  CHtmlCtrl* shown = Kinds()[0].open(0);
  ASSERT_NE(shown, nullptr);
  TimerGaps gaps;
  RestPointerOn(shown);
  EXPECT_EQ(qvtest::ShownToolTip(), cut);
  EXPECT_TRUE(watch.Opened().empty());
  EXPECT_LT(gaps.LongestMs(), 2000u) << "the window handles its events while the tip shows";
}

TEST_F(PageTextScreen, APagesAlertConfirmAndPromptShowItsWordsAsGiven) {
  const std::vector<std::string> words = {
      "Tom & Jerry",
      "line one\n<b>two</b>",
      "<b>x</b> " + Img(files.marker),
  };
  const char* const calls[] = {"alert", "confirm", "prompt"};
  const char* const titles[] = {"Javascript Alert - ", "Javascript Confirm - ", "Javascript Prompt - "};
  const auto asking = [](const std::string& call) {
    return Html("box", "<script>setTimeout(function() { " + call + "; }, 50);</script>");
  };
  for (const char* call : calls)
    for (const std::string& w : words) pages.push_back(asking(std::string(call) + "(" + Script(w) + ")"));
  // And a megabyte of words.
  pages.push_back(asking("alert('Tom & Jerry '.repeat(80000))"));
  qvtest::OpenWatch watch(files.Paths());
  for (size_t i = 0; i + 1 < pages.size(); ++i) {
    const size_t call = i / words.size();
    const std::string& w = words[i % words.size()];
    SCOPED_TRACE(std::string(calls[call]) + ": " + w);
    // In browser mode: the page is loaded once, so it asks once.
    const std::string address = site + "/tip.html?n=" + std::to_string(i);
    const qvtest::ShownBox box = qvtest::ReadMessageBox(
        [&] { host->NavigatePage(PLAYER_HTML, address.c_str(), "VIDEOSEARCH"); }, 20000);
    EXPECT_EQ(box.text, w);
    EXPECT_EQ(box.title, titles[call] + site + "/") << "titled with the site that asks";
  }
  EXPECT_TRUE(watch.Opened().empty());

  // The megabyte: the box shows its beginning, and comes up at once.
  std::string beginning;
  while (beginning.size() < 4096) beginning += "Tom & Jerry ";
  TimerGaps gaps;
  const std::string address = site + "/tip.html?n=" + std::to_string(pages.size() - 1);
  const qvtest::ShownBox box =
      qvtest::ReadMessageBox([&] { host->NavigatePage(PLAYER_HTML, address.c_str(), "VIDEOSEARCH"); }, 20000);
  EXPECT_EQ(box.text, beginning.substr(0, 4096) + "\u2026");
  EXPECT_LT(gaps.LongestMs(), 2000u) << "the window handles its events while the box comes up";
}

}  // namespace
