// The genre selector of the station page over a real start-up: its buttons, the genre each loads,
// and the ways it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource.h"
#include "shell/GenreSelDlg.h"
#include "shell/PageTestSupport.h"
#include "shell/StationListPage.h"

namespace {

using qvtest::ListedSNs;

// Opens the genre popup from the station page's button and checks where its buttons sit, which
// genre a command loads and what closes it. SetUp takes page and selector from the running frame
// and brings the station tab to the front; Open then sends the button's command before each step
// that needs the popup. The results are read from the page and its list, since the popup hides
// itself.
class GenreSelDlgTest : public qvtest::PageProgramTest {
 protected:
  void SetUp() override {
    PageProgramTest::SetUp();
    page = frame->StationPage();
    selector = page->m_pGenreSelector;
    ASSERT_NE(selector, nullptr);
    frame->SelectTab(IDC_TAB_STATION);
  }
  void Open() {
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GENRE_BUTTON, BN_CLICKED), 0);
    ASSERT_TRUE(selector->IsWindowVisible());
  }
  CStationListPage* page = nullptr;
  CGenreSelDlg* selector = nullptr;
};

TEST_F(GenreSelDlgTest, TenButtonsEachAtItsPlace) {
  const struct {
    UINT command;
    int x, y;
  } buttons[] = {{8000, 130, 10},  {8001, 280, 10},  {8002, 430, 10},  {8013, 580, 10},  {8004, 730, 10},
                 {8005, 130, 110}, {8006, 280, 110}, {8007, 430, 110}, {8008, 580, 110}, {8014, 730, 110}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.command);
    CWnd* button = selector->GetDlgItem(b.command);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->GetStyle() & WS_VISIBLE);
    CRect rc;
    button->GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, while the table holds places inside the popup.
    selector->ScreenToClient(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(b.x, b.y));
  }
  for (UINT missing : {8003u, 8009u, 8010u, 8011u, 8012u}) EXPECT_EQ(selector->GetDlgItem(missing), nullptr);
}

TEST_F(GenreSelDlgTest, EachCommandSelectsItsGenreOrNothingAndClosesThePopup) {
  const struct {
    UINT command;
    const char* genre;  // the genre shown afterwards; the page showed "1" before
  } cases[] = {{8000, "0"},  {8001, "1"},  {8002, "2"}, {8004, "4"},  {8008, "8"},  {8013, "13"},
               {8014, "14"}, {8003, "1"},  {8009, "1"}, {8012, "1"},  {7999, "1"},  {8015, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Each row starts from genre "1", so a command without a button, such as 8003 or 8015, must
    // leave "1" standing, while 8013 must end at "13".
    page->SelectGenre("1");
    Open();
    EXPECT_EQ(selector->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, BN_CLICKED), 0), TRUE);
    EXPECT_EQ(page->m_strCurrentGenre, c.genre);
    EXPECT_EQ(page->GetStationListViewer()->m_strCategoryValue, c.genre);
    EXPECT_FALSE(selector->IsWindowVisible());
  }
}

TEST_F(GenreSelDlgTest, LosingActivationOrAClickBesideTheButtonsClosesItWithoutAChange) {
  page->SelectGenre("13");
  Open();
  selector->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(selector->IsWindowVisible());
  Open();
  // The point lies left of the first button column, which begins at x 130.
  qvtest::MouseClick(selector, 20, 190);
  // Unlike the activation message sent above, the click may be handled later, so the test pumps
  // messages until the popup is gone.
  EXPECT_TRUE(qvtest::PumpUntil([&] { return !selector->IsWindowVisible(); }));
  EXPECT_EQ(page->m_strCurrentGenre, "13");
  EXPECT_EQ(ListedSNs(page->GetStationListViewer()), std::vector<std::string>{"SSNE"});
}

}  // namespace
