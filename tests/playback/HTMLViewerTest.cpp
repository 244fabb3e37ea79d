// The HTML page host over a recording outside world: which page it opens for each request and
// connection state, the flags of its pages, the idle re-check and the offline notice, its menu.
// Pages really loaded in the engine are in tests/x11/HTMLViewerPagesTest.cpp.
#include "playback/HTMLViewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/DataRoot.h"
#include "playback/PlayTypes.h"
#include "resource.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Menu.h"

namespace {

const char kFolder[] = "/opt/q/";
const char kHome[] = "https://www.quovantero.com/home";
const char kLocalMain[] = "file:///opt/q/HelpFiles/mainpage.html";
// Ends in "station=" because the parameter is appended as it is: "SSN7" gives
// "...transfer-full.html?station=SSN7".
const char kLocalTransfer[] = "file:///opt/q/HelpFiles/transfer-full.html?station=";
const char kLocalError[] = "file:///opt/q/HelpFiles/transferError.html";

// A host whose pages and outside world write down what they were asked: "main <address>",
// "show -1", "bar 12208", "notice <title>|<text>|<flag>" ...
class CRecordingPagesHost : public CHTMLViewer {
 public:
  // One joined string lets a single comparison check what was called, in which order, and that
  // nothing else was. An empty log gives "".
  std::string Log() const {
    std::string all;
    for (const std::string& entry : log) all += (all.empty() ? "" : "; ") + entry;
    return all;
  }
  std::vector<std::string> log;
  BOOL connected = FALSE;
  // Counted apart from the log, so a row can require that the host did not ask at all.
  int connectionChecks = 0;
  BOOL playing = FALSE;
  int alwaysOnTop = 0;
  // The web page's address as its control would report it.
  CString webLocation;

 protected:
  void Note(const std::string& s) { log.push_back(s); }
  // Loads nothing. The pages are told apart by object identity, so the argument has to be the
  // host's own member; one that is neither the main nor the web page is logged as "transfer".
  void OpenPage(CHtmlCtrl& page, const CString& strAddress) override {
    const char* name = &page == &m_mainPage ? "main" : &page == &m_webPage ? "web" : "transfer";
    Note(std::string(name) + " " + strAddress.GetString());
    // GetWebPageLocation answers from this, so a later navigation finds the page that was opened
    // last, as if it had loaded at once.
    if (&page == &m_webPage) webLocation = strAddress;
  }
  CString GetWebPageLocation() override { return webLocation; }
  BOOL IsInternetConnected() override {
    ++connectionChecks;
    return connected;
  }
  CString GetHomePageURL() override { return kHome; }
  CString GetAppFolder() override { return kFolder; }
  BOOL IsAnyPlaying() override { return playing; }
  void ShowPlayer(int nKind) override { Note("show " + std::to_string(nKind)); }
  void ShowLoadingNotice(CString strTitle, CString strText, int nFlag) override {
    Note(std::string("notice ") + strTitle.GetString() + "|" + strText.GetString() + "|" + std::to_string(nFlag));
  }
  void SendControlBarCommand(UINT nID) override { Note("bar " + std::to_string(nID)); }
  void SetAlwaysOnTop(BOOL bOn) override { Note(std::string("on top ") + (bOn ? "on" : "off")); }
  int GetAlwaysOnTopOption() override { return alwaysOnTop; }
  void OpenHelpFile() override { Note("help"); }
};

// Takes the expected text from the resources, so a reworded notice does not need a second edit
// here.
CString LoadText(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

TEST(HTMLViewerLocalPages, ALocalPageIsAFileAddressUnderTheProgramFolder) {
  struct Case {
    const char* folder;
    const char* page;
    const char* address;
  } cases[] = {
      {"/opt/q/", "HelpFiles/mainpage.html", "file:///opt/q/HelpFiles/mainpage.html"},
      {"/opt/q/", "HelpFiles\\transferError.html", "file:///opt/q/HelpFiles/transferError.html"},
      {"\\opt\\q\\", "HelpFiles/transfer-full.html?station=", "file:///opt/q/HelpFiles/transfer-full.html?station="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(CHTMLViewer::LocalPageAddress(c.folder, c.page), c.address);
  }
}

// An empty address selects the local page, and a given one is kept unchanged. Only the stored
// error pages are read, so no window has to be created.
TEST(HTMLViewerLocalPages, EachControlGetsItsErrorPage) {
  struct Case {
    const char* main;
    const char* transfer;
    const char* mainError;
    const char* transferError;
  } cases[] = {
      {"", "", kLocalMain, kLocalTransfer},
      {"https://www.quovantero.com/a", "https://www.quovantero.com/b?s=", "https://www.quovantero.com/a",
       "https://www.quovantero.com/b?s="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main);
    CRecordingPagesHost host;
    host.SetPageURLs(c.main, c.transfer);
    EXPECT_EQ(host.m_mainPage.m_strErrorPage, c.mainError);
    EXPECT_EQ(host.m_transferPage.m_strErrorPage, c.transferError);
    EXPECT_EQ(host.m_webPage.m_strErrorPage, kLocalError) << "the web page always falls back to the local error page";
  }
}

// The address and the parameter are used differently by kind: the web page opens the address
// alone, while the transfer page opens address and parameter joined. Web and transfer pages open
// although these rows are offline; only the main page waits for a connection.
TEST(HTMLViewerNavigation, EachKindOpensItsPageAndSetsTheWebPagesModes) {
  struct Case {
    const char* what;
    int kind;
    const char* address;
    const char* parameter;
    BOOL online;
    const char* log;
    BOOL browserMode;
    BOOL videoSearch;
    const char* transferParameter;  // the transfer page's error parameter afterwards
  } cases[] = {
      {"a page station", PLAYER_HTML, "https://tv.quovantero.com/p", "", FALSE, "web https://tv.quovantero.com/p", FALSE,
       FALSE, ""},
      {"a video search, in any case", PLAYER_HTML, "https://www.quovantero.com/s?q=cats", "videosearch", FALSE,
       "web https://www.quovantero.com/s?q=cats", TRUE, TRUE, "old"},
      {"VIDEOSEARCH", PLAYER_HTML, "https://www.quovantero.com/s", "VIDEOSEARCH", FALSE,
       "web https://www.quovantero.com/s", TRUE, TRUE, "old"},
      {"a frame page opens in browser mode", PLAYER_HTML, "https://other.example/zr_iframe/x", "SSN1", FALSE,
       "web https://other.example/zr_iframe/x", TRUE, FALSE, "SSN1"},
      {"the parameter goes to the transfer page", PLAYER_HTML, "about:blank", "SSN7", FALSE, "web about:blank", FALSE,
       FALSE, "SSN7"},
      {"the transfer page takes the parameter", PLAYER_HTML_INFO, kLocalTransfer, "SSN7", FALSE,
       "transfer file:///opt/q/HelpFiles/transfer-full.html?station=SSN7", FALSE, FALSE, "old"},
      {"the main page while online", PLAYER_HOME, kHome, "", TRUE, "main https://www.quovantero.com/home; show -1",
       FALSE, FALSE, "old"},
      {"the main page offline is only shown", PLAYER_HOME, kHome, "", FALSE, "show -1", FALSE, FALSE, "old"},
      {"any other kind is the main page", 0, kHome, "", TRUE, "main https://www.quovantero.com/home; show -1", FALSE,
       FALSE, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingPagesHost host;
    host.m_bOnline = c.online;
    // A preset value separates "left alone" from "set to empty": a page station with no parameter
    // ends with "", while a video search leaves "old" in place.
    host.m_transferPage.m_strErrorParam = "old";
    host.NavigatePage(c.kind, c.address, c.parameter);
    // The whole log is compared, so a row also fails if a second page is opened.
    EXPECT_EQ(host.Log(), c.log);
    EXPECT_EQ(host.m_webPage.m_bBrowserMode, c.browserMode);
    EXPECT_EQ(host.m_bVideoSearchMode, c.videoSearch);
    EXPECT_EQ(host.m_transferPage.m_strErrorParam, c.transferParameter);
  }
}

// Every play blanks the web page: one that shows the blank page already is not loaded again.
TEST(HTMLViewerNavigation, TheBlankPageIsOpenedOnlyWhereTheWebPageShowsSomethingElse) {
  // The last row fixes that the full address is compared: "about:blank#x" begins like the blank
  // page but still has to be opened.
  struct Case {
    const char* what;
    std::vector<const char*> steps;  // addresses opened in turn; "moved" the page went elsewhere itself
    const char* log;
  } cases[] = {
      {"blanked twice", {"about:blank", "about:blank"}, "web about:blank"},
      {"a page between", {"about:blank", "https://tv.quovantero.com/p", "about:blank"},
       "web about:blank; web https://tv.quovantero.com/p; web about:blank"},
      {"the page went elsewhere by itself", {"about:blank", "moved", "about:blank"}, "web about:blank; web about:blank"},
      {"a blank page with more to it", {"about:blank", "about:blank#x"}, "web about:blank; web about:blank#x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingPagesHost host;
    for (const char* step : c.steps) {
      // Changes only the reported address and logs nothing, as when the control goes to its error
      // page without being told. The three steps of that row therefore log two openings, because
      // the second blanking finds another page there.
      if (std::string(step) == "moved") host.webLocation = kLocalError;
      else host.NavigatePage(PLAYER_HTML, step, "");
    }
    EXPECT_EQ(host.Log(), c.log);
  }
}

// One host walks through all the states, so each step relies on the one before. The content flag
// follows what the web page holds, not whether it is in front.
TEST(HTMLViewerNavigation, TheWebPageHasContentWhileShownWithAPage) {
  CRecordingPagesHost host;
  host.NavigatePage(PLAYER_HTML, "https://tv.quovantero.com/p", "");
  host.ShowPage(PLAYER_HTML);
  EXPECT_TRUE(host.m_bWebPageHasContent);
  host.ShowPage(PLAYER_HOME);
  EXPECT_TRUE(host.m_bWebPageHasContent) << "a page kept behind the main page still has content";
  EXPECT_FALSE(host.m_bWebPageShown);
  // Blanking has to clear the flag by itself, while the main page is in front and with no ShowPage
  // in between.
  host.NavigatePage(PLAYER_HTML, "about:blank", "");
  EXPECT_FALSE(host.m_bWebPageHasContent);
  host.ShowPage(PLAYER_HTML);
  // The reported address is emptied without a navigation, then the web page is left for the
  // transfer page.
  host.webLocation = "";
  host.ShowPage(PLAYER_HTML_INFO);
  EXPECT_FALSE(host.m_bWebPageHasContent) << "an empty web page has no content";
}

// In each row exactly one shown flag is TRUE. A kind without a page of its own here, such as
// PLAYER_WMP, ends on the main page.
TEST(HTMLViewerNavigation, ShowPageMovesTheShownFlagsAndThePlayingAnswer) {
  struct Case {
    int kind;
    BOOL web, transfer, main;
    BOOL playing;  // IsPageShown(3): the player screen's playing test
    BOOL home;     // IsPageShown(-1)
  } cases[] = {
      {PLAYER_HTML, TRUE, FALSE, FALSE, FALSE, FALSE},
      {PLAYER_HTML_INFO, FALSE, TRUE, FALSE, TRUE, FALSE},
      {PLAYER_HOME, FALSE, FALSE, TRUE, FALSE, TRUE},
      {PLAYER_WMP, FALSE, FALSE, TRUE, FALSE, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CRecordingPagesHost host;
    host.ShowPage(c.kind);
    EXPECT_EQ(host.m_bWebPageShown, c.web);
    EXPECT_EQ(host.m_bTransferPageShown, c.transfer);
    EXPECT_EQ(host.m_bMainPageShown, c.main);
    // Both HTML kinds must get the same answer, and it is TRUE only with the transfer page in
    // front: asking for PLAYER_HTML while the web page is shown gives FALSE.
    EXPECT_EQ(host.IsPageShown(PLAYER_HTML), c.playing);
    EXPECT_EQ(host.IsPageShown(PLAYER_HTML_INFO), c.playing);
    EXPECT_EQ(host.IsPageShown(PLAYER_HOME), c.home);
  }
}

// A known connection skips the check and opens the home page even if it was loaded before.
// Otherwise one check is made, and a page is opened only if none was loaded yet.
TEST(HTMLViewerMainPage, TheFirstShowingOpensTheHomePageOrTheLocalOneAndNoMoreOnceLoaded) {
  struct Case {
    const char* what;
    // The host's online flag before the call. The first row pairs TRUE with a failing connection,
    // so opening the home page there proves that the flag was believed without asking.
    BOOL onlineKnown;
    BOOL connected;
    BOOL loaded;
    const char* log;
    int checks;
    BOOL online;
  } cases[] = {
      {"online known: the home page, every time", TRUE, FALSE, TRUE, "main https://www.quovantero.com/home", 0, TRUE},
      {"connected", FALSE, TRUE, FALSE, "main https://www.quovantero.com/home", 1, TRUE},
      {"offline: the local main page", FALSE, FALSE, FALSE, "main file:///opt/q/HelpFiles/mainpage.html", 1, FALSE},
      {"connected, loaded before", FALSE, TRUE, TRUE, "", 1, TRUE},
      {"offline, loaded before", FALSE, FALSE, TRUE, "", 1, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingPagesHost host;
    host.m_bOnline = c.onlineKnown;
    host.connected = c.connected;
    host.m_bMainPageLoaded = c.loaded;
    // TRUE is expected also from the rows that open nothing.
    EXPECT_TRUE(host.ShowMainPage());
    EXPECT_EQ(host.Log(), c.log);
    EXPECT_EQ(host.connectionChecks, c.checks);
    // The answer of the check is kept even where no page is opened, as in "connected, loaded
    // before".
    EXPECT_EQ(host.m_bOnline, c.online);
    // The local page counts as loaded too, so a second showing while offline does not open it
    // again.
    EXPECT_TRUE(host.m_bMainPageLoaded);
  }
}

// A playing stream or a known connection keeps the tick from checking. After a failed check the
// fallback runs only if a main page was loaded, so a host that never showed one stays silent.
TEST(HTMLViewerTimer, TheIdleTickRechecksTheConnectionAndFallsBackWhenOffline) {
  // Built in the form ShowLoadingNotice logs: title, text and flag with "|" between them.
  const std::string kNotice = std::string("notice Quovantero is unable to connect to the internet.|") +
                              LoadText(IDS_OFFLINE_NOTICE_TEXT).GetString() + "|1";
  struct Case {
    const char* what;
    BOOL playing;
    BOOL onlineKnown;
    BOOL connected;
    BOOL loaded;
    // Owns its text, because the fallback row is joined at run time.
    std::string log;
    int checks;
  } cases[] = {
      {"a stream plays: nothing", TRUE, FALSE, FALSE, TRUE, "", 0},
      {"online known, loaded: nothing", FALSE, TRUE, FALSE, TRUE, "", 0},
      {"online known, never loaded: the home page", FALSE, TRUE, FALSE, FALSE, "main https://www.quovantero.com/home", 0},
      {"connected now, never loaded: the home page", FALSE, FALSE, TRUE, FALSE, "main https://www.quovantero.com/home",
       1},
      {"connected now, loaded: the page is not reloaded", FALSE, FALSE, TRUE, TRUE, "", 1},
      {"still offline, loaded: the local error page, stop and the notice", FALSE, FALSE, FALSE, TRUE,
       std::string("main ") + kLocalError + "; bar 12208; " + kNotice, 1},
      {"still offline, never loaded: nothing", FALSE, FALSE, FALSE, FALSE, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingPagesHost host;
    host.playing = c.playing;
    host.m_bOnline = c.onlineKnown;
    host.connected = c.connected;
    host.m_bMainPageLoaded = c.loaded;
    // The handler is called directly, so the test needs neither a window nor a running timer.
    host.OnTimer(IDT_HTML_CONNECTION);
    EXPECT_EQ(host.Log(), c.log);
    EXPECT_EQ(host.connectionChecks, c.checks);
    // A flag left set would make every later tick do nothing, and the connection would not be
    // checked again.
    EXPECT_FALSE(host.m_bTimerBusy) << "every way out frees the handler";
    // Online stays TRUE if it was, and becomes TRUE only through a check that succeeds. For "still
    // offline" this is FALSE || (TRUE && FALSE), so FALSE.
    EXPECT_EQ(host.m_bOnline, c.onlineKnown || (!c.playing && c.connected));
  }
}

TEST(HTMLViewerTimer, TheOfflineNoticeSaysWhatHappenedNotAFileName) {
  CRecordingPagesHost host;
  host.m_bMainPageLoaded = TRUE;
  host.OnTimer(IDT_HTML_CONNECTION);
  // The entries are the error page, the bar command and the notice, in that order. The size has to
  // be asserted before log[2] is read.
  ASSERT_EQ(host.log.size(), 3u);
  EXPECT_EQ(host.log[2].find("HelpFiles"), std::string::npos) << host.log[2];
  EXPECT_EQ(host.log[2].find(".html"), std::string::npos) << host.log[2];
}

// The first tick leaves early because a stream plays. If it left the handler marked busy, the
// second would make no check and open no page.
TEST(HTMLViewerTimer, ATickDuringPlaybackDoesNotSilenceTheNextOne) {
  CRecordingPagesHost host;
  host.playing = TRUE;
  host.OnTimer(IDT_HTML_CONNECTION);
  EXPECT_EQ(host.connectionChecks, 0);
  host.playing = FALSE;
  host.connected = TRUE;
  host.OnTimer(IDT_HTML_CONNECTION);
  EXPECT_EQ(host.connectionChecks, 1);
  EXPECT_EQ(host.Log(), "main https://www.quovantero.com/home");
}

TEST(HTMLViewerTimer, ATickWhileTheHandlerIsBusyDoesNothing) {
  CRecordingPagesHost host;
  // Stands for an earlier tick that has not returned yet. Offline with a loaded page would
  // otherwise bring one check, the error page, the bar command and the notice.
  host.m_bTimerBusy = TRUE;
  host.m_bMainPageLoaded = TRUE;
  host.OnTimer(IDT_HTML_CONNECTION);
  EXPECT_EQ(host.connectionChecks, 0);
  EXPECT_EQ(host.Log(), "");
}

// Only the step from online to offline with a loaded main page acts. Unlike the idle tick it shows
// the main page and gives no notice. Clearing the loaded flag lets a later idle tick open the home
// page once the connection is back.
TEST(HTMLViewerOnline, GoingOfflineAfterTheMainPageFallsBackAtOnce) {
  struct Case {
    BOOL before, after, loaded;
    const char* log;
    BOOL loadedAfter;
  } cases[] = {
      {TRUE, FALSE, TRUE, "main file:///opt/q/HelpFiles/transferError.html; show -1; bar 12208", FALSE},
      {TRUE, FALSE, FALSE, "", FALSE},
      {FALSE, TRUE, TRUE, "", TRUE},
      {FALSE, FALSE, TRUE, "", TRUE},
  };
  for (const Case& c : cases) {
    // Labels the row by its three flags, for example "101" for online before, offline after, page
    // loaded.
    SCOPED_TRACE(testing::Message() << c.before << c.after << c.loaded);
    CRecordingPagesHost host;
    host.m_bOnline = c.before;
    host.m_bMainPageLoaded = c.loaded;
    host.SetOnline(c.after);
    EXPECT_EQ(host.m_bOnline, c.after);
    EXPECT_EQ(host.Log(), c.log);
    EXPECT_EQ(host.m_bMainPageLoaded, c.loadedAfter);
  }
}

// Gives the tests below real windows: the host dialog as a child of a plain popup. The modal
// answers are reset on both sides, so one left over cannot reach another test.
class HTMLViewerWindow : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    qvtest::ModalAnswers::Reset();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "screen", WS_POPUP, 0, 0, 991, 429, nullptr, nullptr));
    ASSERT_TRUE(host.Create(IDD_HTML_VIEWER, &parent));
    // Drops whatever creating the dialog logged, so each test starts from an empty log.
    host.log.clear();
  }
  void TearDown() override {
    // The host goes before its parent, the reverse of SetUp.
    host.DestroyWindow();
    parent.DestroyWindow();
    qvtest::ModalAnswers::Reset();
    DataRootTest::TearDown();
  }
  // Declared before the host, so it is also destructed after it.
  CWnd parent;
  CRecordingPagesHost host;
};

TEST_F(HTMLViewerWindow, ThePagesReplaceTheirStaticsAndOneIsShownAtATime) {
  CRect rc;
  host.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(991, 429));
  for (CHtmlCtrl* page : {&host.m_webPage, &host.m_transferPage, &host.m_mainPage}) {
    ASSERT_TRUE(page->GetSafeHwnd());
    EXPECT_EQ(page->GetParent(), &host);
    EXPECT_FALSE(page->IsWindowVisible()) << "every page starts hidden";
  }
  EXPECT_EQ(host.m_mainPage.GetDlgCtrlID(), IDC_HTML_MAIN_PAGE);
  EXPECT_EQ(host.m_webPage.GetDlgCtrlID(), IDC_HTML_WEB_PAGE);
  EXPECT_EQ(host.m_transferPage.GetDlgCtrlID(), IDC_HTML_TRANSFER_PAGE);

  // A window counts as visible only if its ancestors are too, so both the host and its parent must
  // be shown before a page can pass the checks below.
  host.ShowWindow(SW_SHOW);
  parent.ShowWindow(SW_SHOW);
  struct Case {
    int kind;
    CHtmlCtrl* shown;
  } cases[] = {{PLAYER_HTML, &host.m_webPage}, {PLAYER_HTML_INFO, &host.m_transferPage}, {PLAYER_HOME, &host.m_mainPage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    host.ShowPage(c.kind);
    // All three pages are looked at after each change, so one left visible from the kind before
    // fails the row.
    for (CHtmlCtrl* page : {&host.m_webPage, &host.m_transferPage, &host.m_mainPage})
      EXPECT_EQ(page->IsWindowVisible() != FALSE, page == c.shown);
  }
}

// Only the main page gets 20 extra pixels of width: 480 becomes 500 and 991 becomes 1011, while
// the other pages keep the exact size. The full-size row runs second, so it also checks growing
// back from the compact size.
TEST_F(HTMLViewerWindow, TheMainPageIsWiderSoItsScrollBarFallsOutside) {
  struct Case {
    BOOL compact;
    int cx, cy;
  } cases[] = {{TRUE, 480, 360}, {FALSE, 991, 429}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compact);
    host.ResizePages(c.compact);
    CRect web, transfer, main;
    host.m_webPage.GetWindowRect(&web);
    host.m_transferPage.GetWindowRect(&transfer);
    host.m_mainPage.GetWindowRect(&main);
    // The web and main pages are compared by position as well and need client coordinates. The
    // transfer page is compared by size alone and can stay in screen coordinates.
    host.ScreenToClient(&web);
    host.ScreenToClient(&main);
    EXPECT_EQ(web, CRect(0, 0, c.cx, c.cy));
    EXPECT_EQ(transfer.Size(), CSize(c.cx, c.cy));
    EXPECT_EQ(main, CRect(0, 0, c.cx + 20, c.cy));
  }
}

TEST_F(HTMLViewerWindow, TheContextMenuOffersWhatFitsAndRunsTheChoice) {
  struct Case {
    const char* what;
    BOOL webShown;
    int alwaysOnTop;
    // The command the scripted menu returns: 4 turns always-on-top on, 3 turns it off, 0 means
    // nothing was chosen.
    INT_PTR choice;
    const char* items;
    const char* log;
  } cases[] = {
      {"a page station shown", TRUE, 0, 4, "Now Playing: Channel Nine|-|Always on Top", "on top on"},
      {"on top already", TRUE, 1, 3, "Now Playing: Channel Nine|-|Send to Back", "on top off"},
      {"the home page", FALSE, 0, 4, "Always on Top", "on top on"},
      {"dismissed", FALSE, 1, 0, "Send to Back", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ModalAnswers::Reset();
    host.log.clear();
    host.SetNowPlayingName("Channel Nine");
    // The home page rows blank the web page, because the rows before them left a station's address
    // in it.
    host.NavigatePage(PLAYER_HTML, c.webShown ? "https://tv.quovantero.com/9" : "about:blank", "");
    host.ShowPage(c.webShown ? PLAYER_HTML : PLAYER_HOME);
    host.alwaysOnTop = c.alwaysOnTop;
    // The navigation above logs its own "web ..." entry; clearing again leaves only what the menu
    // choice does.
    host.log.clear();
    // Has to be set first: the menu is modal, and its choice is carried out before ShowContextMenu
    // returns.
    qvtest::ModalAnswers::Answer(c.choice);
    host.ShowContextMenu();
    ASSERT_EQ(qvtest::ModalAnswers::Asked().size(), 1u);
    std::string items;
    for (const AFX_MODAL_MENU_ITEM& item : qvtest::ModalAnswers::Asked()[0].items) {
      // A separator becomes "-", so one string holds the items and their order.
      if (!items.empty()) items += "|";
      items += (item.nFlags & MF_SEPARATOR) ? "-" : item.strText.GetString();
      // The station's name is information only, so its item must be grayed.
      if (item.strText.Find("Now Playing") == 0) {
        EXPECT_TRUE(item.nFlags & MF_GRAYED);
      }
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(host.Log(), c.log);
  }
}

// Swallowing takes two forms: the right button's message itself becomes 0, while a key keeps its
// message and loses its key code. In a video search the key code survives, so the page can be
// typed into.
TEST_F(HTMLViewerWindow, RightClicksOpenTheMenuAndKeysAreSwallowedOutsideAVideoSearch) {
  struct Case {
    const char* what;
    UINT message;
    BOOL videoSearch;
    UINT messageAfter;
    WPARAM wParamAfter;
    size_t menus;
  } cases[] = {
      {"right button", WM_RBUTTONDOWN, FALSE, 0, VK_F5, 1},
      {"a key", WM_KEYDOWN, FALSE, WM_KEYDOWN, 0, 0},
      {"a key in a video search", WM_KEYDOWN, TRUE, WM_KEYDOWN, VK_F5, 0},
      {"other messages pass", WM_LBUTTONDOWN, FALSE, WM_LBUTTONDOWN, VK_F5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ModalAnswers::Reset();
    host.m_bVideoSearchMode = c.videoSearch;
    MSG msg = {};
    msg.hwnd = host.GetSafeHwnd();
    msg.message = c.message;
    msg.wParam = VK_F5;
    // The outcome is read from the rewritten message, not from the return value.
    host.PreTranslateMessage(&msg);
    EXPECT_EQ(msg.message, c.messageAfter);
    EXPECT_EQ(msg.wParam, c.wParamAfter);
    EXPECT_EQ(qvtest::ModalAnswers::Asked().size(), c.menus);
  }
}

TEST_F(HTMLViewerWindow, HelpOpensTheHelpFile) {
  // Sent as a window message, so the route from WM_HELP to its handler is tested too. SendMessage
  // returns only after the handler has run, so the log can be read at once.
  host.SendMessage(WM_HELP, 0, 0);
  EXPECT_EQ(host.Log(), "help");
}

}  // namespace
