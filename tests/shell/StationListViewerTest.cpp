// The station browser on small channel databases: its queries by genre, country and favourite
// group and its search results, the pages of 40 in two lists of 20, the pager and the page box,
// and the status texts of the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/DatabaseUpdater.h"
#include "database/StationRecordset.h"
#include "foundation/Constants.h"
#include "foundation/RegistryKey.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/UpdateServer.h"
#include "resource.h"
#include "shell/ShellTestSupport.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListViewer.h"
#include "shell/TabPagesViewer.h"
#include "skin/ShownText.h"
#include "testing/GdiTextWatch.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"

namespace {

using qvtest::ModalAnswers;

// Asked compares whole messages, so this text and the next must match what the browser shows
// letter for letter.
constexpr char kBadPage[] = "Please input a correct page value!";
constexpr char kNoMatch[] = "No matching records found. Please change your search criteria!";

// A browser over its own database manager, which writes down the messages it shows.
class CTestViewer : public CStationListViewer {
 public:
  CTestViewer() : m_manager(nullptr) {}
  // As a member of the derived class it is destroyed before the base viewer's destructor runs.
  // Close therefore destroys the window first, while the manager behind GetDBManager still exists.
  CClientDBManager m_manager;
  std::vector<std::string> messages;

 protected:
  CClientDBManager* GetDBManager() override { return &m_manager; }
  // Recording the text in place of a message box keeps a test from waiting on a modal window. The
  // tests read the list through Asked or check that it is empty.
  BOOL ShowMessage(CString strText) override {
    messages.push_back(strText.str());
    return FALSE;
  }
};

// The top-level window the browser is a child of, as the page is on the frame.
class CHost : public CDialog {
 protected:
  // CDialog would end the dialog on Enter or Escape. The empty handlers keep the host up for the
  // whole test.
  void OnOK() override {}
  void OnCancel() override {}
};

// The tests fill this by position, as in {"SSN93", "Gamma", 5, 36, 3, "0", 1}, so the order of the
// members is part of its use.
struct Station {
  std::string sn;
  std::string name;
  int genre = 5;
  int country = 1;
  int rank = 3;
  // Text and not a number, because Insert puts it into the statement without quotes and NULL must
  // be possible there.
  std::string statusCode = "0";  // "NULL" for none
  int deleted = 0;
};

// The values are joined into the SQL as they are, so a serial or name must not hold a single
// quote.
std::string Insert(const Station& s) {
  return "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, QualityRank, StatusCode, IsDeleted) "
         "VALUES ('" + s.sn + "', '" + s.name + "', " + std::to_string(s.genre) + ", " + std::to_string(s.country) +
         ", " + std::to_string(s.rank) + ", " + s.statusCode + ", " + std::to_string(s.deleted) + ")";
}

// n stations of one genre named so that their order is their number.
std::vector<std::string> Genre(int n, int genre = 5, const char* prefix = "SSN") {
  std::vector<std::string> rows;
  for (int i = 0; i < n; ++i) {
    char sn[32], name[32];
    // Four padded digits make text order equal number order below 10000. Number 21 of genre 5
    // becomes SSN50021, named "Station 0021".
    std::snprintf(sn, sizeof sn, "%s%d%04d", prefix, genre, i);
    std::snprintf(name, sizeof name, "Station %04d", i);
    // Country, rank and status code keep their defaults, so the rows tie on everything but the
    // name and the name decides their order.
    rows.push_back(Insert({sn, name, genre}));
  }
  return rows;
}

// IsWindowVisible also needs every parent to be visible, which is why Open shows the host as well
// as the browser.
bool Visible(CWnd& w) { return w.GetSafeHwnd() && w.IsWindowVisible(); }

class StationListViewerTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    qvtest::ResetUiState();
    ModalAnswers::Reset();
  }
  void TearDown() override {
    // The browser must go before the base class takes down the data root that its database lives
    // in.
    Close();
    // The environment belongs to the process, so a value left here would reach the tests that run
    // after this one.
    unsetenv("QUOVANTERO_DB_PASSWORD");
    DataRootTest::TearDown();
  }

  // The database with these Station rows, and a browser made over it.
  void Open(const std::vector<std::string>& rows) {
    // Lets a test call Open again, as the loops over station counts do. The old browser and its
    // manager are gone before the database is made anew.
    Close();
    ModalAnswers::Reset();
    qvtest::MakeStartupDatabase(rows);
    {
      // The manager finds the database in the common folder once the program's key exists.
      CRegistryKey key;
      key.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY);
    }
    host = std::make_unique<CHost>();
    // A failed ASSERT_TRUE returns from Open and not from the test. It also requires a function
    // returning void.
    ASSERT_TRUE(host->Create(IDD_POPUP, nullptr));
    host->MoveWindow(0, 0, 1000, 420);
    host->ShowWindow(SW_SHOW);
    viewer = std::make_unique<CTestViewer>();
    ASSERT_TRUE(viewer->Create(IDD_STATION_LIST_VIEWER, host.get()));
    viewer->ShowWindow(SW_SHOW);
    // Handles the messages that creating and showing the windows left in the queue, so a test
    // starts from a settled browser.
    qvtest::Pump();
  }

  // The child goes before its parent, since destroying the host window would take the browser's
  // window with it. The null and handle checks allow a call before the first Open, after one that
  // failed halfway, or twice in a row.
  void Close() {
    if (viewer && viewer->GetSafeHwnd()) viewer->DestroyWindow();
    viewer.reset();
    if (host && host->GetSafeHwnd()) host->DestroyWindow();
    host.reset();
  }

  // Mode 4 lists a genre, here genre 5. With a country given the browser records mode 3 and the
  // country as its value, as the test of the modes shows.
  BOOL Genre5(const char* country = "") { return viewer->LoadStations(4, "5", "Music", 1, 3, country); }

  // SendMessage returns after the command has been handled, so the result can be checked on the
  // next line.
  void Press(UINT id) { viewer->SendMessage(WM_COMMAND, id, 0); }

  // Enters a page as a user would: text in the box, focus on it, then Enter, which arrives as
  // IDOK. The focus matters, because the browser ignores IDOK while another window has it.
  void TypePage(const char* text) {
    viewer->m_editPage.SetWindowText(text);
    viewer->m_editPage.SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return CWnd::GetFocus() == &viewer->m_editPage; }));
    Press(IDOK);
  }

  // Both lists are reached through pointers of the browser, so these calls need an Open that
  // succeeded.
  CStationListCtrl& Left() { return *viewer->m_pLeftList; }
  CStationListCtrl& Right() { return *viewer->m_pRightList; }

  // Clears all messages and not just the counted ones, so each call covers what was shown since
  // the one before.
  int Asked(const char* text) {
    int n = (int)std::count(viewer->messages.begin(), viewer->messages.end(), text);
    viewer->messages.clear();
    return n;
  }

  // What the pager shows: "label|box|first prev next last" with 1 for a shown button.
  std::string Pager() {
    // A hidden label or box gives "-", so hidden and empty differ. Page 2 of 3 with all four
    // buttons shown reads "/3|2|1111".
    std::string s = Visible(viewer->m_lblPageCount) ? std::string(viewer->m_lblPageCount.GetLabelText()) : "-";
    CString box;
    viewer->m_editPage.GetWindowText(box);
    s += "|" + (Visible(viewer->m_editPage) ? std::string(box) : std::string("-")) + "|";
    for (CSkinButton* b : {&viewer->m_btnFirst, &viewer->m_btnPrevious, &viewer->m_btnNext, &viewer->m_btnLast})
      s += Visible(*b) ? "1" : "0";
    // No expected string holds the "!", so a visible go-to button fails every comparison made with
    // this text.
    return s + (Visible(viewer->m_btnGoTo) ? "!" : "");
  }

  // Declared before the viewer and so destroyed after it, the same order Close keeps.
  std::unique_ptr<CHost> host;
  std::unique_ptr<CTestViewer> viewer;
};

TEST_F(StationListViewerTest, TheFirstPageFillsBothListsAndShowsThePagerForTheCount) {
  // The counts sit on the edges of a list and of a page: the 21st station opens the right list,
  // and the 41st stays off the page but raises the page count to 2 and shows the next and last
  // buttons.
  struct Case {
    int stations;
    int left, right;
    const char* pager;
  } cases[] = {
      {0, 0, 0, "-|-|0000"},
      {1, 1, 0, "/1|1|0000"},
      {20, 20, 0, "/1|1|0000"},
      {21, 20, 1, "/1|1|0000"},
      {40, 20, 20, "/1|1|0000"},
      {41, 20, 20, "/2|1|0011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stations);
    Open(Genre(c.stations));
    EXPECT_TRUE(Genre5());
    EXPECT_EQ(Left().GetItemCount(), c.left);
    EXPECT_EQ(Right().GetItemCount(), c.right);
    EXPECT_EQ(Pager(), c.pager);
    EXPECT_TRUE(viewer->messages.empty()) << "an empty genre asks nothing";
    // Pages count from 1, and 0 stands for no page at all.
    EXPECT_EQ(viewer->m_nCurrentPage, c.stations ? 1 : 0);
    EXPECT_EQ(viewer->m_pResult != nullptr, c.stations > 0) << "an empty result is not kept";
  }
}

TEST_F(StationListViewerTest, ARowOnThePageIsRewrittenOrTakenAwayBySN) {
  Open(Genre(25));
  ASSERT_TRUE(Genre5());
  // Writes a list as "sn=name/status;" per row, so one search checks the three columns together.
  auto rows = [](CStationListCtrl& list) {
    std::string out;
    for (int i = 0; i < list.GetItemCount(); ++i)
      out += std::string(list.GetItemText(i, 0).str()) + "=" + list.GetItemText(i, 1).str() + "/" +
             list.GetItemText(i, 2).str() + ";";
    return out;
  };
  // The cases run in order on one browser, so the counts carry over: the fourth takes SSN50022 out
  // of the right list, and the later ones expect 4 rows there.
  const struct {
    const char* what;
    const char* sn;
    const char* name;
    int row;
    int side;
    int left, right;  // rows after
    const char* check;  // the row "sn=name/status" expected in the side's list, or "" when it is gone
  } cases[] = {
      {"rewritten at its row", "SSN50003", "New Name", 3, 0, 20, 5, "SSN50003=New Name/Live;"},
      {"found when the row given is another", "SSN50004", "Found", 0, 0, 20, 5, "SSN50004=Found/Live;"},
      {"in the right list", "SSN50021", "Right", 1, 1, 20, 5, "SSN50021=Right/Live;"},
      {"taken away without a name", "SSN50022", "", 2, 1, 20, 4, ""},
      {"a station of the other list is not touched", "SSN50005", "Wrong", 5, 1, 20, 4, "SSN50005=Station 0005/Online;"},
      {"a station not on the page changes nothing", "SSN59999", "", 0, 0, 20, 4, ""},
      {"no list for a side of neither", "SSN50006", "", 6, 2, 20, 4, "SSN50006=Station 0006/Online;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The row is a hint and the SN decides: SSN50004 given with row 0 is changed at its own row,
    // and SSN59999 given with row 0 removes nothing. Side 0 is the left list, 1 the right, and 2
    // neither.
    viewer->AddOrUpdateRow(0, "5", "Music", c.sn, c.name, 1, 0, "Live", c.row, "", c.side);
    EXPECT_EQ(Left().GetItemCount(), c.left);
    EXPECT_EQ(Right().GetItemCount(), c.right);
    const std::string all = rows(Left()) + rows(Right());
    // Where no row is expected, the search is for the SN with its "=", so that the SN must be
    // missing from both lists.
    if (*c.check)
      EXPECT_NE(all.find(c.check), std::string::npos) << all;
    else
      EXPECT_EQ(all.find(std::string(c.sn) + "="), std::string::npos) << all;
  }
}

TEST_F(StationListViewerTest, ThePagerButtonsWalkThePagesInTheQueryOrder) {
  Open(Genre(85));
  ASSERT_TRUE(Genre5());
  // 85 stations make pages of 40, 40 and 5, so page 3 starts at Station 0080 and leaves the right
  // list empty. Each step starts from the page the one before reached. The last two commands must
  // change nothing.
  struct Step {
    UINT command;
    int page, left, right;
    const char* first;  // the first row's name
    const char* pager;
  } steps[] = {
      {IDC_PAGE_NEXT, 2, 20, 20, "Station 0040", "/3|2|1111"},
      {IDC_PAGE_LAST, 3, 5, 0, "Station 0080", "/3|3|1100"},
      {IDC_PAGE_PREVIOUS, 2, 20, 20, "Station 0040", "/3|2|1111"},
      {IDC_PAGE_FIRST, 1, 20, 20, "Station 0000", "/3|1|0011"},
      {IDC_PAGE_GOTO, 1, 20, 20, "Station 0000", "/3|1|0011"},
      {IDCANCEL, 1, 20, 20, "Station 0000", "/3|1|0011"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    Press(s.command);
    EXPECT_EQ(viewer->m_nCurrentPage, s.page);
    EXPECT_EQ(Left().GetItemCount(), s.left);
    EXPECT_EQ(Right().GetItemCount(), s.right);
    EXPECT_EQ(std::string(Left().GetItemText(0, 1)), s.first);
    EXPECT_EQ(Pager(), s.pager);
  }
  // The right list continues where the left one ends.
  EXPECT_EQ(std::string(Right().GetItemText(0, 1)), "Station 0020");
  EXPECT_EQ(std::string(Right().GetItemText(0, 0)), "SSN50020") << "column 0 holds the SN";
}

TEST_F(StationListViewerTest, ThePageBoxTakesOnlyThePlainDigitsOfAPageInRange) {
  Open(Genre(85));
  ASSERT_TRUE(Genre5());
  // With three pages, 0 and 4 lie just outside the range. "02" and "+2" would convert to 2 and are
  // still refused, so the text itself is judged and not just its value.
  struct Case {
    const char* typed;
    int page;  // the page after Enter, on a browser showing page 1
    bool refused;
  } cases[] = {
      {"2", 2, false}, {"3", 3, false}, {"1", 1, false}, {"02", 1, true}, {" 2", 1, true}, {"2a", 1, true},
      {"+2", 1, true}, {"0", 1, true},  {"4", 1, true},  {"-1", 1, true}, {"", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Going back to page 1 first gives each case the same start, and a refused entry must then
    // leave page 1.
    Press(IDC_PAGE_FIRST);
    TypePage(c.typed);
    EXPECT_EQ(viewer->m_nCurrentPage, c.page);
    EXPECT_EQ(Asked(kBadPage), c.refused ? 1 : 0);
    CString box;
    viewer->m_editPage.GetWindowText(box);
    EXPECT_EQ(std::string(box), std::to_string(c.page)) << "the box shows the current page again";
    // The first row of page p is station (p - 1) * 40, so page 3 starts with Station 0080.
    EXPECT_EQ(std::string(Left().GetItemText(0, 1)), "Station " + std::string(c.page == 1 ? "0000" : c.page == 2 ? "0040" : "0080"));
  }
  // Enter outside the page box does nothing.
  viewer->m_editPage.SetWindowText("zz");
  Left().SetFocus();
  qvtest::Pump();
  Press(IDOK);
  EXPECT_EQ(Asked(kBadPage), 0);
}

TEST_F(StationListViewerTest, APositionPastTheEndShowsAnEmptyPage) {
  Open(Genre(41));
  ASSERT_TRUE(Genre5());
  // FillPage takes the position of the first row, counted from 0, and not a page number. Of 41
  // stations none is at 80 and one is at 40, and the second call shows that an empty page does not
  // spoil the next.
  viewer->FillPage(80);
  EXPECT_EQ(viewer->GetTotalItemCount(), 0);
  viewer->FillPage(40);
  EXPECT_EQ(Left().GetItemCount(), 1);
  EXPECT_EQ(Right().GetItemCount(), 0);
}

TEST_F(StationListViewerTest, EachModeListsItsStationsAndRecordsItsModeAndValue) {
  // SSN93 fits the genre and the country and is kept out by its deleted flag alone. The link of
  // SSN91 to group 1 must not show in group 0.
  std::vector<std::string> rows = {
      Insert({"SSN91", "Alpha", 5, 36}),
      Insert({"SSN92", "Beta", 5, 1}),
      Insert({"SSN93", "Gamma", 5, 36, 3, "0", 1}),  // deleted: never listed
      Insert({"SSN94", "Delta", 6, 36}),
      Insert({"USSN00001", "My Own Jazz", 5, 1}),  // a user channel lists with its genre
      Insert({"SSN95", "Jazz Nights", 7, 2}),
      "INSERT INTO MyFavourLink (FavourSN, StationSN) VALUES (0, 'SSN94')",
      "INSERT INTO MyFavourLink (FavourSN, StationSN) VALUES (0, 'SSN95')",
      "INSERT INTO MyFavourLink (FavourSN, StationSN) VALUES (1, 'SSN91')",
  };
  Open(rows);
  // The recorded mode and value can differ from those passed: genre 5 with country " 36 " is kept
  // as mode 3 and "36". A search records an empty value and the label "Search" in place of the
  // "Music" passed in.
  struct Case {
    const char* what;
    int mode;
    CString key;
    CString country;
    int recordedMode;
    const char* category;
    const char* label;
    BOOL browse;
    std::vector<std::string> sns;
  } cases[] = {
      {"genre", 4, "5", "", 4, "5", "Music", TRUE, {"SSN91", "SSN92", "USSN00001"}},
      {"genre and country, trimmed", 4, "5", " 36 ", 3, "36", "Music", TRUE, {"SSN91"}},
      {"favourites of group 0", 2, "0", "", 2, "0", "Music", TRUE, {"SSN94", "SSN95"}},
      {"search", 7, CTabPagesViewer::BuildStationSearch("jazz"), "", 7, "", "Search", FALSE, {"USSN00001", "SSN95"}},
      {"user channels found by a search", 7, "select * from station where StationSN like 'U*' and IsDeleted=0", "", 7,
       "", "Search", FALSE, {"USSN00001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(viewer->LoadStations(c.mode, c.key, "Music", 1, 3, c.country));
    EXPECT_EQ(viewer->m_nListMode, c.recordedMode);
    EXPECT_EQ(std::string(viewer->m_strCategoryValue), c.category);
    EXPECT_EQ(std::string(viewer->m_strListLabel), c.label);
    EXPECT_EQ(viewer->m_bBrowseList, c.browse);
    std::vector<std::string> shown;
    // Reading the left list is enough, since no case expects more than three stations and the
    // right one starts with the 21st.
    for (int i = 0; i < Left().GetItemCount(); ++i) shown.push_back(std::string(Left().GetItemText(i, 0)));
    // Both sides are sorted because this test asks which stations are listed. Their order has a
    // test of its own.
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> expected = c.sns;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
  }
  EXPECT_TRUE(viewer->messages.empty());
}

TEST_F(StationListViewerTest, RowsComeInRankStatusAndNameOrder) {
  Open({Insert({"SSN91", "beta", 5, 1, 3}), Insert({"SSN92", "Alpha", 5, 1, 3}), Insert({"SSN93", "Zulu", 5, 1, 1}),
        Insert({"SSN94", "Echo", 5, 1, 3, "2"}), Insert({"SSN95", "Kilo", 5, 1, 2})});
  ASSERT_TRUE(Genre5());
  std::vector<std::string> names;
  for (int i = 0; i < Left().GetItemCount(); ++i) names.push_back(std::string(Left().GetItemText(i, 1)));
  // Rank comes before the name: Zulu has rank 1 and Kilo rank 2. The three of rank 3 follow, with
  // Echo and its status code 2 at the end.
  EXPECT_EQ(names, (std::vector<std::string>{"Zulu", "Kilo", "Alpha", "beta", "Echo"}));
}

TEST_F(StationListViewerTest, ValuesEnterTheQueryAsTextAndChangeNothingOfIt) {
  Open({Insert({"SSN91", "One", 5, 1}), Insert({"SSN92", "Two", 6, 1})});
  // Read as part of the SQL, the first three would widen the condition and the lone quote would
  // break the statement. Taken as text they equal no genre and no country, so the query runs and
  // finds nothing.
  for (const char* key : {"5 or 1=1", "5') or ('1'='1", "0 or GenreID=6", "'"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(viewer->LoadStations(4, key, "", 1, 3, ""));
    EXPECT_EQ(viewer->GetTotalItemCount(), 0);
    EXPECT_TRUE(viewer->LoadStations(4, "5", "", 1, 3, key));
    EXPECT_EQ(viewer->GetTotalItemCount(), 0);
  }
  // The station of genre 5 is still found, so the empty lists above came from the keys and not
  // from a damaged table or browser.
  EXPECT_TRUE(Genre5());
  EXPECT_EQ(viewer->GetTotalItemCount(), 1);
}

TEST_F(StationListViewerTest, StatusTextsFollowRankAndTheStatusCodeWhereItIsTested) {
  // The rank gives both text and status, and ranks outside 1 to 4 count as 3. A tested nonzero
  // status code replaces the text but not the status: rank 4 with code 1 reads "Non 24/7 Channel"
  // and still gives 4.
  struct Case {
    long rank;
    long statusCode;
    BOOL tested;
    const char* text;
    int status;
  } cases[] = {
      {1, 0, TRUE, "Live", 1},
      {2, 0, TRUE, "New Station!", 2},
      {3, 0, TRUE, "Online", 3},
      {4, 0, TRUE, "Currently Off Air", 4},
      {0, 0, TRUE, "Online", 3},
      {5, 0, TRUE, "Online", 3},
      {1, 3, TRUE, "Non 24/7 Channel", 1},
      {4, 1, TRUE, "Non 24/7 Channel", 4},
      {1, 3, FALSE, "Live", 1},
      {4, -1, FALSE, "Currently Off Air", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects 0, so a status that was never written fails the check.
    int status = 0;
    EXPECT_EQ(std::string(CStationListViewer::StatusText(c.rank, c.statusCode, c.tested, &status)), c.text);
    EXPECT_EQ(status, c.status);
  }
}

TEST_F(StationListViewerTest, AGenreListAndAPagedSearchTestTheStatusCodeTheFirstSearchPageDoesNot) {
  // 41 matches, the one with a status code first; a null status code counts as none.
  std::vector<std::string> rows = {Insert({"SSN90", "Aa Jazz", 5, 1, 1, "3"}), Insert({"SSN91", "Ab Jazz", 5, 1, 2, "NULL"})};
  // These 39 rows bring the total to 41, and every name holds "Jazz". The genre list and the
  // search thus both have a second page for the pager to go to.
  for (int i = 2; i < 41; ++i) rows.push_back(Insert({"SSN9" + std::to_string(i), "Jazz " + std::to_string(i), 5, 1, 3}));
  Open(rows);
  // Looks for the SN in both lists, because its place depends on the order of the query. A missing
  // station gives a text that no check expects.
  auto statusOf = [&](const char* sn) {
    for (CStationListCtrl* list : {&Left(), &Right()})
      for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetItemText(i, 0) == sn) return std::string(list->GetItemText(i, 2));
    return std::string("(not shown)");
  };
  ASSERT_TRUE(Genre5());
  EXPECT_EQ(statusOf("SSN90"), "Non 24/7 Channel");
  EXPECT_EQ(statusOf("SSN91"), "New Station!");
  // Each status cell the browser writes takes its colour from its text.
  struct Colour {
    const char* sn;
    // A COLORREF holds blue, green and red from the high byte down, so 0x0000FFA0 is full green
    // with some red and no blue.
    COLORREF colour;
  } colours[] = {{"SSN90", 0x00606060}, {"SSN91", 0x00C800C8}, {"SSN92", 0x0000FFA0}};
  for (const Colour& c : colours) EXPECT_EQ(CTransparentListCtrl::TextColourOf(statusOf(c.sn).c_str()), c.colour) << c.sn;
  ASSERT_TRUE(viewer->LoadStations(7, "select * from station where StationName like '*Jazz*' order by StationName", "",
                                   1, 0, ""));
  EXPECT_EQ(statusOf("SSN90"), "Live");
  // Leaving page 1 and coming back fills it through the pager, and the same station then shows its
  // status code's text.
  Press(IDC_PAGE_NEXT);
  Press(IDC_PAGE_FIRST);
  EXPECT_EQ(statusOf("SSN90"), "Non 24/7 Channel");
}

TEST_F(StationListViewerTest, ASearchWithoutMatchesKeepsTheRowsButNothingBehindThem) {
  Open(Genre(41));
  ASSERT_TRUE(Genre5());
  // A search without matches returns FALSE, where an empty genre returns TRUE and shows no
  // message.
  EXPECT_FALSE(viewer->LoadStations(7, CTabPagesViewer::BuildStationSearch("nothing like it"), "", 1, 0, ""));
  EXPECT_EQ(Asked(kNoMatch), 1);
  EXPECT_EQ(viewer->m_pResult, nullptr);
  EXPECT_EQ(Left().GetItemCount(), 20);
  EXPECT_EQ(Pager(), "/2|1|0011");
  EXPECT_EQ(viewer->m_nListMode, 4) << "the shown list keeps its mode";
  // Until the next query the pager and the page box do nothing.
  Press(IDC_PAGE_NEXT);
  EXPECT_EQ(viewer->m_nCurrentPage, 1);
  // "x" would bring the page message if a result were there to page through. Without one the entry
  // is dropped silently.
  TypePage("x");
  EXPECT_EQ(Asked(kBadPage), 0);
  EXPECT_EQ(std::string(Left().GetItemText(0, 1)), "Station 0000");
}

TEST_F(StationListViewerTest, AStatementThatCannotBeOpenedLeavesNothingOfThePreviousList) {
  Open(Genre(41));
  ASSERT_TRUE(Genre5());
  // In contrast to a search without matches, a statement that fails to open clears the rows and
  // the pager too. Mode 6 still returns TRUE here, while mode 7 below returns FALSE.
  EXPECT_TRUE(viewer->LoadStations(6, "select * from nowhere where (", "", 1, 0, ""));
  EXPECT_EQ(viewer->m_pResult, nullptr);
  EXPECT_EQ(viewer->GetTotalItemCount(), 0);
  EXPECT_EQ(Pager(), "-|-|0000");
  EXPECT_EQ(viewer->m_nListMode, -1) << "the lists' menu sees no list";
  EXPECT_FALSE(viewer->LoadStations(7, "select * from nowhere", "", 1, 0, ""));
}

TEST_F(StationListViewerTest, SelectionsFromTheListsSetTheCurrentStation) {
  Open(Genre(41));
  ASSERT_TRUE(Genre5());
  // A value that no row holds, so any change to the current station shows.
  viewer->m_strCurrentSN = "SSN-before";
  EXPECT_EQ(viewer->SendMessage(WM_STATION_SELECTED, (WPARAM)viewer->m_btnNext.GetSafeHwnd(), 3), 1);
  EXPECT_EQ(std::string(viewer->GetCurrentStationSN()), "SSN-before") << "another window changes nothing";
  // A row selected in the right list reaches the browser through the list's message.
  Right().SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The selection arrives through a message, so the test waits for its effect. Row 3 of the right
  // list is station 20 + 3, hence SSN50023.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return viewer->m_nLastSelectedRow == 3; }));
  EXPECT_EQ(viewer->m_hLastSelectedList, Right().GetSafeHwnd());
  EXPECT_EQ(std::string(viewer->GetCurrentStationSN()), "SSN50023");
  // Paging forgets the row, not the station.
  CString current = viewer->GetCurrentStationSN();
  Press(IDC_PAGE_NEXT);
  EXPECT_EQ(viewer->m_hLastSelectedList, nullptr);
  EXPECT_EQ(viewer->m_nLastSelectedRow, -1);
  EXPECT_EQ(viewer->GetCurrentStationSN(), current);
  EXPECT_EQ(viewer->GetOtherList(&Left()), &Right());
  EXPECT_EQ(viewer->GetOtherList(&Right()), &Left());
  EXPECT_EQ(viewer->GetOtherList(nullptr), nullptr);
}

TEST_F(StationListViewerTest, SortingRunsTheStatementAgainInTheOrderAsked) {
  Open({Insert({"SSN91", "Bravo", 5, 1, 1}), Insert({"SSN92", "Alpha", 5, 1, 2}), Insert({"SSN93", "Charlie", 5, 1, 4})});
  ASSERT_TRUE(Genre5());
  CString statement = viewer->m_strStatement;
  struct Case {
    int column;
    BOOL ascending;
    const char* first;
  } cases[] = {{1, TRUE, "Alpha"}, {1, FALSE, "Charlie"}, {2, TRUE, "Bravo"}, {2, FALSE, "Charlie"}, {3, TRUE, "Charlie"}};
  for (const Case& c : cases) {
    // The trace joins both values in one number, so 21 means column 2 ascending and 20 descending.
    SCOPED_TRACE(c.column * 10 + c.ascending);
    viewer->SortByColumn(c.column, c.ascending);
    EXPECT_EQ(std::string(Left().GetItemText(0, 1)), c.first);
    EXPECT_EQ(Left().GetItemCount(), 3);
  }
  EXPECT_EQ(viewer->m_strStatement, statement) << "the stored statement stays";
}

// A station named with 8 MB, whether a table update from the server brought it or an older program
// stored it: the row holds only the start of the name, every paint of the list (the page, the
// pointer over the row, the row selected with the focus) and the cell's tip lays out no more than
// that, and the cell shows what a name of its first few hundred letters shows.
TEST_F(StationListViewerTest, AStationNamedWithEightMegabytesPaintsAsTheStartOfItsName) {
  const std::string huge(8 * 1024 * 1024, 'n');
  // The limit comes from the updater, so the row is held to the same length as a name brought by
  // an update.
  const int kept = CDatabaseUpdater::MAX_NAME_BYTES;
  struct Shown {
    qvtest::Picture cell;
    size_t longestText = 0;
    std::string tip;
  };
  // Lists the genre and paints it, with the pointer over the row and then with the row selected.
  auto show = [&]() {
    Shown s;
    EXPECT_TRUE(Genre5());
    EXPECT_EQ(Left().GetItemCount(), 1);
    EXPECT_LE(Left().GetItemText(0, 1).GetLength(), kept + 3) << "the row holds the start of the name";
    // Made after the list is loaded and read at the end, so it covers the paints and the tip
    // between.
    qvtest::GdiTextWatch watch;
    CRect row;
    Left().GetItemRect(0, &row, LVIR_BOUNDS);
    // The name is in column 1, so its cell starts one column width into the row. The right edge is
    // set on the next line.
    CRect cell(row.left + Left().GetColumnWidth(0), row.top, 0, row.bottom);
    cell.right = cell.left + Left().GetColumnWidth(1);
    { qvtest::GrabbedWindow shot(&Left()); s.cell = shot.Copy(cell.left, cell.top, cell.Width(), cell.Height()); }
    // A point 40 across and 3 down lies in the name cell. The move, the click and the tip use the
    // same point.
    qvtest::MouseMove(&Left(), cell.left + 40, cell.top + 3);
    qvtest::Pump(10);
    qvtest::MouseClick(&Left(), cell.left + 40, cell.top + 3);
    qvtest::Pump(10);
    EXPECT_EQ(Left().GetNextItem(-1, LVNI_SELECTED), 0);
    { qvtest::GrabbedWindow selected(&Left()); }
    // The tip is requested by hand, as a tooltip window would do it, so the test need not wait for
    // one to appear.
    NMTTDISPINFO tip{};
    tip.hdr.hwndFrom = Left().GetSafeHwnd();
    tip.hdr.idFrom = (UINT_PTR)Left().OnToolHitTest(CPoint(cell.left + 40, cell.top + 3), nullptr);
    tip.hdr.code = TTN_NEEDTEXT;
    Left().SendMessage(WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
    s.tip = tip.szText;
    s.longestText = watch.Longest();
    return s;
  };

  // What a name of 600 letters shows.
  Open({Insert({"SSN5001", std::string(600, 'n')})});
  const Shown reference = show();
  ASSERT_FALSE(reference.cell.IsNull());
  // The buffer has room for 80 characters with the closing zero, so 79 letters are left of the
  // 600.
  EXPECT_EQ(reference.tip, std::string(sizeof(NMTTDISPINFO::szText) - 1, 'n')) << "the cell cuts it off";

  // Brought by a table update from the update server.
  Open({});
  qvtest::UpdateServer server;
  qvtest::UpdateTable table;
  table.version = 2;
  CStationRecord r = qvtest::StationRow("SSN5001", huge);
  // Genre5 lists genre 5 alone, so the station must belong to it to be shown.
  r.GenreID = 5;
  r.UserComments = "A station with a long name";
  table.stations.push_back({r, 0, {}});
  server.SetTable("Station", table);
  {
    // Works on the browser's own manager, so the update lands in the database that show then
    // lists.
    CDatabaseUpdater updater(&viewer->m_manager);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(updater.FetchStationUpdates(server.ConnectorUrl().c_str(), "", "-1"));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(updater.ApplyStationUpdates());
  }
  // Stored by an older program, which kept names as they came.
  const std::vector<std::string> stored = {Insert({"SSN5001", huge})};

  // The update server case must come first: it uses the database filled above, which Open replaces
  // for the second case.
  for (int source = 0; source < 2; ++source) {
    SCOPED_TRACE(source == 0 ? "from the update server" : "stored by an older program");
    if (source == 1) Open(stored);
    const Shown s = show();
    EXPECT_LE(s.longestText, (size_t)kept + 3) << "no more than the start of the name is laid out";
    // Zero would mean that the watch saw no text at all, and the upper limit would then prove
    // nothing.
    EXPECT_GT(s.longestText, 0u);
    EXPECT_EQ(s.cell.CountChanged(reference.cell), 0) << "the cell shows what the start of the name shows";
    EXPECT_EQ(s.tip, reference.tip);
  }
}

}  // namespace
