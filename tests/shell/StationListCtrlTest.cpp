// The station list in a real browser under a started program: selections reported to the
// browser, the double-click's play request, the context menu's commands, tool ids of cells and
// the selection a list takes back with the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/PlayerControlViewer.h"
#include "resource.h"
#include "shell/ShellTestSupport.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListViewer.h"
#include "skin/ShownText.h"
#include "skin/SkinLabel.h"
#include "testing/GdiTextWatch.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

using qvtest::ModalAnswers;

// A browser whose station commands write down what they were asked.
class CRecordingViewer : public CStationListViewer {
 public:
  using CStationListViewer::CStationListViewer;
  // Holds one text per overridden command, in call order. Apart from "new channel", each text ends
  // with m_strCurrentSN as it was at the moment of the call, so a test can tell whether the
  // clicked station was already the current one when the command ran.
  std::vector<std::string> calls;
  // What AddToFavourites reports back: with 1 the list's box says added, with 2 already inside the
  // group, with 0 failed.
  int favouritesResult = 1;

  int AddToFavourites(int nGroup, CString strSN) override {
    calls.push_back("favourites " + std::to_string(nGroup) + " " + strSN.GetString() + " current " +
                    m_strCurrentSN.GetString());
    return favouritesResult;
  }
  // Tells the left list from any other, since a row number alone does not name a station in a
  // browser with two lists.
  void RemoveStation(CStationListCtrl* pList, int nRow) override {
    calls.push_back(std::string("remove ") + (pList == m_pLeftList ? "left " : "other ") + std::to_string(nRow) +
                    " current " + m_strCurrentSN.GetString());
  }
  void ViewModifyDetails() override { calls.push_back(std::string("details current ") + m_strCurrentSN.GetString()); }
  void AddNewChannel() override { calls.push_back("new channel"); }
};

struct Row {
  const char* sn;
  const char* name;
  const char* status;
};
// The columns are key, name and status. Row 2 has an empty SN on purpose: it can be selected, but
// there is nothing to play.
const Row kRows[] = {
    {"S100", "Alpha TV", "Live"},
    {"S200", "Beta TV", "Online"},
    {"", "Nameless", ""},
    {"S400", "Delta TV", "Currently Off Air"},
};

class StationListCtrlTest : public qvtest::ProgramTest {
 protected:
  // The database is made before the program starts, and the frame exists only after that. The
  // browser under test is a second one, made as a child of the frame, so its overrides replace the
  // real commands.
  void SetUp() override {
    ProgramTest::SetUp();
    qvtest::MakeStartupDatabase();
    ASSERT_NE(StartProgram(), nullptr);
    frame = app.last->Frame();
    ASSERT_NE(frame, nullptr);
    viewer = new CRecordingViewer(frame);
    ASSERT_TRUE(viewer->Create(IDD_STATION_LIST_VIEWER, frame));
    viewer->ShowWindow(SW_SHOW);
    list = viewer->m_pLeftList;
    ASSERT_NE(list, nullptr);
    // The rows are put in directly, without a query, so row i of the list is kRows[i] in every
    // test.
    for (int i = 0; i < (int)std::size(kRows); ++i) {
      list->InsertItem(i, kRows[i].sn);
      list->SetItemText(i, 1, kRows[i].name);
      list->SetItemText(i, 2, kRows[i].status);
    }
    // Messages posted while the list was filled are delivered first. Only then is the record of
    // boxes and menus emptied, so each test begins with nothing asked.
    qvtest::Pump(10);
    ModalAnswers::Reset();
  }
  // The browser goes before the frame that is its parent. The check is needed because a failed
  // ASSERT in SetUp can end it before the browser is made, and TearDown still runs.
  void TearDown() override {
    if (viewer) {
      viewer->DestroyWindow();
      delete viewer;
    }
    ProgramTest::TearDown();
  }
  // Gives a point in the list's client area, 3 pixels under the top of the row. Callers vary x to
  // press at different places of the same row.
  CPoint InRow(int row, int x = 40) {
    CRect rc;
    list->GetItemRect(row, &rc, LVIR_BOUNDS);
    return CPoint(rc.left + x, rc.top + 3);
  }
  // The items of the last menu asked, as "id text" ("-" for a separator).
  static std::vector<std::string> LastMenu() {
    std::vector<std::string> out;
    for (const auto& q : ModalAnswers::Asked())
      if (q.kind == AfxModalMenu) {
        // Each further menu replaces the one before, so the last remains. Without any menu the
        // result is empty.
        out.clear();
        for (const auto& item : q.items)
          out.push_back((item.nFlags & MF_SEPARATOR) ? "-" : std::to_string(item.nID) + " " + item.strText.GetString());
      }
    return out;
  }
  // The next program box is read and closed with OK.
  void ReadNextBox() {
    // Only queues the handler: it runs later, while the box is open, so this must be called before
    // the click that brings the box up. A box without the expected label is recorded as "?"
    // instead of crashing the test.
    ModalAnswers::RunWith([this](CWnd* dlg) {
      auto* label = dynamic_cast<CSkinLabel*>(dlg->GetDlgItem(IDC_MESSAGE_TEXT));
      boxes.push_back(label ? label->GetLabelText().GetString() : "?");
      static_cast<CDialog*>(dlg)->EndDialog(IDOK);
    });
  }
  std::vector<std::string> boxes;
  CString Played() const { return frame->Bar()->lastPlayed; }

  qvtest::CRecordingFrame* frame = nullptr;
  CRecordingViewer* viewer = nullptr;
  CStationListCtrl* list = nullptr;
};

TEST_F(StationListCtrlTest, ASelectionReachesTheBrowserByAPostedMessage) {
  list->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list->GetSelectedSN(), "S200");
  EXPECT_EQ(list->GetSelectedRow(), 1);
  // This holds only because no message has been pumped since the selection. The list knows its own
  // SN at once, while the browser learns it when the message loop runs.
  EXPECT_NE(viewer->m_strCurrentSN, "S200") << "posted, not sent";
  ASSERT_TRUE(qvtest::PumpUntil([&] { return viewer->m_strCurrentSN == "S200"; }));
  EXPECT_EQ(viewer->m_hLastSelectedList, list->GetSafeHwnd());
  EXPECT_EQ(viewer->m_nLastSelectedRow, 1);
  // Without a selected row the last SN stays.
  list->DeselectSelected();
  EXPECT_EQ(list->GetSelectedSN(), "S200");
  // The call above already took the selection away, so there is no row left to report.
  EXPECT_EQ(list->DeselectSelected(), -1);
}

TEST_F(StationListCtrlTest, ADoubleClickSelectsAndPlaysTheRowsStation) {
  // The order of the cases matters. The last played SN is not cleared between them, so after row 0
  // plays S100, the row with the empty SN must leave S100 standing.
  struct Case {
    int row;
    const char* played;
  } cases[] = {{3, "S400"}, {0, "S100"}, {2, "S100"}};  // an empty SN plays nothing
  for (const Case& c : cases) {
    CPoint pt = InRow(c.row);
    qvtest::MouseDoubleClick(list, pt.x, pt.y);
    qvtest::Pump(10);
    EXPECT_EQ(Played(), c.played) << "row " << c.row;
    EXPECT_EQ(list->GetSelectedSN(), kRows[c.row].sn);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return viewer->m_nLastSelectedRow == c.row; }));
  }
}

TEST_F(StationListCtrlTest, TheContextMenuListsTheStationCommandsAndActsOnTheClickedRow) {
  const std::vector<std::string> common = {"1 Play Beta TV", "-", "2 Add To Favourites", "5 Remove",
                                           "6 View / Modify details of Beta TV"};
  // With m_bBrowseList set, the menu has two more entries at its end: a separator and the command
  // for a new channel.
  std::vector<std::string> byMode = common;
  byMode.push_back("-");
  byMode.push_back("7 Add new Channel");
  // The choice is the id the menu returns, 0 meaning it was dismissed. The favourites result
  // selects which of three boxes follows; the other commands show none.
  struct Case {
    BOOL browseList;
    INT_PTR choice;
    int favouritesResult;
    std::vector<std::string> menu;
    std::vector<std::string> calls;
    const char* played;
    std::vector<std::string> boxes;
  } cases[] = {
      {FALSE, 0, 1, common, {}, "", {}},
      {TRUE, 1, 1, byMode, {}, "S200", {}},
      {TRUE, 2, 1, byMode, {"favourites 0 S200 current S200"}, "", {"The channel: Beta TV is added to group: Favourites!"}},
      {TRUE, 2, 2, byMode, {"favourites 0 S200 current S200"}, "", {"Channel: Beta TV is already inside group: Favourites!"}},
      {FALSE, 2, 0, common, {"favourites 0 S200 current S200"}, "", {"Failed to add channel: Beta TV to group: Favourites!"}},
      {TRUE, 5, 1, byMode, {"remove left 1 current S200"}, "", {}},
      {TRUE, 6, 1, byMode, {"details current S200"}, "", {}},
      {TRUE, 7, 1, byMode, {"new channel"}, "", {}},
  };
  for (const Case& c : cases) {
    // Another row was selected before: the right-click moves the selection to the clicked row.
    list->SetFocus();
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Lets the browser take S100 as current first. A recorded "current S200" can then only come
    // from the right-click.
    qvtest::Pump(10);
    viewer->m_bBrowseList = c.browseList;
    viewer->favouritesResult = c.favouritesResult;
    viewer->calls.clear();
    frame->Bar()->lastPlayed.Empty();
    // Emptied before the answer is queued, so that LastMenu sees just this case's menu.
    ModalAnswers::Reset();
    ModalAnswers::Answer(c.choice);
    boxes.clear();
    ReadNextBox();
    // Each press elsewhere in the row, so that no two make a double click.
    CPoint pt = InRow(1, 40 + 12 * (int)(&c - cases));
    qvtest::MousePress(list, pt.x, pt.y, true);
    qvtest::MouseRelease(list, pt.x, pt.y, true);
    qvtest::Pump(10);
    std::string label = "choice " + std::to_string(c.choice);
    EXPECT_EQ(LastMenu(), c.menu) << label;
    EXPECT_EQ(viewer->calls, c.calls) << label;
    EXPECT_EQ(Played(), c.played) << label;
    EXPECT_EQ(boxes, c.boxes) << label;
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1) << label;
    // Row 1 is the first selected row and none follows it, so row 0 has lost its selection.
    EXPECT_EQ(list->GetNextItem(1, LVNI_SELECTED), -1) << label;
  }
  // Outside every row: no menu.
  ModalAnswers::Reset();
  CRect client;
  list->GetClientRect(&client);
  // The four rows end well above the bottom edge, so this point lies in the empty part of the
  // list.
  qvtest::MousePress(list, 40, client.bottom - 4, true);
  qvtest::MouseRelease(list, 40, client.bottom - 4, true);
  qvtest::Pump(10);
  EXPECT_TRUE(LastMenu().empty());
}

TEST_F(StationListCtrlTest, CellsAreToolsWithTheirRowAndColumnInTheirId) {
  CRect row3;
  list->GetItemRect(3, &row3, LVIR_BOUNDS);
  CRect client;
  list->GetClientRect(&client);
  // The expected ids fit row * 1024 + column + 1. For row 3 that is 3072 + 1 + 2 = 3075 in column
  // 2, 3074 in column 1 and 3073 in column 0. A point beside the rows gives -1.
  struct Case {
    CPoint pt;
    INT_PTR id;
    int column;
  } cases[] = {
      {CPoint(row3.left + 330, row3.top + 2), 3075, 2},
      {CPoint(row3.left + 10, row3.top + 2), 3074, 1},
      {CPoint(row3.left, row3.top + 2), 3073, 0},  // the 0-wide key column holds its left edge
      {CPoint(row3.left + 10, row3.bottom + 40), -1, -1},
  };
  for (const Case& c : cases) {
    TOOLINFO ti{};
    EXPECT_EQ(list->OnToolHitTest(c.pt, &ti), c.id) << c.pt.x << "," << c.pt.y;
    CRect cell;
    int column = -1;
    int row = list->CellFromPoint(c.pt, &cell, &column);
    if (c.id < 0) {
      EXPECT_EQ(row, -1);
      continue;
    }
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(ti.hwnd, list->GetSafeHwnd());
    // The tip's text is not handed over here; the tooltip control asks its owner for it when it is
    // about to show.
    EXPECT_EQ(ti.lpszText, LPSTR_TEXTCALLBACK);
    EXPECT_EQ(CRect(ti.rect), cell);
    EXPECT_EQ(cell.top, row3.top);
    // The last column may reach past the window, but the tool's rectangle must end at the visible
    // edge.
    EXPECT_LE(cell.right, client.right);
  }
}

TEST_F(StationListCtrlTest, TheListTakesBackTheBrowsersLastRowWithTheFocus) {
  CWnd* other = viewer->m_pRightList;
  list->SetFocus();
  list->SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The row is given back from what the browser remembers, so the posted selection has to arrive
  // before the focus moves away.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return viewer->m_nLastSelectedRow == 3; }));
  other->SetFocus();
  qvtest::Pump(10);
  ASSERT_EQ(CWnd::GetFocus(), other);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), -1) << "no selection without the focus";
  list->SetFocus();
  qvtest::Pump(10);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 3);
  EXPECT_EQ(list->GetItemState(3, LVIS_FOCUSED), (UINT)LVIS_FOCUSED);
}

// Adding a station named with 128,000 letters, or with 8,000 zero-width spaces, to the favourites:
// the box names it by the start of its name and comes up at once, laying out no more than it shows.
TEST_F(StationListCtrlTest, TheFavouritesBoxOfAStationWithAnEndlessNameNamesItByItsStart) {
  // Three bytes for each character, 24,000 in all. A cut at 128 bytes would fall inside the 43rd
  // character, so the expected text keeps 42 of them, 126 bytes.
  std::string zeroWidth;
  for (int i = 0; i < 8000; ++i) zeroWidth += "\xE2\x80\x8B";
  const struct {
    const char* label;
    std::string name, shown;
  } cases[] = {
      {"128,000 letters", std::string(128000, 'W'), std::string(128, 'W') + "..."},
      {"8,000 zero-width spaces", zeroWidth, zeroWidth.substr(0, 126) + "..."},  // whole characters only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    list->SetItemText(1, 1, c.name.c_str());
    qvtest::Pump(10);
    ModalAnswers::Reset();
    ModalAnswers::Answer(ID_STATION_ADD_TO_FAVOURITES);
    boxes.clear();
    ReadNextBox();
    // Begins before the click, so it covers the text laid out from there until the checks below.
    qvtest::GdiTextWatch watch;
    CPoint pt = InRow(1, 40 + 12 * (int)(&c - cases));
    qvtest::MousePress(list, pt.x, pt.y, true);
    qvtest::MouseRelease(list, pt.x, pt.y, true);
    qvtest::Pump(10);
    ASSERT_EQ(boxes.size(), 1u);
    CString shown(boxes[0].c_str());
    shown.Replace("\r\n", "");  // the box breaks a word wider than its text into lines
    EXPECT_EQ(std::string(shown), "The channel: " + c.shown + " is added to group: Favourites!");
    // Without this, a watch that had seen no text at all would pass the upper limit too. The 3
    // bytes added to that limit are the dots.
    EXPECT_GT(watch.Longest(), 0u);
    EXPECT_LE(watch.Longest(), (size_t)SHOWN_TEXT_MAX_BYTES + 3);
  }
}

}  // namespace
