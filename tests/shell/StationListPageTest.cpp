// The station page over a real start-up: the country list, genres and countries loading the
// browser, the genre picture, search results, the first showing and the first-run hint bubble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ClientDBManager.h"
#include "foundation/AppSettings.h"
#include "resource.h"
#include "shell/GenreSelDlg.h"
#include "shell/PageTestSupport.h"
#include "shell/StationListPage.h"
#include "skin/SkinLabel.h"
#include "skin/TaskbarNotifier.h"

namespace {

using qvtest::ListedSNs;
using qvtest::ModalAnswers;

class StationListPageTest : public qvtest::PageProgramTest {
 protected:
  CStationListPage* Page() { return frame->StationPage(); }
  CStationListViewer* Browser() { return Page()->GetStationListViewer(); }
  std::vector<std::string> Countries() {
    std::vector<std::string> names;
    for (int i = 0; i < Page()->m_countryList.GetCount(); ++i) {
      CString name;
      Page()->m_countryList.GetLBText(i, name);
      names.push_back(name.str());
    }
    return names;
  }
  // The country list changed by its user.
  void ChooseCountry(int nEntry) {
    // Setting the selection from code does not notify the parent window, so the message a user's
    // choice would cause is sent by hand.
    Page()->m_countryList.SetCurSel(nEntry);
    Page()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COUNTRY_LIST, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(Page()->m_countryList.GetSafeHwnd()));
  }
  HBITMAP Shown() { return Page()->m_genrePicture.GetBitmap(); }
  // Pictures are compared by handle: the control must show the very bitmap the page holds for the
  // genre, not one that looks like it.
  HBITMAP PictureOf(int nGenre) {
    return static_cast<HBITMAP>(Page()->m_genrePictures[nGenre].GetSafeHandle());
  }
};

TEST_F(StationListPageTest, TheCountryListHasTheFixedEntriesThenEachCountryWithALiveStation) {
  // The start-up filled it; filling again gives the same list.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // A fill that only appended would leave 28 entries instead of 14 on the second pass.
    if (pass) Page()->FillCountryList();
    EXPECT_EQ(Countries(), (std::vector<std::string>{"All Countries", "USA", "Canada", "United Kingdom",
                                                      "Australia", "Germany", "France", "Mexico", "Netherlands",
                                                      "China", "Spain", "Italy", "Otherland", "Liveland"}));
    // The ids run parallel to the names: entry 0, "All Countries", has 256, entry 12 has 42 and
    // entry 13 has 77. The other tests choose countries by these positions.
    std::vector<int> ids;
    for (int i = 0; i < Page()->m_countryIDs.GetSize(); ++i) ids.push_back(Page()->m_countryIDs[i]);
    EXPECT_EQ(ids, (std::vector<int>{256, 1, 6, 36, 5, 12, 13, 86, 7, 23, 9, 24, 42, 77}));
    EXPECT_EQ(Page()->m_countryList.GetCurSel(), 0);
  }
}

TEST_F(StationListPageTest, GenresAndCountriesLoadTheBrowser) {
  // In a genre step, country is the entry that must still be selected. With entry 0 the browser
  // loads mode 4 with the genre as its value; with any other entry it loads mode 3 with the
  // country's id, so entry 13 gives "77". The genre still narrows that list, which is why SSNB is
  // missing from it.
  struct Step {
    const char* what;
    const char* genre;  // nullptr: a change of country to the entry
    int country;
    int mode;
    const char* category;
    std::vector<std::string> listed;
    int picture;  // genre whose picture shows; -1 none
  };
  // Each step starts from the genre and country the step before left, so they cannot be reordered
  // or dropped singly.
  const Step steps[] = {
      {"a genre over all countries", "1", 0, 4, "1", {"SSNA", "SSNB"}, 1},
      {"a country narrows it and keeps the picture", nullptr, 13, 3, "77", {"SSNA"}, 1},
      {"another genre keeps the country", "13", 13, 3, "77", {"SSNE"}, 13},
      {"All Countries drops the country", nullptr, 0, 4, "13", {"SSNE"}, 13},
      {"a genre without a picture clears it", "3", 0, 4, "3", {"SSND"}, -1},
      {"a country with stations of the genre", nullptr, 12, 3, "42", {"SSND"}, -1},
      {"a country without stations of the genre", nullptr, 13, 3, "77", {}, -1},
      {"a fixed country", nullptr, 1, 3, "1", {}, -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.genre) {
      Page()->SelectGenre(s.genre);
      EXPECT_EQ(Page()->m_strCurrentGenre, s.genre);
    } else {
      ChooseCountry(s.country);
    }
    EXPECT_EQ(Page()->m_countryList.GetCurSel(), s.country);
    EXPECT_EQ(Browser()->m_nListMode, s.mode);
    EXPECT_EQ(Browser()->m_strCategoryValue, s.category);
    EXPECT_EQ(ListedSNs(Browser()), s.listed);
    EXPECT_EQ(Shown(), s.picture < 0 ? nullptr : PictureOf(s.picture));
  }
  // No answers were queued, so a box opened for one of the two empty lists would be noticed here.
  EXPECT_EQ(ModalAnswers::Unanswered(), 0);
  // A list without entries has no selection: the genre loads over all countries.
  Page()->m_countryList.ResetContent();
  // An emptied combo box reports -1 as its selection, which must not be used as a position in
  // m_countryIDs.
  Page()->SelectGenre("1");
  EXPECT_EQ(Browser()->m_nListMode, 4);
  EXPECT_EQ(Browser()->m_strCategoryValue, "1");
  EXPECT_EQ(ListedSNs(Browser()), (std::vector<std::string>{"SSNA", "SSNB"}));
}

TEST_F(StationListPageTest, APageWhoseBrowserCouldNotBeMadeSaysSoAndGoesOn) {
  qvtest::CPageWithoutBrowser<CStationListPage> page;
  qvtest::CreatePageWithoutBrowser(page, frame);
  page.ShowWindow(SW_SHOW);
  page.SelectGenre("13");
  // On a page with a browser this search finds SSNF, so the country list stays enabled here for
  // want of a browser, not of a match.
  page.ShowSearchResults(7, CTabPagesViewer::BuildStationSearch("O'Neil"), "Search Result", 1, 0, "");
  EXPECT_EQ(page.m_strCurrentGenre, "13");
  EXPECT_TRUE(page.m_countryList.IsWindowEnabled()) << "no result without a browser";
  // Still -1, so neither the genre nor the search has loaded anything.
  EXPECT_EQ(page.GetStationListViewer()->m_nListMode, -1);
  page.DestroyWindow();
}

TEST_F(StationListPageTest, EachGenreHasItsPictureOrNone) {
  // The whole text has to be a number: "1x" and " 1" give 0, not the picture 680 of genre 1.
  // Numbers outside the genres, such as -1 and 100, give 0 as well.
  const struct {
    const char* genre;
    UINT picture;
  } cases[] = {{"0", 679},  {"1", 680},  {"2", 670}, {"3", 0},   {"4", 672}, {"5", 677}, {"6", 681},
               {"7", 676},  {"8", 671},  {"9", 0},   {"10", 0},  {"11", 0},  {"12", 0},  {"13", 674},
               {"14", 673}, {"15", 0},   {"-1", 0},  {"", 0},    {"1x", 0},  {" 1", 0},  {"100", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.genre);
    EXPECT_EQ(CStationListPage::GetGenrePictureID(c.genre), c.picture);
  }
}

TEST_F(StationListPageTest, ASearchResultDisablesTheCountryListUntilTheNextGenre) {
  Page()->SelectGenre("1");
  ChooseCountry(13);
  ModalAnswers::Answer(IDOK);  // the browser's "no matching records"
  // The qualified name calls the page's own code directly, past any override in a derived class.
  Page()->CStationListPage::ShowSearchResults(7, CTabPagesViewer::BuildStationSearch("nothing like this"),
                                              "Search Result", 1, 0, "");
  EXPECT_TRUE(Page()->m_countryList.IsWindowEnabled()) << "a search without result changes nothing";
  EXPECT_EQ(Shown(), PictureOf(1));

  // Mode 4 is a genre list, not a search, so the call leaves the page as it was.
  Page()->CStationListPage::ShowSearchResults(4, "1", "Search Result", 1, 0, "");
  EXPECT_TRUE(Page()->m_countryList.IsWindowEnabled()) << "only a search result is taken";

  Page()->CStationListPage::ShowSearchResults(7, CTabPagesViewer::BuildStationSearch("O'Neil"), "Search Result", 1,
                                              0, "");
  EXPECT_EQ(Browser()->m_nListMode, 7);
  EXPECT_EQ(ListedSNs(Browser()), std::vector<std::string>{"SSNF"});
  EXPECT_FALSE(Page()->m_countryList.IsWindowEnabled());
  EXPECT_EQ(Shown(), static_cast<HBITMAP>(Page()->m_searchPicture.GetSafeHandle()));

  Page()->SelectGenre("13");
  EXPECT_TRUE(Page()->m_countryList.IsWindowEnabled());
  // The disabled list kept its entry during the search, so the new genre loads for country 77
  // again.
  EXPECT_EQ(Page()->m_countryList.GetCurSel(), 13);
  EXPECT_EQ(Browser()->m_strCategoryValue, "77");
  EXPECT_EQ(Shown(), PictureOf(13));
}

TEST_F(StationListPageTest, TheFirstShowingSelectsGenreOneOnce) {
  frame->SelectTab(IDC_TAB_STATION);
  ASSERT_TRUE(Page()->IsWindowVisible());
  EXPECT_FALSE(Page()->m_bFirstShow);
  EXPECT_EQ(Page()->m_strCurrentGenre, "1");
  EXPECT_EQ(ListedSNs(Browser()), (std::vector<std::string>{"SSNA", "SSNB"}));
  // A choice other than the first showing's own, so that a second automatic selection of genre 1
  // would be seen after the change of tabs.
  Page()->SelectGenre("3");
  frame->SelectTab(IDC_TAB_GAME);
  frame->SelectTab(IDC_TAB_STATION);
  EXPECT_EQ(Page()->m_strCurrentGenre, "3");
  EXPECT_EQ(ListedSNs(Browser()), std::vector<std::string>{"SSND"});
}

TEST_F(StationListPageTest, TheGenreButtonOpensTheSelectorUnderThePageTop) {
  CGenreSelDlg* selector = Page()->m_pGenreSelector;
  ASSERT_NE(selector, nullptr);
  EXPECT_FALSE(selector->IsWindowVisible());
  frame->SelectTab(IDC_TAB_STATION);
  Page()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GENRE_BUTTON, BN_CLICKED),
                      reinterpret_cast<LPARAM>(Page()->m_genreButton.GetSafeHwnd()));
  EXPECT_TRUE(selector->IsWindowVisible());
  CRect page, popup;
  Page()->GetWindowRect(&page);
  selector->GetWindowRect(&popup);
  // Both rectangles are in screen coordinates: the selector lines up with the page's left edge and
  // begins 65 pixels below its top.
  EXPECT_EQ(popup.TopLeft(), CPoint(page.left, page.top + 65));
  EXPECT_EQ(popup.Size(), CSize(991, 210));
  Page()->ShowGenreSelector(FALSE);
  EXPECT_FALSE(selector->IsWindowVisible());
}

// Without its countries the program cannot go on: it leaves by its exit path (the frame is hidden
// first, then the message loop is ended), not by a bare end of the message loop.
TEST_F(StationListPageTest, CountriesThatCannotBeReadEndTheProgramByItsExitPath) {
  CClientDBManager* manager = app.last->m_pDBManager;
  IdNameArray* countries = manager->m_pCountries;
  // A missing array stands for countries that could not be read. The pointer is kept and put back
  // right after the call, before the program is shut down.
  manager->m_pCountries = nullptr;
  std::string boxText;
  // FillCountryList does not return until its box is closed, so the handler has to be in place
  // before the call.
  ModalAnswers::RunWith([&](CWnd* dlg) {
    boxText = static_cast<CSkinLabel*>(dlg->GetDlgItem(IDC_MESSAGE_TEXT))->GetLabelText().str();
    static_cast<CDialog*>(dlg)->EndDialog(IDOK);
  });
  Page()->FillCountryList();
  manager->m_pCountries = countries;
  EXPECT_EQ(boxText, "Program has encountered problems while retrieving data for Country!");
  // The start-up had filled the list, so the failed fill has removed even the fixed entries.
  EXPECT_EQ(Page()->m_countryList.GetCount(), 0);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return QuitPosted(); }));
  EXPECT_FALSE(frame->IsWindowVisible());
}

class StationListPageHintTest : public StationListPageTest {
 protected:
  // Written before the program starts, because the page decides about the bubble during start-up.
  // A derived fixture changes firstRun before it calls this.
  void BeforeStart() override { CAppSettings().SetFirstRun(firstRun); }
  BOOL firstRun = TRUE;
  // The handle is checked first, since on a later run the bubble has no window at all.
  bool BubbleShown() { return Page()->m_hintBubble.GetSafeHwnd() && Page()->m_hintBubble.IsWindowVisible(); }
};

TEST_F(StationListPageHintTest, OnAFirstRunTheBubbleShowsWithThePageUntilItIsClicked) {
  ASSERT_TRUE(Page()->m_bHintActive);
  frame->SelectTab(IDC_TAB_STATION);
  EXPECT_TRUE(BubbleShown());
  EXPECT_TRUE(Page()->m_hintBubble.m_bFixedPoint);
  frame->SelectTab(IDC_TAB_GAME);
  EXPECT_FALSE(BubbleShown()) << "hidden with the page";
  frame->SelectTab(IDC_TAB_STATION);
  EXPECT_TRUE(BubbleShown()) << "back with the page";
  // This hides the bubble only for now; it comes back with the next change of tabs. Just a click
  // on the bubble itself ends it.
  Page()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, 300));
  EXPECT_FALSE(BubbleShown()) << "a release over the page hides it";

  frame->SelectTab(IDC_TAB_GAME);
  frame->SelectTab(IDC_TAB_STATION);
  ASSERT_TRUE(BubbleShown());
  // The 1 tells the sender that the page has handled the click.
  EXPECT_EQ(Page()->SendMessage(WM_NOTIFIER_CLICKED, 0, 0), 1);
  EXPECT_FALSE(BubbleShown());
  frame->SelectTab(IDC_TAB_GAME);
  frame->SelectTab(IDC_TAB_STATION);
  EXPECT_FALSE(BubbleShown()) << "clicked once, gone for the run";
}

class StationListPageLaterRunTest : public StationListPageHintTest {
 protected:
  void BeforeStart() override {
    // Has to come before the base call, which writes the value to the settings.
    firstRun = FALSE;
    StationListPageHintTest::BeforeStart();
  }
};

TEST_F(StationListPageLaterRunTest, AfterTheFirstRunThereIsNoBubble) {
  EXPECT_FALSE(Page()->m_bHintActive);
  frame->SelectTab(IDC_TAB_STATION);
  // Checked after the page was shown, since a first run would show the bubble at that point.
  EXPECT_EQ(Page()->m_hintBubble.GetSafeHwnd(), nullptr);
}

}  // namespace
