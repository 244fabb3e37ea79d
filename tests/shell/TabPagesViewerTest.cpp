// The frame on the real window system, made by a real start-up over a channel database: the tab
// and Home state machine, the two layouts, the page selection the control bar asks for, the
// always-on-top option, the order of the exit, the radio player and the promotion.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dao/Dao.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/GameListPage.h"
#include "shell/ShellTestSupport.h"
#include "shell/StationListPage.h"
#include "shell/SearchArea.h"
#include "shell/TabPagesViewer.h"
#include "skin/PopupDlg.h"
#include "skin/QuovantaMessageDlg.h"
#include "skin/SkinLabel.h"
#include "system/Registry.h"
#include "testing/ModalAnswers.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ShellSeam.h"
#include "ui/FileDialog.h"
#include "testing/TestSupport.h"
#include "testing/TrayHostSeam.h"
#include "testing/ScreenTesting.h"

namespace {

using qvtest::ModalAnswers;

// A null pointer or a window not yet created counts as not visible, so the checks can take a frame
// member as it stands. An expected false therefore also passes for a window that does not exist.
bool Visible(CWnd* w) { return w && w->GetSafeHwnd() && w->IsWindowVisible(); }
// Asked apart from visibility, because the two differ: with nothing playing, the Player tab
// command leaves Home visible but disabled.
bool Enabled(CWnd* w) { return w && w->GetSafeHwnd() && w->IsWindowEnabled(); }

// GetWindowRect answers in screen coordinates, so the rectangle is turned into the frame's client
// coordinates before its corner is taken. The expected points then hold wherever the frame stands
// on the desktop.
CPoint PlaceInFrame(CTabPagesViewer* frame, CWnd* w) {
  CRect rc;
  w->GetWindowRect(&rc);
  frame->ScreenToClient(&rc);
  return rc.TopLeft();
}

// Gives each test a program of its own with the frame already up. The tests then drive the frame
// through SelectTab, its public calls or the window messages a click would send, and read the
// result from its members and from the recording parts behind Bar(), Screen(), StationPage() and
// SearchArea().
class TabPagesViewerTest : public qvtest::ProgramTest {
 protected:
  // The order matters: the database must exist and BeforeStart must have run before the main
  // dialog is created, because the start-up reads what they prepare. A failed ASSERT here keeps
  // the test body from running on a missing frame.
  void SetUp() override {
    ProgramTest::SetUp();
    qvtest::MakeStartupDatabase();
    BeforeStart();
    ASSERT_TRUE(app.CreateMainDialog(1));
    ASSERT_NE(app.last, nullptr);
    frame = app.last->Frame();
    ASSERT_NE(frame, nullptr);
    // The start-up finishes through messages, so the queue is pumped until the frame shows. The
    // page pointers are checked after that point, not straight after CreateMainDialog.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.last->IsFrameVisible() != FALSE; })) << "start-up complete shows it";
    ASSERT_NE(frame->m_pPlayerScreen, nullptr);
    ASSERT_NE(frame->m_pStationPage, nullptr);
    ASSERT_NE(frame->m_pGamePage, nullptr);
    ASSERT_NE(frame->m_pControlBar, nullptr);
  }
  // Hook for state the start-up itself must find, such as a registry key that decides which button
  // the frame creates. Changing such state in the test body would come too late for that choice.
  virtual void BeforeStart() {}
  // The registry is made writable again because the promotion test ends on a read-only case, and a
  // failed ASSERT can leave a test at any point. The setting belongs to the process, so without
  // this it would reach the next test.
  void TearDown() override {
    StopProgram();
    AfxSetRegistryReadOnly(FALSE);
    ProgramTest::TearDown();
  }
  // Sets only what the recording player screen reports as playing: the control bar's current kind,
  // or -1 for nothing. No tab command runs here, so tabs and Home keep their old state until the
  // next SelectTab.
  void SetPlaying(bool playing) {
    frame->Screen()->playingKind = playing ? frame->m_pControlBar->GetCurrentPlayerKind() : -1;
  }
  // Borrowed from the main dialog and valid from SetUp until StopProgram; the tests must not
  // delete it.
  qvtest::CRecordingFrame* frame = nullptr;
};

TEST_F(TabPagesViewerTest, EachTabCommandShowsOnePageAndEitherThePlayerTabOrHome) {
  enum Page { kScreen, kStations, kGames };
  // One row is one command from a known start. "before" runs while nothing plays, then "playing"
  // is applied, then "command" runs, and the remaining fields describe the frame afterwards.
  struct Case {
    const char* what;
    std::vector<UINT> before;  // run while nothing plays
    bool playing;
    UINT command;
    Page shown;
    bool playerTabShown, playerTabEnabled, homeShown, homeEnabled;
    BOOL playerPage;
    // The pages count 1 for the player, 2 for the stations and 3 for the games. The last list page
    // counts 1 for the stations and 2 for the games, and going to the player page leaves it alone:
    // 3003 followed by 3001 gives currentPage 1 and lastListPage 2.
    int currentPage, lastListPage;
  };
  const Case cases[] = {
      {"nothing plays, Station tab", {}, false, 3002, kStations, false, false, true, true, FALSE, 2, 1},
      {"a station plays, Game tab", {}, true, 3003, kGames, true, true, false, false, FALSE, 3, 2},
      {"a station plays, Station tab", {3003}, true, 3002, kStations, true, true, false, false, FALSE, 2, 1},
      {"nothing plays, Player tab", {3002}, false, 3001, kScreen, false, false, true, false, TRUE, 1, 1},
      {"a station plays, Player tab", {3003}, true, 3001, kScreen, false, false, true, true, TRUE, 1, 2},
      // The second press finds the station page current and swaps nothing, though a player
      // started in between.
      {"Station tab twice", {3002}, true, 3002, kStations, false, false, true, true, FALSE, 2, 1},
      {"a station plays, Home", {3002}, true, 3010, kScreen, true, true, false, false, TRUE, 1, 1},
      {"nothing plays, Home", {3003}, false, 3010, kScreen, false, false, true, false, TRUE, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same state. Playing is cleared before SetDisplayMode because the
    // normal layout selects the Player tab, and that command already looks at what plays.
    SetPlaying(false);
    frame->SetDisplayMode(DISPLAY_MODE_NORMAL);
    // Cleared after the layout and before the case's own commands, so a list page remembered from
    // the case before cannot satisfy this one.
    frame->m_nLastListPage = 0;
    // Leaves a player kind other than -1 on the screen, so that the Home check below can only pass
    // if the Home command itself switched to the home page.
    frame->m_pPlayerScreen->ShowPlayer(3);
    for (UINT id : c.before) frame->SelectTab(id);
    // Comes after the preparing commands on purpose. In "Station tab twice" the first 3002 runs
    // with nothing playing and puts up Home; the player starts here, and the second 3002 must
    // still leave Home in place.
    SetPlaying(c.playing);
    frame->SelectTab(c.command);

    EXPECT_EQ(Visible(frame->m_pPlayerScreen), c.shown == kScreen);
    EXPECT_EQ(Visible(frame->m_pStationPage), c.shown == kStations);
    EXPECT_EQ(Visible(frame->m_pGamePage), c.shown == kGames);
    EXPECT_EQ(Visible(frame->m_pPlayerTab), c.playerTabShown);
    EXPECT_EQ(Enabled(frame->m_pPlayerTab), c.playerTabEnabled);
    EXPECT_EQ(Visible(frame->m_pHomeButton), c.homeShown);
    EXPECT_EQ(Enabled(frame->m_pHomeButton), c.homeEnabled);
    // The Player tab and Home share one place in the tab row, so exactly one must be visible. Both
    // visible would overlap, and neither would leave a gap.
    EXPECT_NE(Visible(frame->m_pPlayerTab), Visible(frame->m_pHomeButton)) << "one of the two holds the place";
    EXPECT_EQ(frame->m_bPlayerPage, c.playerPage);
    EXPECT_EQ(frame->GetCurrentPage(), c.currentPage);
    EXPECT_EQ(frame->m_nLastListPage, c.lastListPage);
    EXPECT_EQ(frame->m_pStationTab->GetCheck(), c.shown == kStations);
    EXPECT_EQ(frame->m_pGameTab->GetCheck(), c.shown == kGames);
    if (c.command == 3010) {
      EXPECT_EQ(frame->m_pPlayerScreen->GetShownKind(), -1) << "Home shows the home page";
    }
  }
}

// Hidden and shown again within the command, the page would be painted afresh for nothing (a
// play request selects the Player tab while the player screen is up already).
TEST_F(TabPagesViewerTest, ATabCommandNeverHidesThePlayerScreenItShows) {
  struct Case {
    const char* what;
    UINT before, command;
  };
  const Case cases[] = {
      {"Player tab on the player page", 3001, 3001},
      {"Home on the player page", 3001, 3010},
      {"Player tab from the station page", 3002, 3001},
      {"Home from the game page", 3003, 3010},
  };
  // Both states are tried because the Player tab command chooses what it shows by what plays, and
  // neither choice may hide the screen on the way.
  for (bool playing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (playing ? ", a station plays" : ""));
      SetPlaying(playing);
      frame->SelectTab(c.before);
      // The preparing command may rightly hide the screen, as 3002 does when it brings up the
      // station page. Clearing the count here leaves only hides made within the tested command.
      frame->Screen()->hides = 0;
      frame->SelectTab(c.command);
      EXPECT_TRUE(Visible(frame->m_pPlayerScreen));
      EXPECT_EQ(frame->Screen()->hides, 0);
    }
  }
}

TEST_F(TabPagesViewerTest, ThePlayerTabShowsTheHostOfWhatPlaysOrTheInfoPage) {
  struct Case {
    BOOL hasMedia;
    int shownKind;
    bool infoPage;
  };
  // With media, the Player tab must replace kind 3 by the player host, kind 0. Without media, kind
  // 3 stays and the info page must be shown in it, so there the info page flag is the telling
  // check.
  for (const Case& c : {Case{TRUE, 0, false}, Case{FALSE, 3, true}}) {
    SCOPED_TRACE(c.hasMedia);
    frame->SelectTab(3002);
    // Kind 3 is put up first so that finding kind 0 afterwards proves that the Player tab command
    // switched the host.
    frame->m_pPlayerScreen->ShowPlayer(3);
    frame->Screen()->hasMedia = c.hasMedia;
    SetPlaying(true);
    frame->SelectTab(3001);
    EXPECT_EQ(frame->m_pPlayerScreen->GetShownKind(), c.shownKind);
    EXPECT_EQ(frame->Screen()->infoPageShown != FALSE, c.infoPage);
  }
}

TEST_F(TabPagesViewerTest, TheDisplayModesPlaceTheTitleButtonsAndShowTheirPages) {
  struct Case {
    int mode;
    CPoint minimise, menu, exit;
    BOOL compact;
    bool tabRow;
    int storedMode;
  };
  // The rows run in order on one frame and build on each other: the last expects the compact
  // layout only because the row before it set that. The three buttons stand 18 apart in both
  // layouts, and the normal layout moves each 510 to the right, for example the menu from 427 to
  // 937.
  const Case cases[] = {
      {DISPLAY_MODE_COMPACT, {445, 5}, {427, 5}, {463, 5}, TRUE, false, DISPLAY_MODE_COMPACT},
      {DISPLAY_MODE_NORMAL, {955, 5}, {937, 5}, {973, 5}, FALSE, true, DISPLAY_MODE_NORMAL},
      {DISPLAY_MODE_COMPACT, {445, 5}, {427, 5}, {463, 5}, TRUE, false, DISPLAY_MODE_COMPACT},
      // Any other code changes no layout (here the compact one stays) but is kept.
      {DISPLAY_MODE_NONE, {445, 5}, {427, 5}, {463, 5}, TRUE, false, DISPLAY_MODE_NONE},
  };
  // Starts on the station page, so the first layout change has to bring the player screen back and
  // hide the list page.
  frame->SelectTab(3002);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame->SetDisplayMode(c.mode);
    EXPECT_EQ(frame->GetDisplayMode(), c.storedMode);
    EXPECT_EQ(PlaceInFrame(frame, &frame->m_btnMinimise), c.minimise);
    EXPECT_EQ(PlaceInFrame(frame, &frame->m_btnMenu), c.menu);
    EXPECT_EQ(PlaceInFrame(frame, &frame->m_btnExit), c.exit);
    EXPECT_EQ(frame->m_bCompact, c.compact);
    EXPECT_EQ(frame->Bar()->compact, c.compact);
    EXPECT_EQ(frame->Screen()->compact, c.compact);
    EXPECT_TRUE(Visible(frame->m_pPlayerScreen)) << "both layouts show the player screen";
    EXPECT_TRUE(Visible(frame->m_pControlBar));
    EXPECT_FALSE(Visible(frame->m_pStationPage));
    EXPECT_FALSE(Visible(frame->m_pGamePage));
    EXPECT_EQ(Visible(frame->m_pStationTab), c.tabRow);
    EXPECT_EQ(Visible(frame->m_pGameTab), c.tabRow);
    EXPECT_EQ(Visible(frame->m_pHomeButton), c.tabRow) << "the normal layout selects the Player tab";
    EXPECT_FALSE(Visible(frame->m_pPlayerTab));
    if (c.mode == DISPLAY_MODE_NORMAL) {
      EXPECT_EQ(frame->GetCurrentPage(), FRAME_PAGE_PLAYER) << "the normal layout selects the Player tab";
    }
    EXPECT_EQ(Visible(&frame->m_btnRadioPlayer), true);
    CRect rc;
    frame->GetWindowRect(&rc);
    // The frame keeps its 1000 by 600 size in each mode; the compact layout only moves and hides
    // what is inside it.
    EXPECT_EQ(rc.Width(), 1000);
    EXPECT_EQ(rc.Height(), 600);
  }
  // The last row left the compact layout, so the tab row is hidden here, yet its windows keep
  // their places. Home, Station and Game stand 122 apart: 195, 317 and 439.
  EXPECT_EQ(PlaceInFrame(frame, frame->m_pStationTab), CPoint(317, 26));
  EXPECT_EQ(PlaceInFrame(frame, frame->m_pGameTab), CPoint(439, 26));
  EXPECT_EQ(PlaceInFrame(frame, frame->m_pHomeButton), CPoint(195, 26));
  EXPECT_EQ(PlaceInFrame(frame, frame->m_pPlayerScreen), CPoint(4, 125));
  EXPECT_EQ(PlaceInFrame(frame, frame->m_pControlBar), CPoint(4, 555));
}

TEST_F(TabPagesViewerTest, TheSelectionComesFromTheLastListPageShown) {
  // Both browsers hold a different serial throughout, so the answer shows which page was asked and
  // not merely which one had a selection.
  frame->m_pStationPage->m_pBrowser->m_strCurrentSN = "SSN1";
  frame->m_pGamePage->m_pBrowser->m_strCurrentSN = "GSN2";
  // Zero means that no list page has been shown yet. The selection must then be empty although
  // both pages hold one.
  frame->m_nLastListPage = 0;
  EXPECT_EQ(frame->GetCurrentPageSelection(), "");
  frame->SelectTab(3002);
  EXPECT_EQ(frame->GetCurrentPageSelection(), "SSN1");
  frame->SelectTab(3003);
  frame->SelectTab(3001);
  EXPECT_EQ(frame->GetCurrentPageSelection(), "GSN2") << "the player page keeps the last list page";
}

TEST_F(TabPagesViewerTest, AlwaysOnTopIsStoredAndShownOnTheControlBar) {
  for (BOOL on : {TRUE, FALSE}) {
    frame->SetAlwaysOnTop(on);
    EXPECT_EQ(frame->Bar()->alwaysOnTopShown, on);
    EXPECT_EQ(app.last->m_pSettings->valueThirteen, on ? 1 : 0);
    // A second settings object reads the stored values afresh, which proves that the option was
    // written out and not just kept in the running program's settings.
    CAppSettings stored;
    stored.LoadAll();
    EXPECT_EQ(stored.valueThirteen, on ? 1 : 0);
  }
}

TEST_F(TabPagesViewerTest, TheExitHidesStopsRemovesTheIconAndThenEnds) {
  // Each starting value is the opposite of what the test expects, or impossible (-1). If playback
  // were never stopped and the callback never ran, the checks below would fail instead of passing
  // by default.
  struct AtStop {
    bool frameVisible = true;
    int iconsRemoved = -1;
    bool quit = true;
  } atStop;
  // Takes a picture of the program at the moment playback stops. The order of the exit can only be
  // seen from inside that call, since SelectTab returns after the later steps have run too.
  frame->Bar()->onStop = [&] {
    atStop.frameVisible = app.last->IsFrameVisible() != FALSE;
    atStop.iconsRemoved = tray.Count(NIM_DELETE);
    atStop.quit = QuitPosted();
  };
  ASSERT_FALSE(QuitPosted());
  frame->SelectTab(TAB_COMMAND_EXIT);
  EXPECT_EQ(frame->Bar()->stops, 1);
  EXPECT_FALSE(atStop.frameVisible) << "hidden before playback stops";
  EXPECT_EQ(atStop.iconsRemoved, 0) << "the icon goes after playback stopped";
  EXPECT_FALSE(atStop.quit);
  // Checked without pumping, so the icon must be gone by the time the exit command returns. The
  // quit message may come later and is waited for.
  EXPECT_EQ(tray.Count(NIM_DELETE), 1);
  EXPECT_TRUE(qvtest::PumpUntil([] { return QuitPosted(); }, 2000)) << "the program ends last";
}

// The desktop's close request (Alt+F4, a window list's Close) reaches the window it names: the
// frame takes it as it takes Escape, and the main dialog, which owns the program, ends it.
TEST_F(TabPagesViewerTest, ACloseRequestOnTheFrameIsIgnoredAndOnTheMainDialogEndsTheProgram) {
  qvtest::CloseThroughWindowSystem(frame->m_hWnd);
  // The close request travels through the window system, so it gets time to arrive. Without the
  // pump, the checks that nothing happened would pass before the frame had seen the request.
  qvtest::Pump(50);
  EXPECT_FALSE(QuitPosted());
  EXPECT_EQ(frame->Bar()->stops, 0) << "playback goes on";
  EXPECT_TRUE(app.last->IsFrameVisible());
  EXPECT_EQ(tray.Count(NIM_DELETE), 0);

  qvtest::CloseThroughWindowSystem(app.last->m_hWnd);
  EXPECT_TRUE(qvtest::PumpUntil([] { return QuitPosted(); }, 2000));
  // Still one stop and one removed icon in all: the ignored request on the frame added nothing,
  // and the main dialog's end runs each step once.
  EXPECT_EQ(frame->Bar()->stops, 1);
  EXPECT_EQ(tray.Count(NIM_DELETE), 1);
}

TEST_F(TabPagesViewerTest, TheUnsentMessagesSelectThePlayerTab) {
  for (UINT message : {(UINT)WM_SHOW_PLAYER_TAB, (UINT)WM_SHOW_LOADING_NOTICE}) {
    SCOPED_TRACE(message);
    // Goes back to the station page for each message; otherwise the second one would find the
    // player page already current and prove nothing.
    frame->SelectTab(3002);
    frame->SendMessage(message, 0, 0);
    EXPECT_EQ(frame->GetCurrentPage(), FRAME_PAGE_PLAYER);
    EXPECT_TRUE(Visible(frame->m_pPlayerScreen));
  }
  // The loading notice is the last message sent, so its title is what remains after the loop. The
  // channel name stays empty.
  EXPECT_EQ(frame->Screen()->noticeTitle, "Loading channel data...");
  EXPECT_EQ(frame->Screen()->noticeName, "");
}

TEST_F(TabPagesViewerTest, TheStationSearchKeepsItsFormAndMatchesPatternCharactersLiterally) {
  struct Case {
    const char* text;
    const char* literal;
  };
  // The double quote delimits the text in the statement and is dropped. The pattern characters *,
  // ?, # and [ are each wrapped in brackets so that they stand for themselves; a closing bracket
  // and % need nothing. "[HD]" thus becomes "[[]HD]".
  const Case golden[] = {
      {"abc", "abc"},
      {"a\"b", "ab"},
      {"50% [HD] *new* #1?", "50% [[]HD] [*]new[*] [#]1[?]"},
  };
  for (const Case& c : golden) {
    SCOPED_TRACE(c.text);
    std::string l = c.literal;
    EXPECT_EQ(std::string(CTabPagesViewer::BuildStationSearch(c.text)),
              "select * from station where (NOT GenreID=11 and NOT GenreID=12) and ( stationname like \"*" + l +
                  "*\"  and IsDeleted=FALSE ) or ( UserComments like \"*" + l + "*\"  and IsDeleted=FALSE )");
  }

  CDaoDatabase db;
  db.Open(qvtest::StartupDatabasePath().c_str(), FALSE, FALSE, CString(";PWD=") + qvtest::kFixturePassword);
  // Each row tests one part of the statement. N12 has an excluded genre, C12 matches by comment
  // only, D5 is deleted, and H5 is the near miss for B5: as an unescaped pattern, [HD] would match
  // the single H in "Film H 50x".
  const char* rows[] = {
      "INSERT INTO Station (StationSN, StationName, GenreID, IsDeleted) VALUES ('N5', 'abc news', 5, 0)",
      "INSERT INTO Station (StationSN, StationName, GenreID, IsDeleted) VALUES ('N12', 'abc games', 12, 0)",
      "INSERT INTO Station (StationSN, StationName, UserComments, GenreID, IsDeleted) "
      "VALUES ('C12', 'Arcade', 'has abc inside', 12, 0)",
      "INSERT INTO Station (StationSN, StationName, GenreID, IsDeleted) VALUES ('D5', 'abc gone', 5, 1)",
      "INSERT INTO Station (StationSN, StationName, GenreID, IsDeleted) VALUES ('B5', 'Film [HD] 50%', 5, 0)",
      "INSERT INTO Station (StationSN, StationName, GenreID, IsDeleted) VALUES ('H5', 'Film H 50x', 5, 0)",
      "INSERT INTO Station (StationSN, StationName, GenreID, IsDeleted) VALUES ('Q5', 'O''Neil TV', 5, 0)",
  };
  // With dbFailOnError a refused row raises an error here, instead of showing up later as a search
  // that finds too little.
  for (const char* r : rows) db.Execute(r, dbFailOnError);
  struct Search {
    const char* text;
    std::vector<std::string> found;
  };
  // "abc" finds N5 by name and C12 by comment, but not N12 or D5. "*" finds nothing because no row
  // contains an asterisk, while as a wildcard it would match every name. The apostrophe in
  // "O'Neil" needs no escape inside double quotes.
  const Search searches[] = {
      // The genre exclusion binds to the name match only: a comment match is found in any genre.
      {"abc", {"C12", "N5"}},
      {"[HD]", {"B5"}},
      {"50%", {"B5"}},
      {"O'Neil", {"Q5"}},
      {"*", {}},
  };
  for (const Search& s : searches) {
    SCOPED_TRACE(s.text);
    CDaoRecordset rs(&db);
    std::vector<std::string> found;
    // Sorted by serial so that the found list can be compared in a fixed order, C12 before N5.
    rs.Open(dbOpenDynaset, CTabPagesViewer::BuildStationSearch(s.text) + " order by StationSN", 0);
    while (!rs.IsEOF()) {
      found.push_back(std::string(rs.GetFieldValue("StationSN").AsString()));
      rs.MoveNext();
    }
    rs.Close();
    EXPECT_EQ(found, s.found);
  }
  db.Close();
}

TEST_F(TabPagesViewerTest, ASearchGoesToItsPageAndSelectsItsTab) {
  // Kind 0 searches the stations: the built statement goes to the station page, whose tab is then
  // selected.
  frame->Search("abc", 0);
  EXPECT_EQ(frame->StationPage()->resultMode, 7);
  EXPECT_EQ(frame->StationPage()->resultTitle, "Search Result");
  EXPECT_EQ(frame->StationPage()->resultStatement, CTabPagesViewer::BuildStationSearch("abc"));
  EXPECT_EQ(frame->GetCurrentPage(), FRAME_PAGE_STATION);
  EXPECT_TRUE(Visible(frame->m_pStationPage));

  // The count is taken just before the video search and compared as a difference, so stops made
  // earlier do not matter.
  int stops = frame->Bar()->stops;
  frame->Search("cats", 2);
  EXPECT_EQ(frame->Bar()->stops, stops + 1);
  ASSERT_NE(frame->m_pPlayerScreen->m_pHTMLViewer, nullptr);
  EXPECT_EQ(frame->Screen()->HTMLViewer()->pageName, "VIDEOSEARCH");
  EXPECT_EQ(frame->Screen()->HTMLViewer()->pageText, "cats");
  EXPECT_EQ(frame->m_pPlayerScreen->GetShownKind(), 3);
  EXPECT_EQ(frame->GetCurrentPage(), FRAME_PAGE_PLAYER);

  // The player page is current by now, so a kind 1 wrongly treated as a station search would show
  // up as a change to the station page.
  frame->Search("x", 1);
  EXPECT_EQ(frame->GetCurrentPage(), FRAME_PAGE_PLAYER) << "other kinds do nothing";
}

TEST_F(TabPagesViewerTest, TheMenuButtonOffersItsFourItems) {
  ModalAnswers::Reset();
  // The menu is modal and would hold up SendMessage, so its answer must be queued first. Zero
  // closes it without a choice.
  ModalAnswers::Answer(0);
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MENU, BN_CLICKED), 0);
  ASSERT_EQ(ModalAnswers::Asked().size(), 1u);
  const auto& menu = ModalAnswers::Asked()[0];
  EXPECT_EQ(menu.kind, AfxModalMenu);
  // Reduced to number and text so that one comparison covers the items, their order and the
  // absence of extra ones.
  std::vector<std::pair<UINT, std::string>> items;
  for (const auto& it : menu.items) items.emplace_back(it.nID, std::string(it.strText));
  const std::vector<std::pair<UINT, std::string>> expected = {
      {1, "About Quovantero"}, {2, "Live Update"}, {3, "Online Help"}, {4, "Visit Program Website"}};
  EXPECT_EQ(items, expected);
  EXPECT_EQ(ModalAnswers::Asked().size(), 1u) << "nothing chosen, nothing run";
}

// A program the test can see run: it puts the path it was started by into the marker whole.
void MakePlayer(const std::string& path, const std::string& marker) {
  // The path is written to a ".part" file and then renamed, so the marker appears only when
  // complete and a waiting test cannot read half of it. The marker path stands in single quotes in
  // the script and must not contain one itself.
  qvtest::WriteFile(path, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker + ".part' && mv '" + marker + ".part' '" + marker +
                              "'\n");
  // The script needs the execute permission to be started. A failed ASSERT leaves only this
  // helper; the calling test goes on.
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// Opens the key for reading only, so it also answers while the registry is set read-only. Any
// failure to open counts as missing.
bool RegistryKeyExists(LPCSTR key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Deleting does not check its result, so removing a key that is already absent is fine. Creating
// also accepts an existing key. Both need a writable registry.
void SetRegistryKey(LPCSTR key, bool present) {
  if (!present) {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    return;
  }
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(h);
}

// SetRegistryKey creates this key without any values, so its mere presence has to be enough for
// the program to see the sibling product.
constexpr char kFennmoorKey[] = "Software\\Tessmark\\Fennmoor";
constexpr char kPromotionPage[] = "https://www.tessmark.example/fennmoor/";

TEST_F(TabPagesViewerTest, TheRadioPlayerIsTheStoredOneTheOneBesideTheProgramOrTheOneLocated) {
  const char* kInfoPage = "http://127.0.0.1:1/sonavelle";
  const char* kBeside = "Sonavelle/Sonavelle.exe";
  enum Box { kNotAsked, kDeclined, kAccepted };
  struct Case {
    const char* what;
    const char* stored;  // below the case folder; "" for none
    std::vector<const char*> players;
    std::vector<const char*> folders;
    Box box;
    const char* located;  // nullptr: the file dialog is cancelled (or not shown)
    const char* ran;      // nullptr: nothing runs
    const char* storedAfter;
    bool infoPage;
  };
  // The rows follow the search order. A stored path counts if it is a file ending in .exe in any
  // letter case; next comes the player beside the program, which is then stored; last, the user is
  // asked. Where nothing can be run, the stored path stays as it was and the info page opens.
  const Case cases[] = {
      {"a stored program ending in EXE runs as it is", "other/Radio.EXE", {"other/Radio.EXE", kBeside}, {},
       kNotAsked, nullptr, "other/Radio.EXE", "other/Radio.EXE", false},
      {"a stored path without the ending: the one beside the program is stored and run", "other/radio.sh",
       {"other/radio.sh", kBeside}, {}, kNotAsked, nullptr, kBeside, kBeside, false},
      {"a stored path without the ending and none beside: asked, declined", "other/radio.sh", {"other/radio.sh"}, {},
       kDeclined, nullptr, nullptr, "other/radio.sh", true},
      {"a stored folder named like a program is not run", "other/folder.exe", {}, {"other/folder.exe"}, kDeclined,
       nullptr, nullptr, "other/folder.exe", true},
      {"nothing found: the located player is stored and run", "", {"chosen/Sonavelle.exe"}, {}, kAccepted,
       "chosen/Sonavelle.exe", "chosen/Sonavelle.exe", "chosen/Sonavelle.exe", false},
      {"the located file does not exist", "", {}, {}, kAccepted, "chosen/Sonavelle.exe", nullptr, "", true},
      {"the file dialog is cancelled", "", {}, {}, kAccepted, nullptr, nullptr, "", true},
  };
  CAppSettings* settings = app.last->m_pSettings;
  settings->m_strBT017 = kInfoPage;
  settings->m_bUrlTableDirty = FALSE;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a folder of its own, so players and markers from earlier cases cannot be found
    // by later ones.
    const std::string folder = Root() + "/case" + std::to_string(n++);
    // An empty path stays empty instead of turning into the case folder, so "" really means that
    // nothing is stored.
    auto at = [&](const char* relative) { return *relative ? folder + "/" + relative : std::string(); };
    const std::string marker = folder + "/ran.txt";
    // The program appears to stand in <folder>/program. The player beside it is expected at
    // <folder>/Sonavelle/Sonavelle.exe, so the search starts one level above the program's own
    // folder.
    qvtest::ScopedProgramPath program(folder + "/program/quovantero");
    for (const char* p : c.players) MakePlayer(at(p), marker);
    for (const char* d : c.folders) std::filesystem::create_directories(at(d));
    settings->SetRadioPlayerPath(at(c.stored).c_str());

    ModalAnswers::Reset();
    std::string boxText;
    CWnd* boxParent = nullptr;
    if (c.box != kNotAsked)
      ModalAnswers::RunWith([&](CWnd* dlg) {
        // The text and the parent are copied while the box is open, since its controls are gone
        // once it has ended.
        boxText = static_cast<CSkinLabel*>(dlg->GetDlgItem(IDC_MESSAGE_TEXT))->GetLabelText().str();
        boxParent = static_cast<CDialog*>(dlg)->m_pParentWnd;
        static_cast<CDialog*>(dlg)->EndDialog(c.box == kAccepted ? IDOK : IDCANCEL);
      });
    // Queued after the box's answer because the dialogs come in that order: the file dialog
    // appears only once the box has been accepted.
    if (c.box == kAccepted) {
      if (c.located) ModalAnswers::AnswerFile(at(c.located));
      else ModalAnswers::Answer(IDCANCEL);
    }
    qvtest::ShellRecorder shell;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RADIO_PLAYER, BN_CLICKED), 0);

    // No answer left over and no dialog without one: together these show that exactly the expected
    // dialogs came up.
    EXPECT_EQ(ModalAnswers::Pending(), 0);
    EXPECT_EQ(ModalAnswers::Unanswered(), 0);
    const auto& asked = ModalAnswers::Asked();
    ASSERT_EQ(asked.size(), c.box == kNotAsked ? 0u : c.box == kDeclined ? 1u : 2u);
    if (c.box != kNotAsked) {
      EXPECT_EQ(asked[0].className, "CQuovantaMessageDlg");
      EXPECT_EQ(boxText,
                "Quovantero could not locate the installation path of Sonavelle. Would you like to specify it now?");
      EXPECT_EQ(boxParent, frame);
    }
    if (c.box == kAccepted) {
      EXPECT_EQ(asked[1].kind, AfxModalFileDialog);
      EXPECT_TRUE(asked[1].openFileDialog);
      EXPECT_EQ(asked[1].caption, "Locate Sonavelle Executable");
      EXPECT_EQ(asked[1].filter, "Sonavelle Executable(Sonavelle.exe)|Sonavelle.exe||");
      EXPECT_EQ(asked[1].initialDir, folder) << "it starts above the program's folder";
      EXPECT_EQ(asked[1].type, (UINT)(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    }
    if (c.ran) {
      // The player runs as a process of its own and may still be starting when the click returns,
      // so its marker is waited for.
      EXPECT_TRUE(qvtest::PumpUntil([&] { return std::filesystem::exists(marker); }, 10000));
      EXPECT_EQ(qvtest::ReadFile(marker), at(c.ran));
    } else {
      EXPECT_FALSE(std::filesystem::exists(marker));
    }
    EXPECT_EQ(settings->GetRadioPlayerPath().str(), at(c.storedAfter));
    // Read through a second settings object, so the check covers the stored value and not just the
    // one held in memory.
    CAppSettings stored;
    stored.ReadRadioPlayerPath();
    EXPECT_EQ(stored.GetRadioPlayerPath().str(), at(c.storedAfter)) << "the shared value follows";
    EXPECT_EQ(shell.Opened(), c.infoPage ? std::vector<std::string>{kInfoPage} : std::vector<std::string>{});
  }
}

TEST_F(TabPagesViewerTest, ThePromotionOpensItsPageOnlyWhileTheSiblingProductIsMissing) {
  // The button was chosen at the start-up and stays the promotion button throughout the test. The
  // cases below show that the click looks at the key again, since nothing opens once the key is
  // there.
  EXPECT_EQ(frame->m_btnPromotion.GetDlgCtrlID(), IDC_PROMOTION) << "the product is missing at the start";
  struct Case {
    bool sibling;
    BOOL readOnly;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {false, FALSE, {kPromotionPage}},
      {true, FALSE, {}},
      // Reading the key is enough, as for the choice of the button.
      {true, TRUE, {}},
      {false, TRUE, {kPromotionPage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sibling) + std::to_string(c.readOnly));
    // The key can only be created or deleted while the registry is writable, so the read-only
    // state of the case before is lifted first and this case's own is set after the change.
    AfxSetRegistryReadOnly(FALSE);
    SetRegistryKey(kFennmoorKey, c.sibling);
    ASSERT_EQ(RegistryKeyExists(kFennmoorKey), c.sibling);
    AfxSetRegistryReadOnly(c.readOnly);
    qvtest::ShellRecorder shell;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROMOTION, BN_CLICKED), 0);
    EXPECT_EQ(shell.Opened(), c.opened);
  }
}

TEST_F(TabPagesViewerTest, APromotionPageNoBrowserOpensIsSaidInABox) {
  qvtest::ShellRecorder shell;
  shell.FailOpening();
  ModalAnswers::Reset();
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROMOTION, BN_CLICKED), 0);
  // The attempt is recorded even though opening fails, so this shows that the right page was tried
  // before the user is told.
  EXPECT_EQ(shell.Opened(), std::vector<std::string>{kPromotionPage});
  // The failure is reported some time after the click has returned, so the queue is pumped until
  // the box has been asked for.
  ASSERT_TRUE(qvtest::PumpUntil([] { return !ModalAnswers::Asked().empty(); }, 5000)) << "the user is told";
  EXPECT_EQ(ModalAnswers::Asked()[0].kind, AfxModalMessageBox);
  EXPECT_NE(ModalAnswers::Asked()[0].text.find(std::string("could open ") + kPromotionPage), std::string::npos)
      << ModalAnswers::Asked()[0].text;
}

class TabPagesViewerWithSiblingTest : public TabPagesViewerTest {
 protected:
  // The key has to be there before the start-up, because the frame decides then which button it
  // creates.
  void BeforeStart() override { SetRegistryKey(kFennmoorKey, true); }
};

TEST_F(TabPagesViewerWithSiblingTest, TheHelpButtonStandsInThePromotionsPlace) {
  // The same member holds whichever button was chosen; only its control ID tells the two apart.
  EXPECT_EQ(frame->m_btnPromotion.GetDlgCtrlID(), IDC_HELP_BUTTON);
  EXPECT_EQ(PlaceInFrame(frame, &frame->m_btnPromotion), CPoint(683, 26));
  EXPECT_TRUE(Visible(&frame->m_btnPromotion));
  qvtest::ShellRecorder shell;
  // Sends the promotion's command although the button now has another ID, to show that the command
  // alone opens no page either.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROMOTION, BN_CLICKED), 0);
  EXPECT_EQ(shell.Opened(), std::vector<std::string>{}) << "no advertising page";
}

TEST_F(TabPagesViewerTest, TheStationPageHandlesTheFocusFirstOnlyWhileItIsCurrent) {
  struct Case {
    UINT tab;
    int handled;
  };
  for (const Case& c : {Case{3002, 1}, Case{3003, 0}, Case{3001, 0}}) {
    SCOPED_TRACE(c.tab);
    frame->SelectTab(c.tab);
    // Cleared after the tab change, so focus handled while the pages are being swapped is not
    // counted.
    frame->StationPage()->focusHandled = 0;
    frame->SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(frame->StationPage()->focusHandled, c.handled);
  }
}

TEST_F(TabPagesViewerTest, TheUncalledMembersWorkOnTheFramesOwnParts) {
  // The caller owns the popup: DestroyWindow below ends only its window, and the unique_ptr then
  // deletes the object.
  std::unique_ptr<CPopupDlg> popup(frame->CreatePopup());
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetSafeHwnd(), nullptr);
  EXPECT_EQ(popup->m_nIDTemplate, (UINT)IDD_POPUP);
  EXPECT_NE(popup->GetDlgItem(IDC_POPUP_PAGE), nullptr);
  EXPECT_FALSE(popup->IsWindowVisible());
  CString caption;
  popup->GetWindowText(caption);
  EXPECT_EQ(caption, "Dialog");
  popup->DestroyWindow();

  frame->SelectTab(3002);
  EXPECT_FALSE(frame->IsPlayerPage());
  frame->SelectTab(3001);
  EXPECT_TRUE(frame->IsPlayerPage());
  // Unlike SetDisplayMode, this stores the code without laying anything out, so the frame reports
  // compact while its windows keep the normal layout.
  frame->SetDisplayModeValue(DISPLAY_MODE_COMPACT);
  EXPECT_EQ(frame->GetDisplayMode(), DISPLAY_MODE_COMPACT);
  EXPECT_FALSE(frame->m_bCompact) << "only the value is set";
  frame->StoreDisplayMode(DISPLAY_MODE_NORMAL);
  EXPECT_EQ(frame->GetDisplayMode(), DISPLAY_MODE_NORMAL);

  // Both layout passes bring a moved tab and page back to their registered places.
  frame->m_pGameTab->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  frame->m_pGamePage->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  frame->LayoutTabPages();
  // Indexes count from zero here, so the game page is 2, although GetCurrentPage reports it as 3.
  EXPECT_EQ(PlaceInFrame(frame, frame->m_pGameTab), frame->GetButtonPosition(2));
  EXPECT_EQ(PlaceInFrame(frame, frame->m_pGamePage), frame->GetPagePosition(2));
  EXPECT_EQ(frame->GetPageWindow(2), frame->m_pGamePage);
  EXPECT_EQ(frame->GetTabButton(2), frame->m_pGameTab);
  EXPECT_EQ(frame->GetPageWindow(3), nullptr) << "no fourth page";

  int filled = frame->SearchArea()->scopesFilled;
  frame->FillSearchScopes();
  EXPECT_EQ(frame->SearchArea()->scopesFilled, filled + 1);

  // The players' checks are the settings' detection, on the controls the start-up registered.
  CAppSettings* settings = app.last->m_pSettings;
  EXPECT_EQ(frame->IsWmpInstalled(), settings->IsWmpInstalled());
  EXPECT_EQ(frame->IsWmpVersionUsable(), settings->IsWmpInstalled());
  EXPECT_EQ(frame->IsRealPlayerInstalled(), settings->IsRealPlayerInstalled());
  EXPECT_EQ(frame->IsRealPlayerVersionUsable(), settings->IsRealPlayerInstalled());
  // The cached flag is cleared and the registry keys are removed, the one under Wow6432Node
  // included. Any of them left in place could still report a player as installed.
  settings->m_bWmpUsable = FALSE;
  SetRegistryKey("SOFTWARE\\RealNetworks\\RealPlayer", false);
  SetRegistryKey("SOFTWARE\\Wow6432Node\\RealNetworks\\RealPlayer", false);
  SetRegistryKey("SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{6BF52A52-394A-11d3-B153-00C04F79FAA6}",
                 false);
  EXPECT_FALSE(frame->IsWmpInstalled());
  EXPECT_FALSE(frame->IsWmpVersionUsable());
  EXPECT_FALSE(frame->IsRealPlayerInstalled());
  EXPECT_FALSE(frame->IsRealPlayerVersionUsable());
}

}  // namespace
