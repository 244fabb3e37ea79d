// The search box over a real start-up: its scopes from the search-site table, the station search
// handed to the frame, the site searches opened through the shell with the text percent-encoded,
// and the box hiding itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource.h"
#include "shell/SearchArea.h"
#include "shell/ShellTestSupport.h"
#include "shell/TabPagesViewer.h"
#include "skin/SkinLabel.h"
#include "testing/ModalAnswers.h"
#include "testing/ShellSeam.h"

namespace {

using qvtest::ModalAnswers;

// Each test gets a started program with its frame on screen, and its own search box made as a
// child of that frame. A station search can therefore be read back from the frame's station page,
// while site searches are caught by a ShellRecorder.
class SearchAreaTest : public qvtest::ProgramTest {
 protected:
  void SetUp() override {
    // The base class has to come first: it sets up the data root in which the database is then
    // made, and the main dialog's start-up needs that database.
    ProgramTest::SetUp();
    // Beside the start-up rows' plain http site: a secure one and two that are no web address.
    qvtest::MakeStartupDatabase({"INSERT INTO VideoSearchLink VALUES ('Tube', 'https://video.example/results?q=')",
                                 "INSERT INTO VideoSearchLink VALUES ('Script', 'javascript:alert(1)//')",
                                 "INSERT INTO VideoSearchLink VALUES ('Files', 'file:///etc/passwd?')"});
    ASSERT_TRUE(app.CreateMainDialog(1));
    // The frame is not necessarily visible when CreateMainDialog returns, so messages are pumped
    // until it is.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.last->IsFrameVisible() != FALSE; }));
    frame = app.last->Frame();
    ASSERT_TRUE(box.Create(IDD_SEARCH_AREA, frame));
    // Boxes asked during the start-up must not count in a test's Asked().
    ModalAnswers::Reset();
  }
  void TearDown() override {
    // The box is a child window of the frame, so it goes before the program is stopped. The handle
    // is null when SetUp failed before Create, as TearDown runs even then.
    if (box.GetSafeHwnd()) box.DestroyWindow();
    StopProgram();
    ProgramTest::TearDown();
  }
  std::string Field() {
    CString text;
    box.m_searchField.GetWindowText(text);
    return text.str();
  }
  std::vector<std::string> Scopes() {
    std::vector<std::string> names;
    for (int i = 0; i < box.m_scopeList.GetCount(); ++i) {
      CString name;
      box.m_scopeList.GetLBText(i, name);
      names.push_back(name.str());
    }
    return names;
  }
  std::vector<std::string> Values() {
    std::vector<std::string> values;
    // GetNext moves pos on to the following entry and makes it null after the last, which ends the
    // loop.
    for (POSITION pos = box.m_scopeValues.GetHeadPosition(); pos;) values.push_back(box.m_scopeValues.GetNext(pos).str());
    return values;
  }
  // The next program box runs; its text lands in boxText.
  void ExpectBox() {
    // The text is read before EndDialog, while the label still exists. The cast relies on the
    // message control being a CSkinLabel.
    ModalAnswers::RunWith([this](CWnd* dlg) {
      boxText = static_cast<CSkinLabel*>(dlg->GetDlgItem(IDC_MESSAGE_TEXT))->GetLabelText().str();
      static_cast<CDialog*>(dlg)->EndDialog(IDOK);
    });
  }
  std::string boxText;

  // Borrowed from the main dialog, not owned; not to be used after StopProgram.
  qvtest::CRecordingFrame* frame = nullptr;
  CSearchArea box{nullptr, 300};
};

TEST_F(SearchAreaTest, TheScopesAreStationsAndTheSitesInTableOrder) {
  box.FillSearchScopes();
  EXPECT_EQ(Scopes(), (std::vector<std::string>{"Stations", "Site", "Tube", "Script", "Files"}));
  // The first scope has a value too, its own name, so that the list and the values keep the same
  // index: entry 2 is "Tube" in one and its address in the other.
  EXPECT_EQ(Values(), (std::vector<std::string>{"Stations", "http://127.0.0.1/search?q=",
                                                "https://video.example/results?q=", "javascript:alert(1)//",
                                                "file:///etc/passwd?"}));
  EXPECT_EQ(box.m_scopeList.GetCurSel(), 0);
  // Filled again, the list and its values stay one entry per site.
  box.FillSearchScopes();
  EXPECT_EQ(Scopes().size(), 5u);
  EXPECT_EQ(Values().size(), 5u);
}

TEST_F(SearchAreaTest, EachSearchGoesWhereItsScopeSaysAndEmptiesTheField) {
  struct Case {
    const char* what;
    bool fillScopes;
    int scope;
    const char* text;
    const char* stationSearch;  // what the frame was asked to find; nullptr: nothing
    const char* opened;         // the address the shell opened; nullptr: nothing
    bool message;
  };
  // The scope is an index into the filled list: 0 stations, 1 "Site", 2 "Tube", 3 "Script", 4
  // "Files". For a site the quotes are kept and encoded: x "y" becomes x%20%22y%22, and the two
  // bytes C3 A9 of an accented e become %C3%A9. For stations they are dropped, so a text of two
  // quotes counts as nothing typed and brings the message. The script and file scopes end without
  // a box and without an address.
  const Case cases[] = {
      {"stations, quotes dropped", true, 0, "ab\"c", "abc", nullptr, false},
      {"stations, an apostrophe stays", true, 0, "O'Neil", "O'Neil", nullptr, false},
      {"stations, only quotes", true, 0, "\"\"", nullptr, nullptr, true},
      {"stations, nothing typed", true, 0, "", nullptr, nullptr, true},
      {"a site, blanks and quotes encoded", true, 1, "x \"y\"", nullptr, "http://127.0.0.1/search?q=x%20%22y%22",
       false},
      {"a site, '&' and '#' cannot end the query", true, 2, "news & weather #1", nullptr,
       "https://video.example/results?q=news%20%26%20weather%20%231", false},
      {"a site, UTF-8 byte by byte", true, 2, "caf\xC3\xA9 ol\xC3\xA9", nullptr,
       "https://video.example/results?q=caf%C3%A9%20ol%C3%A9", false},
      {"a site, nothing typed", true, 1, "", nullptr, nullptr, true},
      {"a script address is never opened", true, 3, "x", nullptr, nullptr, false},
      {"a file address is never opened", true, 4, "x", nullptr, nullptr, false},
      {"no scopes: the station search", false, -1, "abc", "abc", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case, so that Opened() holds no address of an earlier one.
    qvtest::ShellRecorder shell;
    ModalAnswers::Reset();
    boxText.clear();
    if (c.message) ExpectBox();
    // Cleared for each case: a mode still 0 after the search shows that the frame was asked for
    // nothing.
    frame->StationPage()->resultMode = 0;
    frame->StationPage()->resultStatement = "";
    if (c.fillScopes) {
      box.FillSearchScopes();
      box.m_scopeList.SetCurSel(c.scope);
    } else {
      // With both lists empty there is no selection, and the search has to fall back to the
      // stations.
      box.m_scopeList.ResetContent();
      box.m_scopeValues.RemoveAll();
    }
    // Shown first, so that the box being invisible afterwards is the work of DoSearch.
    box.ShowWindow(SW_SHOW);
    box.m_searchField.SetWindowText(c.text);
    box.DoSearch();
    EXPECT_FALSE(box.IsWindowVisible());
    if (c.stationSearch) {
      EXPECT_EQ(frame->StationPage()->resultMode, 7);
      EXPECT_EQ(frame->StationPage()->resultStatement, CTabPagesViewer::BuildStationSearch(c.stationSearch));
    } else {
      EXPECT_EQ(frame->StationPage()->resultMode, 0);
    }
    // Comparing whole lists also catches a second address, or one opened where none is expected.
    std::vector<std::string> opened;
    if (c.opened) opened.push_back(c.opened);
    EXPECT_EQ(shell.Opened(), opened);
    EXPECT_EQ(ModalAnswers::Asked().size(), c.message ? 1u : 0u);
    EXPECT_EQ(ModalAnswers::Unanswered(), 0);
    EXPECT_EQ(boxText, c.message ? "Please fill in your search criteria." : "");
    // The emptied field is checked just for searches that raised no message.
    if (!c.message) {
      EXPECT_EQ(Field(), "");
      EXPECT_TRUE(box.m_strText.IsEmpty());
    }
  }
}

TEST_F(SearchAreaTest, TheFieldShowsTheTextWithoutQuotesWhileTheStationSearchRuns) {
  box.m_searchField.SetWindowText("say \"hi\"");
  // GetSearchText also writes the stripped text back: say "hi" turns into say hi in the field
  // itself.
  EXPECT_EQ(box.GetSearchText(), "say hi");
  EXPECT_EQ(Field(), "say hi");
  box.m_searchField.SetWindowText("");
  EXPECT_EQ(box.GetSearchText(), "");
}

TEST_F(SearchAreaTest, EnterSearchesAndLosingActivationHidesWithoutASearch) {
  box.FillSearchScopes();
  box.ShowWindow(SW_SHOW);
  box.m_searchField.SetWindowText("abc");
  // Losing activation only hides the box. The typed text stays, and the IDOK below searches for it
  // without it being typed again.
  box.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(box.IsWindowVisible());
  EXPECT_EQ(frame->StationPage()->resultMode, 0);
  EXPECT_EQ(Field(), "abc");

  box.ShowWindow(SW_SHOW);
  // IDOK is the command a dialog receives when Enter is pressed.
  box.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(box.IsWindowVisible());
  EXPECT_EQ(frame->StationPage()->resultStatement, CTabPagesViewer::BuildStationSearch("abc"));
  EXPECT_EQ(frame->GetCurrentPage(), FRAME_PAGE_STATION);

  frame->StationPage()->resultMode = 0;
  box.m_searchField.SetWindowText("def");
  // The box is still hidden from the search before; the button's command works all the same, and
  // the new text tells its statement from the last one.
  box.SendMessage(WM_COMMAND, IDC_SEARCH_GO, 0);
  EXPECT_EQ(frame->StationPage()->resultStatement, CTabPagesViewer::BuildStationSearch("def"));
}

}  // namespace
