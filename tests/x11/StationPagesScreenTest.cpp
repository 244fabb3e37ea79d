// The station page, a search result, the genre selector and the game page of the real program on
// a real X server, over the bundled channel database with a few dozen more stations, saved as
// screenshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "helpers/DataRoot.h"
#include "x11/ProgramScreen.h"
#include "helpers/FixtureDatabase.h"
#include "resource.h"
#include "shell/GameListPage.h"
#include "shell/GenreSelDlg.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/SearchArea.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "system/SpecialFolders.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {


// n stations of a genre, "SSN" + digit + number, named "Example <kind> 01" upward, online.
std::vector<std::string> Numbered(int n, int genre, char digit, const char* kind) {
  std::vector<std::string> rows;
  for (int i = 0; i < n; ++i) {
    char row[256];
    // The serial counts from 0 and the name from 1: with digit '7' and kind "Sports", i = 40 gives
    // SSN70040, "Example Sports 41". The kind goes into the SQL literal as it is, so it must hold
    // no single quote and be short enough for the 256 bytes, past which snprintf cuts the
    // statement.
    snprintf(row, sizeof row,
             "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank, StatusCode) "
             "VALUES ('SSN%c%04d', 'Example %s %02d', %d, 1, 0, 3, 0)",
             digit, i, kind, i + 1, genre);
    rows.push_back(row);
  }
  return rows;
}

// News channels enough for both lists of a page, and a few games.
std::vector<std::string> MoreStations() {
  std::vector<std::string> rows;
  for (int i = 0; i < 30; ++i) {
    char row[256];
    // The rank cycles through 1, 2, 3, 4 as i grows, so the News rows differ in quality, while the
    // rows of Numbered all have rank 3.
    snprintf(row, sizeof row,
             "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank, StatusCode) "
             "VALUES ('SSN9%04d', 'Example News %02d', 1, 1, 0, %d, 0)",
             i, i + 1, 1 + i % 4);
    rows.push_back(row);
  }
  // Digit '8' keeps these serials, SSN80000 to SSN80004, apart from the SSN9 ones above.
  for (const std::string& row : Numbered(5, 12, '8', "Arcade")) rows.push_back(row);
  return rows;
}

class StationPagesScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // A fatal failure inside StartProgram only leaves that function; the wrapper ends SetUp too,
    // and the test body, which uses frame at once, is then not run.
    ASSERT_NO_FATAL_FAILURE(StartProgram(MoreStations()));
    qvtest::Pump(300);
  }
  bool Save(const std::string& file) {
    // Pending messages and painting are worked off for half a second first, so the shot shows the
    // state just set.
    qvtest::Pump(500);
    return SaveFrame(file);
  }
};

// One run of the program goes through all the pages, so each step starts from the state the step
// before it left.
TEST_F(StationPagesScreen, StationPageSearchResultGenreSelectorAndGamePage) {
  CStationListPage* page = frame->GetStationPage();
  ASSERT_NE(page, nullptr);
  CStationListViewer* browser = page->GetStationListViewer();
  frame->SelectTab(IDC_TAB_STATION);
  page->SelectGenre("1");
  // The left list takes 20 rows before the right one gets any; the 30 added News rows alone leave
  // 10 for the right.
  EXPECT_EQ(browser->m_pLeftList->GetItemCount(), 20);
  EXPECT_GT(browser->m_pRightList->GetItemCount(), 0) << "the genre fills both lists";
  EXPECT_TRUE(Save("station-page.png"));

  // SendMessage returns only after the click has been handled, so the selector can be checked on
  // the next line without pumping.
  page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GENRE_BUTTON, BN_CLICKED), 0);
  ASSERT_TRUE(page->m_pGenreSelector->IsWindowVisible());
  EXPECT_TRUE(Save("genre-selector.png"));
  // A button of the pop-up lists its own genre: the bundled cartoon under Cartoons, nothing of
  // another genre under Religion.
  page->m_pGenreSelector->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GENRE_CARTOONS, BN_CLICKED), 0);
  EXPECT_FALSE(page->m_pGenreSelector->IsWindowVisible());
  EXPECT_EQ(browser->m_strCategoryValue, "14");
  // Fatal on a mismatch, because the next check reads row 0.
  ASSERT_EQ(browser->GetTotalItemCount(), 1);
  EXPECT_EQ(browser->m_pLeftList->GetItemText(0, 0), "SSN00000101");
  EXPECT_TRUE(Save("genre-cartoons.png"));
  // Choosing a genre closed the selector, so it is opened again for the second choice.
  page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GENRE_BUTTON, BN_CLICKED), 0);
  page->m_pGenreSelector->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GENRE_RELIGION, BN_CLICKED), 0);
  EXPECT_EQ(browser->m_strCategoryValue, "4");
  EXPECT_EQ(browser->GetTotalItemCount(), 0) << "no movie shows under Religion";
  page->ShowGenreSelector(FALSE);

  CSearchArea* box = frame->m_pSearchArea;
  ASSERT_NE(box, nullptr);
  frame->ShowSearchArea();
  box->m_searchField.SetWindowText("HLS test");
  EXPECT_TRUE(Save("search-box.png"));
  box->DoSearch();
  // List mode 7 is the search result; the country list is disabled in it.
  EXPECT_EQ(browser->m_nListMode, 7);
  EXPECT_EQ(browser->GetTotalItemCount(), 2) << "the two open movie streams";
  EXPECT_FALSE(page->m_countryList.IsWindowEnabled());
  EXPECT_TRUE(Save("search-results.png"));

  frame->SelectTab(IDC_TAB_GAME);
  CGameListPage* games = frame->m_pGamePage;
  ASSERT_NE(games, nullptr);
  EXPECT_EQ(games->GetStationListViewer()->GetTotalItemCount(), 2 + 5) << "the bundled game channels and five more";
  EXPECT_TRUE(Save("game-page.png"));
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

// Removing the only row of the last page: the lists show the page before it, with its pager.
TEST_F(StationPagesScreen, RemovingTheOnlyRowOfTheLastPageShowsThePageBefore) {
  // The rows are added while the program runs, so this has to come before SelectGenre reads the
  // genre. A page holds 40 stations, so 41 make two pages with one row on the second.
  qvtest::RunOnDatabase(DatabasePath(), Numbered(41, 2, '7', "Sports"), GetDatabasePassword().str());
  CStationListPage* page = frame->GetStationPage();
  ASSERT_NE(page, nullptr);
  CStationListViewer* browser = page->GetStationListViewer();
  frame->SelectTab(IDC_TAB_STATION);
  page->SelectGenre("2");
  ASSERT_EQ(browser->m_nPageCount, 2);
  browser->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_LAST, BN_CLICKED), 0);
  ASSERT_EQ(browser->GetTotalItemCount(), 1);
  CStationListCtrl* list = browser->m_pLeftList;
  // The row is selected and focused as a user's click would leave it, which makes it the current
  // station.
  list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  qvtest::Pump(100);
  ASSERT_EQ(browser->GetCurrentStationSN(), "SSN70040");
  browser->RemoveStation(list, 0);
  // With 40 rows left there is one page, so the current page has to step back from 2 to 1 and the
  // lists have to be filled again.
  EXPECT_EQ(browser->m_nPageCount, 1);
  EXPECT_EQ(browser->m_nCurrentPage, 1);
  EXPECT_EQ(browser->m_strPage, "1");
  EXPECT_EQ(browser->GetTotalItemCount(), 40) << "page 1 shows again, not empty lists";
  EXPECT_TRUE(browser->m_editPage.IsWindowVisible());
  EXPECT_TRUE(Save("last-page-after-removal.png"));
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

}  // namespace
