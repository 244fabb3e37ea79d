// The transparent list and its header on a skinned dialog: rows painted over the dialog's own
// pixels, status words in their colours, the selection only while focused, no keyboard moves,
// captions over the background, and the unused sort helper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "res/resource.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinTestSupport.h"
#include "skin/SkinableDialog.h"
#include "skin/TransparentListCtrl.h"
#include "testing/ModalAnswers.h"
#include "ui/ClientDC.h"
#include "ui/DataExchange.h"
#include "ui/Ui.h"

namespace {

using qvtest::DialogTemplate;
using qvtest::RegisteredBitmap;

// Checks the transparent list mostly by its pixels: a skinned dialog is built, its picture grabbed
// and colours counted in chosen rectangles. The fixture creates the host dialog, whose
// initialisation attaches the list, sets the skin and adds three columns; SetUp then fills five
// rows and pumps messages so that a test starts from a settled window. Cell turns a row and column
// into dialog coordinates, and Count searches a picture there. The skin is one flat colour, so a
// pixel equal to it means that the dialog shows through. Colour lookup and sort comparison are
// tested without a window.
constexpr UINT IDB_LIST_SKIN = 60311;
constexpr UINT IDC_LIST = 1131;
constexpr UINT IDC_OTHER = 1190;
constexpr COLORREF kSkin = RGB(24, 28, 36);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kHighlightFill = RGB(240, 240, 240);
constexpr COLORREF kHighlightText = RGB(16, 16, 16);

// LVS_OWNERDRAWFIXED hands the painting of rows to the list class, and LVS_REPORT gives the
// columns and header that the tests measure. LVS_SINGLESEL makes a click on one row drop the
// selection of another.
AFX_DIALOG_ITEM ListItem(UINT id, short x, short y, short cx, short cy) {
  return AFX_DIALOG_ITEM{"SysListView32", "", 0, id,
                         WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER, 0,
                         x, y, cx, cy, 0};
}

// Holds the template by reference, so the template has to outlive the dialog.
class CListHost : public CSkinableDialog {
 public:
  explicit CListHost(DialogTemplate& t) : CSkinableDialog(0, nullptr), m_template(t) {}
  BOOL Make() { return CreateIndirect(&m_template.tmpl, nullptr); }
  CTransparentListCtrl m_list;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CSkinableDialog::DoDataExchange(pDX);
    // Attaches m_list to the control that the template created. Until this exchange has run,
    // m_list has no window and can take neither columns nor rows.
    DDX_Control(pDX, IDC_LIST, m_list);
  }
  BOOL OnInitDialog() override {
    // The base class comes first because its initialisation runs the data exchange that attaches
    // m_list, which the InsertColumn calls below depend on.
    CSkinableDialog::OnInitDialog();
    SetSkin(IDB_LIST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    // Width 0 hides the key column, so column 1 starts at the row's left edge. The visible columns
    // then cover pixels 0 to 199 and 200 to 319 of a row, offsets that the memory DC test uses
    // directly.
    m_list.InsertColumn(0, "SN", LVCFMT_LEFT, 0);
    m_list.InsertColumn(1, "Station Name", LVCFMT_LEFT, 200);
    m_list.InsertColumn(2, "A status caption far too long for its column", LVCFMT_LEFT, 120);
    return TRUE;
  }

 private:
  DialogTemplate& m_template;
};

// The fields go into columns 0, 1 and 2 in this order.
struct Row {
  const char* sn;
  const char* name;
  const char* status;
};
// Row 2's name is a status word too: the colour follows each cell's own text.
const Row kRows[] = {
    {"S1", "Radio One", "Live"},
    {"S2", "News 24", "CURRENTLY OFF AIR"},
    {"S3", "online", "New Station!"},
    {"S4", "Quiet Channel", ""},
    {"S5", "Part Time", "non 24/7 channel"},
};

class TransparentListCtrlTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on a created
  // dialog with all five rows.
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(host.Make());
    host.SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    host.ShowWindow(SW_SHOW);
    for (int i = 0; i < (int)std::size(kRows); ++i) {
      host.m_list.InsertItem(i, kRows[i].sn);
      host.m_list.SetItemText(i, 1, kRows[i].name);
      host.m_list.SetItemText(i, 2, kRows[i].status);
    }
    // Lets the messages queued by showing the window and adding the rows be handled before a test
    // looks at it.
    qvtest::Pump(20);
  }
  void TearDown() override {
    host.DestroyWindow();
    qvtest::ResetUiState();
  }

  // The cell's rectangle in the dialog's client area.
  CRect Cell(int row, int column) {
    CRect rc;
    host.m_list.GetItemRect(row, &rc, LVIR_BOUNDS);
    int x = rc.left;
    // Adds the widths of the columns to the left. For column 2 that is 0 + 200, so the cell runs
    // from 200 to 320 within the row; with the key column widened to 60 it would start at 260.
    for (int k = 0; k < column; ++k) x += host.m_list.GetColumnWidth(k);
    CRect cell(x, rc.top, x + host.m_list.GetColumnWidth(column), rc.bottom);
    // Pictures are taken of the dialog, so the list's coordinates have to be shifted to the
    // dialog's before they can index a picture.
    host.m_list.MapWindowPoints(&host, &cell);
    return cell;
  }
  // Pixels of the colour; with a tolerance, also the smoothed edges of glyphs close to it.
  static int Count(const qvtest::Picture& shot, const CRect& rc, COLORREF colour, int tolerance = 0) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        COLORREF c = shot.At(x, y);
        // Each channel has to be within the tolerance on its own, and the comparison adds 1 or 0.
        // With white and a tolerance of 40, channels from 215 up count, so the skin's 24, 28, 36
        // stays far outside.
        n += std::abs(GetRValue(c) - GetRValue(colour)) <= tolerance &&
             std::abs(GetGValue(c) - GetGValue(colour)) <= tolerance &&
             std::abs(GetBValue(c) - GetBValue(colour)) <= tolerance;
      }
    return n;
  }

  // Members are built in this order and destroyed in reverse: the bitmap is registered before the
  // dialog asks for it by id, and the template is still alive while the host refers to it.
  RegisteredBitmap skin{IDB_LIST_SKIN, 560, 300, kSkin};
  DialogTemplate tmpl{360, 180, {ListItem(IDC_LIST, 4, 4, 340, 120), qvtest::ButtonItem(IDC_OTHER, 4, 150, 40, 14)}};
  CListHost host{tmpl};
};

// The whole text has to match, in any case: "Live!" is white although it begins with a status
// word, and so is the empty text.
TEST(TransparentListColourTest, StatusWordsInAnyCaseHaveTheirColours) {
  struct Case {
    const char* text;
    COLORREF colour;
  } cases[] = {
      {"Live", RGB(120, 255, 0)},          {"LIVE", RGB(120, 255, 0)},
      {"Online", RGB(160, 255, 0)},        {"currently off air", RGB(255, 60, 60)},
      {"Currently Off Air", RGB(255, 60, 60)}, {"New Station!", RGB(200, 0, 200)},
      {"NON 24/7 CHANNEL", RGB(96, 96, 96)},  {"Live!", kWhite},
      {"Offline", kWhite},                 {"", kWhite},
  };
  for (const Case& c : cases) EXPECT_EQ(CTransparentListCtrl::TextColourOf(c.text), c.colour) << c.text;
}

TEST_F(TransparentListCtrlTest, RowsShowTheDialogUnderTextsInTheirColours) {
  qvtest::GrabbedWindow shot(&host);
  ASSERT_FALSE(shot.IsNull());
  struct Case {
    int row, column;
    COLORREF colour;
  } cases[] = {
      {0, 1, kWhite},          {0, 2, RGB(120, 255, 0)}, {1, 2, RGB(255, 60, 60)},
      {2, 1, RGB(160, 255, 0)}, {2, 2, RGB(200, 0, 200)}, {4, 2, RGB(96, 96, 96)},
  };
  for (const Case& c : cases) {
    CRect cell = Cell(c.row, c.column);
    // The cell is split at 15 pixels. The text's colour has to occur right of the split and be
    // absent left of it, which pins the indent as well as the colour.
    CRect indent(cell.left, cell.top, cell.left + 15, cell.bottom);
    CRect text(cell.left + 15, cell.top, cell.right, cell.bottom);
    EXPECT_GT(Count(shot, text, c.colour, 40), 0) << "row " << c.row << " column " << c.column;
    EXPECT_EQ(Count(shot, indent, c.colour, 40), 0) << "the text starts 15 pixels in";
    // Past the short names the row shows the dialog's own pixels.
    CRect name = Cell(c.row, 1);
    // Three pixels from the right edge is 197 pixels into the 200 pixel column, beyond the end of
    // these names.
    EXPECT_EQ(shot.At(name.right - 3, name.top + 2), kSkin);
  }
  // A list wider than the kept background shows black beyond it.
  CRect row = Cell(0, 1);
  CRect list;
  host.m_list.GetWindowRect(&list);
  host.ScreenToClient(&list);
  // Makes sure that the strip probed next still lies inside the list; in a narrower list that
  // pixel would belong to the dialog.
  ASSERT_GT(list.Width(), TRANSPARENT_LIST_BACK_CX);
  EXPECT_EQ(shot.At(list.left + TRANSPARENT_LIST_BACK_CX + 4, row.top + 2), RGB(0, 0, 0));
  // An empty cell, and the area below the rows, are the dialog's.
  CRect empty = Cell(3, 2);
  // Every pixel has to match exactly, so a single stray dot in the empty cell fails the test.
  EXPECT_EQ(Count(shot, empty, kSkin), empty.Width() * empty.Height());
}

// At width 0 a painter that left the key column out of its sums would still look right. At 60
// pixels such a mistake would put the name 60 pixels too far left.
TEST_F(TransparentListCtrlTest, AVisibleKeyColumnShiftsNoCell) {
  host.m_list.SetColumnWidth(0, 60);
  host.m_list.Invalidate();
  qvtest::GrabbedWindow shot(&host);
  CRect key = Cell(0, 0), name = Cell(0, 1);
  ASSERT_EQ(name.left, key.right);
  EXPECT_GT(Count(shot, CRect(key.left + 15, key.top, key.right, key.bottom), kWhite, 40), 0) << "the key in its column";
  EXPECT_EQ(Count(shot, CRect(name.left, name.top, name.left + 15, name.bottom), kWhite, 40), 0);
  // Only pixels 15 to 39 of the column are searched, so the name has to begin there and not merely
  // appear somewhere in the cell.
  EXPECT_GT(Count(shot, CRect(name.left + 15, name.top, name.left + 40, name.bottom), kWhite, 40), 0)
      << "the name 15 pixels into its own column";
}

TEST_F(TransparentListCtrlTest, TheSelectionShowsOnlyWhileTheListHasTheFocus) {
  CRect first = Cell(0, 1);
  CPoint inList(first.left + 40, first.top + 3);
  // Cell answers in dialog coordinates, while the click is sent to the list and needs the list's
  // own.
  host.MapWindowPoints(&host.m_list, &inList, 1);
  qvtest::MouseClick(&host.m_list, inList.x, inList.y);
  qvtest::Pump(10);
  ASSERT_EQ(CWnd::GetFocus(), &host.m_list);
  ASSERT_EQ(host.m_list.GetNextItem(-1, LVNI_SELECTED), 0);
  {
    qvtest::GrabbedWindow shot(&host);
    CRect name = Cell(0, 1);
    EXPECT_EQ(shot.At(name.right - 3, name.top + 2), kHighlightFill);
    EXPECT_GT(Count(shot, name, kHighlightText), 0);
    // Selected text changes to the dark colour, so no pure white may remain in the cell.
    EXPECT_EQ(Count(shot, name, kWhite), 0);
  }
  // Arrow keys do nothing.
  qvtest::KeyPress(&host.m_list, VK_DOWN);
  qvtest::Pump(10);
  // A standard list would have moved the selection to row 1.
  EXPECT_EQ(host.m_list.GetNextItem(-1, LVNI_SELECTED), 0);

  // Another row: its cells with text are highlighted, its empty cell is not.
  CRect quiet = Cell(3, 1);
  CPoint onQuiet(quiet.left + 40, quiet.top + 3);
  host.MapWindowPoints(&host.m_list, &onQuiet, 1);
  qvtest::MouseClick(&host.m_list, onQuiet.x, onQuiet.y);
  qvtest::Pump(10);
  EXPECT_EQ(host.m_list.GetNextItem(-1, LVNI_SELECTED), 3);
  // The search before this found row 3 as the first selected row, and this one looks only after
  // it. Together they prove that exactly one row is selected.
  EXPECT_EQ(host.m_list.GetNextItem(3, LVNI_SELECTED), -1) << "the old selection went";
  {
    qvtest::GrabbedWindow shot(&host);
    EXPECT_EQ(shot.At(quiet.right - 3, quiet.top + 2), kHighlightFill);
    CRect empty = Cell(3, 2);
    EXPECT_EQ(shot.At(empty.left + 20, empty.top + 2), kSkin);
    CRect old = Cell(0, 1);
    EXPECT_EQ(shot.At(old.right - 3, old.top + 2), kSkin);
  }

  // Focus elsewhere: no selection left.
  host.GetDlgItem(IDC_OTHER)->SetFocus();
  qvtest::Pump(10);
  // The selected state itself is gone, not just its highlight, so giving the focus back would not
  // bring the row's selection back by itself.
  EXPECT_EQ(host.m_list.GetNextItem(-1, LVNI_SELECTED), -1);
  qvtest::GrabbedWindow shot(&host);
  EXPECT_EQ(shot.At(quiet.right - 3, quiet.top + 2), kSkin);
}

TEST_F(TransparentListCtrlTest, TheHeaderDrawsCaptionsAfterTheHiddenColumnOverTheDialog) {
  CHeaderCtrl* header = host.m_list.GetHeaderCtrl();
  // Comparing addresses shows that the header window is attached to the list's own member, so that
  // the member's painting is what the picture shows.
  ASSERT_EQ(header, &host.m_list.GetSkinHeader()) << "the header was subclassed with the list";
  qvtest::GrabbedWindow shot(&host);
  CRect rcHeader;
  header->GetClientRect(&rcHeader);
  ASSERT_GT(rcHeader.Height(), 2);
  CRect name, status;
  header->GetItemRect(1, &name);
  header->GetItemRect(2, &status);
  header->MapWindowPoints(&host, &name);
  header->MapWindowPoints(&host, &status);
  // Leaves out the bottom pixel row, where the header's white line runs; its pixels would
  // otherwise count as caption text.
  CRect nameText(name.left, name.top, name.right, name.bottom - 1);
  EXPECT_GT(Count(shot, nameText, kWhite), 0) << "caption of column 1";
  EXPECT_GT(Count(shot, nameText, kSkin), 0) << "the dialog shows around the caption";
  // The long caption ends inside its own column.
  CRect statusText(status.left, status.top, status.right, status.bottom - 1);
  EXPECT_GT(Count(shot, statusText, kWhite), 0);
  // Starts just past the last column, where an unclipped caption would run on.
  CRect beyond(status.right + 1, status.top, status.right + 40, status.bottom - 1);
  EXPECT_EQ(Count(shot, beyond, kWhite), 0);
  // The white line along the bottom.
  EXPECT_EQ(shot.At(name.left + 5, name.bottom - 1), kWhite);
  // The line continues past the last column, over the part of the header that has no item.
  EXPECT_EQ(shot.At(status.right + 10, status.bottom - 1), kWhite);

  // No sorting, sizing or dragging: a press on the header changes nothing.
  CPoint divider(name.right, name.top + 4);
  host.MapWindowPoints(header, &divider, 1);
  qvtest::MousePress(header, divider.x, divider.y);
  qvtest::MouseMove(header, divider.x + 30, divider.y, true);
  qvtest::MouseRelease(header, divider.x + 30, divider.y);
  qvtest::Pump(10);
  EXPECT_EQ(host.m_list.GetColumnWidth(1), 200);
}

TEST_F(TransparentListCtrlTest, RowsAreAsHighAsTheFontAndSetItemRedrawReportsItsResult) {
  CFont font;
  LOGFONT lf{};
  // A negative height asks for a character height of 20 pixels; the row has to come out one pixel
  // higher.
  lf.lfHeight = -20;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Tahoma");
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  host.m_list.SetFont(&font);
  qvtest::Pump(10);
  CRect rc;
  host.m_list.GetItemRect(0, &rc, LVIR_BOUNDS);
  EXPECT_EQ(rc.Height(), 21);

  EXPECT_TRUE(host.m_list.SetItemRedraw(1, 2, LVIF_TEXT, "Online", 0, 0, 0, 0));
  EXPECT_EQ(host.m_list.GetItemText(1, 2), "Online");
  // Row 9 does not exist among the five rows, so the call has to report failure.
  EXPECT_FALSE(host.m_list.SetItemRedraw(9, 2, LVIF_TEXT, "Online", 0, 0, 0, 0));
  host.m_list.DeleteAllItemsQuiet();
  EXPECT_EQ(host.m_list.GetItemCount(), 0);
  // The font is destroyed when this body ends, but the list lives until TearDown, so the list has
  // to let go of it first.
  host.m_list.SetFont(nullptr);
}

TEST_F(TransparentListCtrlTest, RowsAndCellsDrawIntoAMemoryDC) {
  qvtest::GrabbedWindow painted(&host);  // the list has kept the dialog's pixels under it
  CRect client;
  host.m_list.GetClientRect(&client);
  CClientDC screen(&host.m_list);
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
  CBitmap bm;
  ASSERT_TRUE(bm.CreateCompatibleBitmap(&screen, client.Width(), client.Height()));
  CBitmap* old = mem.SelectObject(&bm);
  // A colour used nowhere else marks untouched pixels, so that drawing outside the row can be
  // noticed.
  mem.FillSolidRect(&client, RGB(1, 2, 3));

  CRect row;
  host.m_list.GetItemRect(1, &row, LVIR_BOUNDS);
  // Filled by hand as the owner-draw message would bring it. The state stays zero, so the row is
  // drawn unselected.
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTVIEW;
  dis.itemID = 1;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hwndItem = host.m_list.m_hWnd;
  dis.hDC = mem.GetSafeHdc();
  dis.rcItem = row;
  host.m_list.DrawItem(&dis);
  int red = 0;
  for (int x = row.left + 200; x < row.left + 320; ++x)
    for (int y = row.top; y < row.bottom; ++y) red += mem.GetPixel(x, y) == RGB(255, 60, 60);
  EXPECT_GT(red, 0) << "the off-air status in red";
  EXPECT_EQ(mem.GetPixel(row.left + 190, row.top + 2), kSkin) << "the row shows the kept background";
  // Row 1 is used because two pixels above it is still inside the bitmap, within row 0's place.
  EXPECT_EQ(mem.GetPixel(row.left + 190, row.top - 2), RGB(1, 2, 3)) << "nothing drawn outside the row";

  // A cell alone: selected cells are light grey, others the kept background.
  CRect cell(row.left + 200, row.top, row.left + 320, row.bottom);
  host.m_list.DrawSubItem(&mem, 1, cell, TRUE, 2);
  EXPECT_EQ(mem.GetPixel(cell.right - 2, cell.bottom - 1), RGB(200, 200, 200));
  // Drawn over the grey cell on purpose: the unselected drawing has to cover all that the selected
  // one left.
  host.m_list.DrawSubItem(&mem, 1, cell, FALSE, 2);
  EXPECT_EQ(mem.GetPixel(cell.right - 2, cell.bottom - 1), kSkin);
  // Puts the marker colour back, since otherwise the pixels of the previous call would hide
  // whether item -1 drew anything.
  mem.FillSolidRect(&cell, RGB(1, 2, 3));
  host.m_list.DrawSubItem(&mem, -1, cell, TRUE, 2);
  EXPECT_EQ(mem.GetPixel(cell.right - 2, cell.bottom - 1), RGB(1, 2, 3)) << "item -1 draws nothing";
  // A bitmap should not be deleted while selected into a DC, so the old one goes back before bm is
  // destroyed.
  mem.SelectObject(old);
}

// The number picks the kind of comparison and its sign the direction. Kind 2 compares as integers,
// so "10" comes after "9", which text order would reverse; kind 3 ignores case, and the unknown
// kind 7 gives 0.
TEST(ListSortHelperTest, ComparesByKindAndDirection) {
  struct Case {
    const char* a;
    const char* b;
    LPARAM sort;
    int sign;
  } cases[] = {
      {"10", "9", 2, 1},    {"10", "9", -2, -1},   {"abc", "ABD", 3, -1}, {"abc", "ABC", 3, 0},
      {"abc", "ABD", -3, 1}, {"1.5", "1.5", 5, 1}, {"1.5", "2", 5, -1},    {"2", "1.5", -5, -1},
      {"x", "y", 7, 0},
  };
  for (const Case& c : cases) {
    CListSortItem a{0, c.a}, b{0, c.b};
    int r = CListSortHelper::CompareItems(reinterpret_cast<LPARAM>(&a), reinterpret_cast<LPARAM>(&b), c.sort);
    // Reduces the result to -1, 0 or 1, because a comparison promises only its sign.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b << " " << c.sort;
  }
}

TEST_F(TransparentListCtrlTest, TheSortHelperOrdersRowsAndGivesTheirDataBack) {
  // Distinct values tie each row to its original place, so they show afterwards where it went.
  for (int i = 0; i < host.m_list.GetItemCount(); ++i) host.m_list.SetItemData(i, 100 + i);
  {
    // The block ends the sorter's life before the rows are read, so the item data is checked after
    // its destructor has run.
    CListSortHelper sorter(&host.m_list, 1);
    sorter.Sort(FALSE, LIST_SORT_TEXT);
  }
  std::vector<std::string> names;
  for (int i = 0; i < host.m_list.GetItemCount(); ++i) names.push_back(host.m_list.GetItemText(i, 1).GetString());
  // Descending and without regard to case: R, Q, P, o, N. A case-sensitive order would have put
  // "online" first. "News 24" began as row 1, so the last row has to carry 101.
  EXPECT_EQ(names, (std::vector<std::string>{"Radio One", "Quiet Channel", "Part Time", "online", "News 24"}));
  EXPECT_EQ(host.m_list.GetItemData(0), 100u);
  EXPECT_EQ(host.m_list.GetItemData(4), 101u);
}

}  // namespace
