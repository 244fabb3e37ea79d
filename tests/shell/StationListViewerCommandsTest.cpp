// The browser's station commands on a small database: status written and shown, favourites,
// removal of user channels and catalogue stations from each kind of list, and the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/FreeHelpers.h"
#include "database/StationRecordset.h"
#include "foundation/MessageTexts.h"
#include "helpers/FixtureDatabase.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationEditingTestSupport.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListViewer.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/WinApp.h"

namespace {

// The browser with its messages written down and answered from a queue (Cancel when empty).
class CTestStationListViewer : public CStationListViewer {
 public:
  std::vector<std::string> shown;
  std::deque<bool> answers;

 protected:
  BOOL ShowMessage(CString strText) override {
    shown.push_back(strText.str());
    // An unexpected question is thus declined, so a test has to queue a TRUE for whatever it wants
    // to go through.
    if (answers.empty()) return FALSE;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Seventy catalogue stations of genre 3 ("Station 01" ... "Station 70"), listed in that order,
// in country 5; every other one in language 5.
std::vector<std::string> GenreRows() {
  std::vector<std::string> rows;
  // The two-digit names make the order by name the order by number. Odd numbers get language 5 and
  // even ones 1, so SSN007 starts as genre 3, country 5, language 5 and SSN008 as genre 3, country
  // 5, language 1.
  for (int i = 1; i <= 70; ++i) {
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO Station (StationSN, CategorySN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, "
                  "CountryID, StationName, StreamURL, QualityRank, IsDeleted, StatusCode, DeleteAt) VALUES "
                  "('SSN%03d', 'CSN0002', 3, 'ST1', 'PT2', %d, 5, 'Station %02d', 'mms://h/%d', 3, 0, 0, '')",
                  i, i % 2 ? 5 : 1, i, i);
    rows.push_back(sql);
  }
  // The two further rows differ in the first letter of their SN. The one with a capital U is a
  // user channel, which a removal deletes for good; the one with a small u counts as a catalogue
  // station. Their names begin with "Station 00" and so sort before "Station 01".
  rows.push_back("INSERT INTO Station (StationSN, CategorySN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, "
                 "CountryID, StationName, StreamURL, QualityRank, IsDeleted, StatusCode) VALUES ('USSN00060', "
                 "'CSN0001', 3, 'ST1', 'PT2', 1, 5, 'Station 00 mine', 'mms://h/own', 3, 0, 0)");
  rows.push_back("INSERT INTO Station (StationSN, CategorySN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, "
                 "CountryID, StationName, StreamURL, QualityRank, IsDeleted, StatusCode) VALUES ('ussn00001', "
                 "'CSN0002', 3, 'ST1', 'PT2', 1, 5, 'Station 00 lower', 'mms://h/low', 3, 0, 0)");
  return rows;
}

class StationListViewerCommandsTest : public qvtest::StationDatabaseTest {
 protected:
  // The rows are written before anything is listed. The browser is given no manager of its own, so
  // the main window and its manager pointer are set up before the browser is created.
  void SetUp() override {
    StationDatabaseTest::SetUp();
    qvtest::RunOnDatabase(DatabasePath(), GenreRows());
    main.m_pDBManager = manager.get();
    app.m_pMainWnd = &main;
    ASSERT_TRUE(parent.Create(IDD_POPUP, nullptr));
    ASSERT_TRUE(viewer.Create(IDD_STATION_LIST_VIEWER, &parent));
  }
  // The order is the reverse of SetUp: the browser's window goes before its parent, and the main
  // window's plain pointer is cleared before the base class lets go of the manager it points to.
  void TearDown() override {
    viewer.DestroyWindow();
    parent.DestroyWindow();
    app.m_pMainWnd = nullptr;
    main.m_pDBManager = nullptr;
    StationDatabaseTest::TearDown();
  }
  // A failed ASSERT in here leaves only this helper; the calling test goes on and checks for
  // itself what is listed.
  void ShowGenre() { ASSERT_TRUE(viewer.LoadStations(LIST_MODE_GENRE, "3", "Music", 0, LIST_MODE_COUNTRY, "")); }
  void ShowPage2() { viewer.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_NEXT, BN_CLICKED)); }
  // Letters are compared without regard to case, so "ssn030" finds the row of SSN030. The result
  // is -1 when the list has no such row.
  static int FindRow(CStationListCtrl* list, const char* sn) {
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemText(i, 0).CompareNoCase(sn) == 0) return i;
    return -1;
  }
  bool Listed(const char* sn) { return FindRow(viewer.m_pLeftList, sn) >= 0 || FindRow(viewer.m_pRightList, sn) >= 0; }
  // Every station the shown result yields, page by page.
  std::vector<std::string> AllPages() {
    std::vector<std::string> sns;
    // The pages are filled from the result the browser already holds, without a new query: page 1
    // from row 0, page 2 from row STATION_PAGE_SIZE. Afterwards the lists stand on the last page.
    // A browser with no pages yields nothing.
    for (int page = 1; page <= viewer.m_nPageCount; ++page) {
      viewer.FillPage((page - 1) * STATION_PAGE_SIZE);
      for (CStationListCtrl* list : {viewer.m_pLeftList, viewer.m_pRightList})
        for (int i = 0; i < list->GetItemCount(); ++i) sns.push_back(list->GetItemText(i, 0).str());
    }
    return sns;
  }
  // Gives the groups that hold the station, each followed by a semicolon: "0;3;" for groups 0 and
  // 3, and an empty text without links. The SN is pasted into the statement, so it must not
  // contain an apostrophe.
  std::string Links(const char* sn) {
    std::string out;
    for (const std::string& r : Rows(("select FavourSN from MyFavourLink where StationSN='" + std::string(sn) +
                                      "' order by FavourSN")
                                         .c_str()))
      out += r + ";";
    return out;
  }

  // Members are destroyed from the last to the first, so the browser goes before its parent, and
  // the main window before the application object.
  CWinApp app{nullptr};
  CMainDialog main{nullptr, -1, 1};
  CDialog parent;
  CTestStationListViewer viewer;
};

TEST_F(StationListViewerCommandsTest, AStatusIsWrittenAndShownOnlyForAStationOnTheShownPage) {
  // The status is stored as the station's QualityRank, and the row's text follows from it: 1 shows
  // "Live", 2 "New Station!", 4 "Currently Off Air", and both 3 and 7 "Online". A station that is
  // not on the shown page keeps its rank of 3, even though the result contains it.
  const struct {
    const char* what;
    bool page2;
    const char* sn;
    int status;
    const char* rank;       // stored afterwards
    const char* shownText;  // in the row's status column afterwards; nullptr: not listed
    bool rightList;
  } cases[] = {
      {"row 25 of page 2 starts playing", true, "SSN065", 1, "1", "Live", true},
      {"a station of page 2 while page 1 is shown", false, "SSN065", 1, "3", nullptr, false},
      {"status 3", false, "SSN005", 3, "3", "Online", false},
      {"status 7", false, "SSN006", 7, "7", "Online", false},
      {"status 4, the SN in other letters", false, "ssn030", 4, "4", "Currently Off Air", true},
      {"status 2", false, "SSN002", 2, "2", "New Station!", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins with every station at rank 3, so a stored 3 in the second case means that
    // nothing was written.
    qvtest::RunOnDatabase(DatabasePath(), {"UPDATE Station SET QualityRank=3"});
    ShowGenre();
    if (c.page2) ShowPage2();
    // The return value is 0 whether or not something was written, so only the stored rank tells
    // the two apart.
    EXPECT_EQ(viewer.UpdateStationStatus(c.sn, c.status), 0);
    EXPECT_EQ(Row(("select QualityRank from station where StationSN='" + std::string(c.sn) + "'").c_str()), c.rank);
    CStationListCtrl* list = c.rightList ? viewer.m_pRightList : viewer.m_pLeftList;
    const int row = FindRow(list, c.sn);
    // Nothing more to compare here: the station has no row on this page.
    if (!c.shownText) {
      EXPECT_FALSE(Listed(c.sn));
      continue;
    }
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->GetItemText(row, 2), c.shownText);
  }
  // Without a result nothing is written.
  CTestStationListViewer idle;
  // This browser has no window and no lists, so the call has to return before it touches either.
  EXPECT_EQ(idle.UpdateStationStatus("SSN001", 1), 0);
}

TEST_F(StationListViewerCommandsTest, FavouritesAreAddedOnceRemovedEverywhereAndOutlastARestart) {
  // The result is 1 for a new link and 2 for one the group already has. The next test shows 0 for
  // a failure.
  EXPECT_EQ(viewer.AddToFavourites(0, "SSN010"), 1);
  EXPECT_EQ(viewer.AddToFavourites(0, "SSN010"), 2) << "already in the group";
  EXPECT_EQ(viewer.AddToFavourites(0, "ssn010"), 2) << "SNs compare without regard to case";
  EXPECT_EQ(viewer.AddToFavourites(0, "SSN011"), 1);
  EXPECT_EQ(viewer.AddToFavourites(3, "SSN010"), 1) << "another group is another link";
  // No station has this SN, and a link is added all the same: the group is not checked against the
  // stations. Pasted into the statement unquoted, the text would match every link and give 2.
  EXPECT_EQ(viewer.AddToFavourites(0, "x' or '1'='1"), 1) << "an SN with quotes is a value, not SQL";
  EXPECT_EQ(Links("SSN010"), "0;3;");
  EXPECT_EQ(Links("SSN011"), "0;");

  // After a restart the favourites list shows them.
  ReopenDatabase();
  // Reopening makes a new manager object, and the main window still points to the old one.
  main.m_pDBManager = manager.get();
  ASSERT_TRUE(viewer.LoadStations(LIST_MODE_FAVOURITES, "0", "Favourites", 0, LIST_MODE_COUNTRY, ""));
  EXPECT_TRUE(Listed("SSN010"));
  EXPECT_TRUE(Listed("SSN011"));
  EXPECT_FALSE(Listed("SSN012"));

  viewer.answers = {false};
  viewer.RemoveFromAllFavourites("SSN010");
  // One message in all so far: adding to the favourites said nothing through the browser, not even
  // for a station already in the group.
  EXPECT_EQ(viewer.shown, std::vector<std::string>{MsgRemoveFavourite().str()});
  EXPECT_EQ(Links("SSN010"), "0;3;") << "declined: the links stay";
  viewer.answers = {true};
  viewer.RemoveFromAllFavourites("SSN010");
  EXPECT_EQ(Links("SSN010"), "") << "every group's link goes";
  EXPECT_EQ(Links("SSN011"), "0;") << "another station's link stays";
  // A station without links: the question, and nothing else.
  viewer.shown.clear();
  viewer.answers = {true};
  viewer.RemoveFromAllFavourites("SSN012");
  EXPECT_EQ(viewer.shown, std::vector<std::string>{MsgRemoveFavourite().str()});
  // Any other kind of box, such as an error message, would show up among those asked.
  for (const auto& q : qvtest::ModalAnswers::Asked()) EXPECT_EQ(q.kind, AfxModalDialog) << q.text;
}

TEST_F(StationListViewerCommandsTest, ALinkTableThatCannotBeOpenedAddsNothing) {
  // The manager is let go first, so that the table can be dropped while nothing has the database
  // open. The main window's pointer is cleared with it, as it would otherwise point to a destroyed
  // object.
  manager.reset();
  main.m_pDBManager = nullptr;
  qvtest::RunOnDatabase(DatabasePath(), {"DROP TABLE MyFavourLink"});
  ReopenDatabase();
  main.m_pDBManager = manager.get();
  EXPECT_EQ(viewer.AddToFavourites(0, "SSN010"), 0);
}

TEST_F(StationListViewerCommandsTest, RemovingAStationTakesItOutOfTheListAndOfEveryLaterQuery) {
  // What a removal changes depends on the kind of list. A genre, country or language list sets its
  // own id to 0 and marks the station deleted; a search result only marks it. The favourites lose
  // just the link, and the live TV list only changes the type to ST0. A user channel loses its row
  // and its links.
  struct Case {
    const char* what;
    const char* sn;
    std::function<void(CStationListViewer&)> show;
    const char* rowBefore;  // the columns below, before
    const char* rowAfter;   // "<0 rows>": the row is gone
    bool rowLeaves;
    const char* linksAfter;
  };
  // Read in this order, "3|5|5|0|ST1" is genre 3, country 5, language 5, not deleted, type ST1.
  // Removed from the genre list it becomes "0|5|5|1|ST1".
  const char* columns = "select GenreID, CountryID, LanguageID, IsDeleted, StationTypeSN from station where StationSN=";
  // The last argument is the country and is empty here. The country case passes "5" in the same
  // call, which makes it a country list, so its removal clears CountryID and leaves GenreID at 3.
  auto genre = [](CStationListViewer& v) { ASSERT_TRUE(v.LoadStations(LIST_MODE_GENRE, "3", "Music", 0, LIST_MODE_COUNTRY, "")); };
  const Case cases[] = {
      {"a user channel from a genre list", "USSN00060", genre, "3|5|1|0|ST1", "<0 rows>", true, ""},
      {"a catalogue station from a genre list", "SSN007", genre, "3|5|5|0|ST1", "0|5|5|1|ST1", true, "0;"},
      {"a lower-case u is the catalogue's", "ussn00001", genre, "3|5|1|0|ST1", "0|5|1|1|ST1", true, "0;"},
      {"from a country list", "SSN008",
       [](CStationListViewer& v) { ASSERT_TRUE(v.LoadStations(LIST_MODE_GENRE, "3", "Music", 0, LIST_MODE_COUNTRY, "5")); },
       "3|5|1|0|ST1", "3|0|1|1|ST1", true, "0;"},
      {"from a language list", "SSN009",
       [](CStationListViewer& v) { ASSERT_TRUE(v.LoadStations(LIST_MODE_LANGUAGE, "5", "French", 0, LIST_MODE_COUNTRY, "")); },
       "3|5|5|0|ST1", "3|5|0|1|ST1", true, "0;"},
      {"from a search result", "SSN011",
       [](CStationListViewer& v) {
         // The pattern takes in "Station 10" to "Station 19", so SSN011 is found and SSN001,
         // "Station 01", is not.
         ASSERT_TRUE(v.LoadStations(LIST_MODE_SEARCH,
                                           "select * from station where StationName like 'Station 1*' and IsDeleted=0",
                                           "", 0, 0, ""));
       },
       "3|5|5|0|ST1", "3|5|5|1|ST1", true, "0;"},
      {"from the favourites", "SSN012",
       [](CStationListViewer& v) { ASSERT_TRUE(v.LoadStations(LIST_MODE_FAVOURITES, "0", "Favourites", 0, 3, "")); },
       "3|5|1|0|ST1", "3|5|1|0|ST1", true, ""},
      {"from the live TV list", "SSN013",
       [](CStationListViewer& v) { ASSERT_TRUE(v.LoadStations(LIST_MODE_ALL, "10", "Live", 0, LIST_MODE_COUNTRY, "")); },
       "3|5|5|0|ST1", "3|5|5|0|ST0", true, "0;"},
      {"from a list of no kind", "SSN014",
       [genre](CStationListViewer& v) {
         genre(v);
         // The list is loaded as a genre first, so there is a real row to click. The mode is then
         // changed to one that has no removal, and the row, the station and the link must all
         // stay.
         v.m_nListMode = LIST_MODE_HISTORY;
       },
       "3|5|1|0|ST1", "3|5|1|0|ST1", false, "0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string select = columns + std::string("'") + c.sn + "'";
    EXPECT_EQ(Row(select.c_str()), c.rowBefore);
    // Every station gets a link first, so that linksAfter can tell a removal that drops links from
    // one that keeps them.
    EXPECT_EQ(viewer.AddToFavourites(0, c.sn), 1);
    c.show(viewer);
    CStationListCtrl* list = viewer.m_pLeftList;
    int row = FindRow(list, c.sn);
    if (row < 0) {
      list = viewer.m_pRightList;
      row = FindRow(list, c.sn);
    }
    ASSERT_GE(row, 0);
    const int count = list->GetItemCount();
    // Another station plays; the clicked one is the current one.
    viewer.SetNowPlayingSN("SSN050");
    // Set after SetNowPlayingSN, which makes the playing station the current one too. The removal
    // acts only while a current station is set.
    viewer.m_strCurrentSN = c.sn;
    viewer.RemoveStation(list, row);
    // A removal asks no question, unlike RemoveFromAllFavourites.
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_EQ(Row(select.c_str()), c.rowAfter);
    EXPECT_EQ(Links(c.sn), c.linksAfter);
    if (c.rowLeaves) {
      // The page is filled again from the result without the station: the rows after it move up.
      // (A list left empty keeps no result.)
      const long left = viewer.m_pResult ? viewer.m_pResult->GetRecordCount() : 0;
      // The two lists together hold one page at most, so the expected count is the remaining rows
      // or a full page, whichever is smaller.
      EXPECT_EQ(viewer.GetTotalItemCount(), std::min<long>(left, STATION_PAGE_SIZE));
      EXPECT_FALSE(Listed(c.sn));
    } else {
      EXPECT_EQ(list->GetItemCount(), count);
      EXPECT_GE(FindRow(list, c.sn), 0);
    }
    if (!c.rowLeaves) continue;
    EXPECT_EQ(viewer.GetCurrentStationSN(), "SSN050") << "the station that plays is the current one again";
    // Goes through all pages, because a station missing from the shown one could still be in the
    // result behind it.
    std::vector<std::string> pages = AllPages();
    EXPECT_EQ(std::count(pages.begin(), pages.end(), c.sn), 0) << "paging does not bring it back";
  }
  // Gone from every mode: genre lists, country and language lists and searches.
  ShowGenre();
  // SSN012, SSN013 and SSN014 are not in this list, since their removals left IsDeleted at 0.
  for (const char* sn : {"USSN00060", "SSN007", "SSN008", "SSN009", "SSN011"}) {
    SCOPED_TRACE(sn);
    std::vector<std::string> pages = AllPages();
    EXPECT_EQ(std::count(pages.begin(), pages.end(), sn), 0);
  }
  ASSERT_TRUE(viewer.LoadStations(LIST_MODE_COUNTRY, "5", "UK", 0, LIST_MODE_COUNTRY, ""));
  std::vector<std::string> country = AllPages();
  for (const char* sn : {"USSN00060", "SSN007", "SSN008", "SSN009", "SSN011"})
    EXPECT_EQ(std::count(country.begin(), country.end(), sn), 0) << sn;
  ASSERT_TRUE(viewer.LoadStations(LIST_MODE_SEARCH, "select * from station where IsDeleted=0 order by StationName", "",
                                  0, 0, ""));
  std::vector<std::string> search = AllPages();
  for (const char* sn : {"USSN00060", "SSN007", "SSN008", "SSN009", "SSN011"})
    EXPECT_EQ(std::count(search.begin(), search.end(), sn), 0) << sn;
  // A station whose removal did nothing is still found, so the zero counts above do not come from
  // an empty search.
  EXPECT_EQ(std::count(search.begin(), search.end(), "SSN014"), 1);
}

TEST_F(StationListViewerCommandsTest, WithoutACurrentStationTheCommandsOnlySaySo) {
  ShowGenre();
  const int count = viewer.m_pLeftList->GetItemCount();
  // Row 0 exists, yet nothing is removed: the current station decides, not the row.
  viewer.RemoveStation(viewer.m_pLeftList, 0);
  viewer.ViewModifyDetails();
  // An SN of blanks counts as no station at all.
  viewer.PlaySelected("   ", "");
  const std::string none = MsgNoChannelSelected().str();
  EXPECT_EQ(viewer.shown, (std::vector<std::string>{none, none, none}));
  EXPECT_EQ(viewer.m_pLeftList->GetItemCount(), count);
  for (const auto& q : qvtest::ModalAnswers::Asked()) EXPECT_NE(q.className, "CStationDetailDlg") << "no editor";
}

TEST_F(StationListViewerCommandsTest, TheEditorOpensForTheCurrentStationOrANewOneAndTheListShowsTheChange) {
  ShowGenre();
  const int row = FindRow(viewer.m_pLeftList, "SSN003");
  ASSERT_GE(row, 0);
  const CString oldName = viewer.m_pLeftList->GetItemText(row, 1);
  struct Seen {
    CString sn;
    int mode = 0;
    CString value, label;
    BOOL isNew = FALSE;
  };
  // Queues a handler for the next modal window. It notes how the editor was opened, then cancels
  // it, or saves when a new name is given. seen is held by reference and must outlive the editor.
  auto capture = [](Seen& seen, const char* newName) {
    qvtest::ModalAnswers::RunWith([&seen, newName](CWnd* wnd) {
      auto* editor = dynamic_cast<qvtest::CTestStationDetailDlg*>(wnd);
      auto* dlg = dynamic_cast<CStationDetailDlg*>(wnd);
      ASSERT_TRUE(dlg);
      // The browser has to open the real editor, not the variant that the tests use to write down
      // its messages.
      ASSERT_FALSE(editor);
      seen = {dlg->m_strSN, dlg->m_nListMode, dlg->m_strCategoryValue, dlg->m_strListLabel, dlg->m_bNew};
      if (!newName) {
        dlg->EndDialog(IDCANCEL);
        return;
      }
      // Saved with a new name: the proceed question is answered by the next answer.
      qvtest::ModalAnswers::Answer(IDOK);
      // The answer to the proceed question is queued before OK is pressed, because SendMessage
      // returns only after the editor has dealt with the whole save, that question included.
      dlg->SetDlgItemText(IDC_DETAIL_NAME, newName);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_OK, BN_CLICKED));
    });
  };
  Seen seen;
  // This also makes the station the current one, and that is the one ViewModifyDetails opens.
  viewer.SetNowPlayingSN("SSN003");
  capture(seen, "Renamed");
  viewer.ViewModifyDetails();
  EXPECT_EQ(seen.sn, "SSN003");
  EXPECT_EQ(seen.mode, LIST_MODE_GENRE);
  EXPECT_EQ(seen.value, "3");
  EXPECT_EQ(seen.label, "Music");
  EXPECT_FALSE(seen.isNew);
  EXPECT_EQ(Row("select StationName from station where StationSN='SSN003'"), "Renamed");
  // Looked up again, because the new name changes the station's place in a list sorted by name and
  // the row found earlier may now hold another station.
  const int renamed = FindRow(viewer.m_pLeftList, "SSN003");
  ASSERT_GE(renamed, 0);
  EXPECT_NE(oldName, "Renamed");
  EXPECT_EQ(viewer.m_pLeftList->GetItemText(renamed, 1), "Renamed") << "the list shows the new name at once";

  capture(seen, nullptr);
  // SSN003 is still current, but a new channel starts with an empty SN and takes over only the
  // kind of list.
  viewer.AddNewChannel();
  EXPECT_EQ(seen.sn, "");
  EXPECT_TRUE(seen.isNew);
  EXPECT_EQ(seen.mode, LIST_MODE_GENRE);

  // A new channel saved in the listed genre is listed at once.
  qvtest::ModalAnswers::RunWith([](CWnd* wnd) {
    auto* dlg = dynamic_cast<CStationDetailDlg*>(wnd);
    ASSERT_TRUE(dlg);
    qvtest::ModalAnswers::Answer(IDOK);
    dlg->SetDlgItemText(IDC_DETAIL_NAME, "Station 00 added");
    dlg->SetDlgItemText(IDC_DETAIL_STREAM, "mms://h/added");
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_OK, BN_CLICKED));
  });
  viewer.AddNewChannel();
  // The program gives the new channel its SN, so the test has to find it by its name.
  const std::string added = Row("select StationSN from station where StationName='Station 00 added'");
  ASSERT_FALSE(added.empty());
  std::vector<std::string> pages = AllPages();
  EXPECT_EQ(std::count(pages.begin(), pages.end(), added), 1) << "the genre list holds the new channel";
}

TEST_F(StationListViewerCommandsTest, TheEditorOfAGivenStationOpensThatOneWhateverIsCurrent) {
  ShowGenre();
  // Playing and current are two different stations, so the SN the editor opens with shows which of
  // them was used.
  viewer.SetNowPlayingSN("SSN010");
  viewer.m_strCurrentSN = "SSN020";
  CString opened;
  qvtest::ModalAnswers::RunWith([&opened](CWnd* wnd) {
    auto* dlg = dynamic_cast<CStationDetailDlg*>(wnd);
    ASSERT_TRUE(dlg);
    opened = dlg->m_strSN;
    dlg->EndDialog(IDCANCEL);
  });
  viewer.ViewStationDetails("SSN010");
  EXPECT_EQ(opened, "SSN010");
  // An empty SN does not fall back on the current station SSN020; the browser only reports that
  // none is selected.
  viewer.ViewStationDetails("");
  EXPECT_EQ(viewer.shown, std::vector<std::string>{MsgNoChannelSelected().str()});
}

TEST_F(StationListViewerCommandsTest, AfterARemovalTheListsShowAPageThatExists) {
  // 41 stations: page 2 holds one row.
  const char* statement = "select * from station where StationSN like 'SSN0*' and StationSN <= 'SSN041' and "
                          "IsDeleted=0 order by StationSN";
  // In both cases 41 stations become 40, which fit on one page. Removing SSN041 takes away the
  // only row of page 2, so page 1 has to be shown. Removing SSN005 from page 1 brings SSN041 up to
  // fill the gap.
  const struct {
    const char* what;
    int page;
    const char* sn;
    int pagesAfter;
    int pageAfter;
    int rowsAfter;
    const char* firstAfter;
  } cases[] = {
      {"the only row of the last page", 2, "SSN041", 1, 1, 40, "SSN001"},
      {"a row of the first page brings the next one up", 1, "SSN005", 1, 1, 40, "SSN001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings back the station the case before removed. This is enough, because a removal from a
    // search result changes nothing but IsDeleted.
    qvtest::RunOnDatabase(DatabasePath(), {"UPDATE Station SET IsDeleted=0"});
    ASSERT_TRUE(viewer.LoadStations(LIST_MODE_SEARCH, statement, "", 0, 0, ""));
    ASSERT_EQ(viewer.m_nPageCount, 2);
    if (c.page == 2) ShowPage2();
    CStationListCtrl* list = viewer.m_pLeftList;
    const int row = FindRow(list, c.sn);
    ASSERT_GE(row, 0);
    viewer.m_strCurrentSN = c.sn;
    viewer.RemoveStation(list, row);
    EXPECT_EQ(viewer.m_nPageCount, c.pagesAfter);
    EXPECT_EQ(viewer.m_nCurrentPage, c.pageAfter);
    // The page number in the box is a text of its own and has to follow the page the lists fall
    // back to.
    EXPECT_EQ(viewer.m_strPage, IntToString(c.pageAfter));
    EXPECT_EQ(viewer.GetTotalItemCount(), c.rowsAfter) << "the page box names the page the lists show";
    EXPECT_EQ(viewer.m_pLeftList->GetItemText(0, 0), c.firstAfter);
    EXPECT_FALSE(Listed(c.sn));
  }
}

// A search that finds nothing leaves the genre list on screen, and what reads the shown list again
// afterwards reads that list, not the failed search.
TEST_F(StationListViewerCommandsTest, AfterASearchWithoutMatchesTheShownListIsReadAgain) {
  const struct {
    const char* what;
    std::function<void()> change;
    const char* gone;  // the station no longer listed, or nullptr
  } cases[] = {
      {"a removal", [&] { viewer.RemoveStation(viewer.m_pLeftList, FindRow(viewer.m_pLeftList, "SSN004")); },
       "SSN004"},
      {"an edit closed with OK",
       [&] {
         // This answer closes the editor itself, with no field changed. OK alone is enough to make
         // the browser read its list again.
         qvtest::ModalAnswers::Answer(IDOK);
         viewer.ViewStationDetails("SSN006");
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShowGenre();
    const int total = viewer.GetTotalItemCount();
    ASSERT_EQ(total, STATION_PAGE_SIZE);
    // The failed search must not replace what the browser remembers about its list. Otherwise the
    // reread further down would run the search again and come back empty.
    EXPECT_FALSE(viewer.LoadStations(LIST_MODE_SEARCH,
                                     "select * from station where StationName like '*no such name*' and IsDeleted=0",
                                     "", 0, 0, ""));
    ASSERT_EQ(viewer.GetTotalItemCount(), total) << "the genre list stays on screen";
    viewer.m_strCurrentSN = c.gone ? c.gone : "SSN006";
    c.change();
    // The genre has more than one page, so the shown page stays full: the first station of page 2
    // takes the free place.
    EXPECT_EQ(viewer.GetTotalItemCount(), total) << "the next station of the genre comes up";
    EXPECT_EQ(viewer.m_nPageCount, 2);
    EXPECT_TRUE(Listed("SSN006"));
    if (c.gone) {
      EXPECT_FALSE(Listed(c.gone));
    }
  }
}

// What a search without matches leaves on screen is read again by an edit closed with OK, a search
// result as well as a genre list.
TEST_F(StationListViewerCommandsTest, AfterASearchWithoutMatchesAnEditReadsTheShownListAgain) {
  const char* search = "select * from station where StationSN like 'SSN0*' and StationSN <= 'SSN041' and "
                       "IsDeleted=0 order by StationSN";
  const struct {
    const char* what;
    std::function<void()> show;
  } shown[] = {
      {"a genre list", [&] { ShowGenre(); }},
      {"a search result", [&] { ASSERT_TRUE(viewer.LoadStations(LIST_MODE_SEARCH, search, "", 0, 0, "")); }},
  };
  // The ASSERTs in here leave only the lambda, so the caller wraps it in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  auto showThenSearchInVain = [&](const std::function<void()>& show) {
    show();
    const int total = viewer.GetTotalItemCount();
    ASSERT_GT(total, 0);
    EXPECT_FALSE(viewer.LoadStations(LIST_MODE_SEARCH,
                                     "select * from station where StationName like '*no such name*' and IsDeleted=0",
                                     "", 0, 0, ""));
    ASSERT_EQ(viewer.GetTotalItemCount(), total) << "the shown list stays on screen";
  };
  for (const auto& c : shown) {
    SCOPED_TRACE(c.what);
    // SSN006 is hidden before the list is loaded, so the result the browser holds does not contain
    // it.
    qvtest::RunOnDatabase(DatabasePath(), {"UPDATE Station SET IsDeleted=1 WHERE StationSN='SSN006'"});
    ASSERT_NO_FATAL_FAILURE(showThenSearchInVain(c.show));
    ASSERT_FALSE(Listed("SSN006"));
    // Saved meanwhile by the player's editor, which lists a removed station again.
    qvtest::RunOnDatabase(DatabasePath(), {"UPDATE Station SET IsDeleted=0 WHERE StationSN='SSN006'"});
    qvtest::ModalAnswers::Answer(IDOK);
    viewer.ViewStationDetails("SSN006");
    // The station can appear only if the statement of the shown list is run again; filling the
    // page from the old result would not bring it back.
    EXPECT_TRUE(Listed("SSN006"));
  }
}

TEST_F(StationListViewerCommandsTest, AHistoryEntryIsFlaggedOnlyWhenItsIdNamesOneRow) {
  qvtest::RunOnDatabase(DatabasePath(), {"INSERT INTO History (ID, StationSN, Status) VALUES (1, 'SSN001', 1)",
                                         "INSERT INTO History (ID, StationSN, Status) VALUES (2, 'SSN002', 1)"});
  viewer.SetHistoryFlag(2);
  // No entry has this id, so nothing may change: entry 2 alone goes from status 1 to 4.
  viewer.SetHistoryFlag(9);
  EXPECT_EQ(Rows("select ID, Status from History order by ID"), (std::vector<std::string>{"1|1", "2|4"}));
}

}  // namespace
