// The game page over a real start-up: the game channels on its first showing only, its header,
// and a page whose browser could not be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource.h"
#include "shell/GameListPage.h"
#include "shell/PageTestSupport.h"

namespace {

using qvtest::ListedSNs;
using qvtest::ModalAnswers;

// Drives the game page inside a started program by switching tabs, and reads the list mode,
// category and stations from its browser. The first showing loads the game genre and clears
// m_bFirstShow; later showings leave the list alone. A second page, made without a browser, shows
// that this load is skipped.
class GameListPageTest : public qvtest::PageProgramTest {};

TEST_F(GameListPageTest, TheFirstShowingListsTheGameChannelsAndLaterOnesKeepTheList) {
  CGameListPage* page = frame->m_pGamePage;
  CStationListViewer* browser = page->GetStationListViewer();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->m_nListMode, -1) << "nothing before the first showing";
  frame->SelectTab(IDC_TAB_GAME);
  EXPECT_FALSE(page->m_bFirstShow);
  EXPECT_EQ(browser->m_nListMode, 4);
  EXPECT_EQ(browser->m_strCategoryValue, GAME_GENRE_ID);
  EXPECT_EQ(ListedSNs(browser), (std::vector<std::string>{"SSNG", "SSNH"}));

  // A list loaded by hand serves as a mark: if the second showing loaded again, the category would
  // be GAME_GENRE_ID and not "13".
  browser->LoadStations(4, "13", "", 1, 0, "");
  frame->SelectTab(IDC_TAB_STATION);
  frame->SelectTab(IDC_TAB_GAME);
  EXPECT_EQ(browser->m_strCategoryValue, "13");
  EXPECT_EQ(ListedSNs(browser), std::vector<std::string>{"SSNE"});

  EXPECT_EQ(page->m_header.GetBitmap(), static_cast<HBITMAP>(page->m_headerBitmap.GetSafeHandle()));
  EXPECT_NE(page->m_header.GetBitmap(), nullptr);
}

TEST_F(GameListPageTest, APageWhoseBrowserCouldNotBeMadeSaysSoAndShowsWithoutLoading) {
  qvtest::CPageWithoutBrowser<CGameListPage> page;
  qvtest::CreatePageWithoutBrowser(page, frame);
  page.ShowWindow(SW_SHOW);
  // The flag stays set because the showing loaded nothing.
  EXPECT_TRUE(page.m_bFirstShow);
  EXPECT_EQ(page.GetStationListViewer()->m_nListMode, -1);
  page.DestroyWindow();
}

}  // namespace
