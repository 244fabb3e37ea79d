// The skinnable dialog: shape and size from its skin, dragged by its surface only.
#include <gtest/gtest.h>

#include "skin/SkinBitmap.h"
#include "skin/SkinTestSupport.h"
#include "skin/SkinableDialog.h"
#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

using qvtest::DialogTemplate;
using qvtest::RegisteredBitmap;

constexpr UINT IDB_TEST_SKIN = 60101;
constexpr UINT IDB_TEST_SKIN_OTHER = 60102;
constexpr UINT IDC_TEST_BUTTON = 1001;
constexpr UINT IDC_TEST_LABEL = 1002;
constexpr COLORREF kSkinColour = RGB(40, 44, 60);
constexpr COLORREF kOtherColour = RGB(200, 120, 30);

// A 10-pixel key margin down the left edge and a key notch in the top-right corner.
bool LeftMarginAndNotch(int x, int y) { return x < 10 || (x >= 110 && y < 10); }

class CTestSkinDialog : public CSkinableDialog {
 public:
  explicit CTestSkinDialog(DialogTemplate& t) : CSkinableDialog(0, nullptr), m_template(t) {}
  BOOL Make() { return CreateIndirect(&m_template.tmpl, nullptr); }
  // Made, skinned with the test skin and shown at (100, 100).
  BOOL MakeShown() {
    if (!Make()) return FALSE;
    SetSkin(IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    qvtest::Pump();
    return TRUE;
  }
  using CSkinableDialog::m_hWindowRgn;
  using CSkinableDialog::TakePreparedSkin;

 private:
  DialogTemplate& m_template;
};

// A page of the frame: the mouse-move hook is empty, so it never moves.
class CTestPage : public CTestSkinDialog {
 public:
  using CTestSkinDialog::CTestSkinDialog;

 protected:
  afx_msg virtual void OnMouseMove(UINT nFlags, CPoint point) {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestPage, CTestSkinDialog)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

class SkinableDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { qvtest::ResetUiState(); }
  // Dialog units of a template that is larger than every skin here, so the skin decides.
  DialogTemplate tmpl{200, 200,
                      {qvtest::ButtonItem(IDC_TEST_BUTTON, 40, 24, 20, 12),
                       qvtest::StaticItem(IDC_TEST_LABEL, "plain text", SS_LEFT, 4, 40, 30, 10)}};
  RegisteredBitmap skin{IDB_TEST_SKIN, 120, 90, kSkinColour, LeftMarginAndNotch};
  RegisteredBitmap other{IDB_TEST_SKIN_OTHER, 64, 48, kOtherColour};
  // Makes the dialog and gives it the test skin, whose visible box is the dialog's size then.
  void MakeWithTestSkin(CTestSkinDialog& dlg) {
    ASSERT_TRUE(dlg.Make());
    ASSERT_TRUE(dlg.SetSkin(IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE));
    CRect rc;
    dlg.GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(110, 90));
  }
};

TEST_F(SkinableDialogTest, TakesTheSizeOfTheSkinsVisibleBoxAndItsShape) {
  CTestSkinDialog dlg(tmpl);
  ASSERT_TRUE(dlg.Make());
  dlg.SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(dlg.SetSkin(IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE));
  CRect rc;
  dlg.GetWindowRect(&rc);
  // The box's width and height, not its right edge: the key margin makes it narrower.
  EXPECT_EQ(rc.Width(), 110);
  EXPECT_EQ(rc.Height(), 90);
  EXPECT_EQ(rc.left, 300);
  EXPECT_EQ(rc.top, 200);
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(dlg.GetWindowRgn((HRGN)rgn.GetSafeHandle()), ERROR);
  struct Case {
    int x, y;
    BOOL inside;
  } cases[] = {{5, 50, FALSE}, {10, 50, TRUE}, {109, 5, TRUE}, {110, 5, FALSE}, {110, 10, TRUE}, {119, 89, TRUE}};
  for (const Case& c : cases) EXPECT_EQ(rgn.PtInRegion(c.x, c.y), c.inside) << c.x << "," << c.y;

  // A second skin replaces shape, size and background.
  EXPECT_TRUE(dlg.SetSkin(IDB_TEST_SKIN_OTHER, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE));
  dlg.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(64, 48));
  dlg.GetWindowRgn((HRGN)rgn.GetSafeHandle());
  EXPECT_TRUE(rgn.PtInRegion(2, 2));
  dlg.ShowWindow(SW_SHOW);
  qvtest::Pump();
  EXPECT_EQ(qvtest::GrabPixel(&dlg, 30, 30), kOtherColour);

  // A missing bitmap keeps the window as it was.
  EXPECT_FALSE(dlg.SetSkin(59999, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE));
  dlg.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(64, 48));
  dlg.DestroyWindow();
}

// Skins prepared on a thread serve dialogs as skins loaded at once do: the same shape, size and
// background, a picture listed twice for two dialogs, a missing one failing as without.
TEST_F(SkinableDialogTest, SkinsPreparedAheadServeAsSkinsLoadedAtOnce) {
  CTestSkinDialog loaded(tmpl);
  ASSERT_TRUE(loaded.Make());
  ASSERT_TRUE(loaded.SetSkin(IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE));
  CRgn expected;
  expected.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(loaded.GetWindowRgn((HRGN)expected.GetSafeHandle()), ERROR);

  const UINT ids[] = {IDB_TEST_SKIN, IDB_TEST_SKIN, 59999, IDB_TEST_SKIN_OTHER};
  CSkinableDialog::PrepareSkinsAhead(ids, 4, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  for (int i = 0; i < 3; ++i) {  // the third is loaded at once: two were prepared
    SCOPED_TRACE(i);
    CTestSkinDialog dlg(tmpl);
    ASSERT_NO_FATAL_FAILURE(MakeWithTestSkin(dlg));
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(dlg.GetWindowRgn((HRGN)rgn.GetSafeHandle()), ERROR);
    EXPECT_TRUE(rgn.EqualRgn(&expected));
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    qvtest::Pump();
    EXPECT_EQ(qvtest::GrabPixel(&dlg, 30, 30), kSkinColour);
    dlg.DestroyWindow();
  }
  CTestSkinDialog missing(tmpl);
  ASSERT_TRUE(missing.Make());
  EXPECT_FALSE(missing.SetSkin(59999, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE));
  // Prepared for another key colour: not taken, loaded at once all the same.
  CTestSkinDialog other(tmpl);
  ASSERT_TRUE(other.Make());
  EXPECT_TRUE(other.SetSkinSized(64, 48, IDB_TEST_SKIN_OTHER, RGB(1, 2, 3)));
  EXPECT_TRUE(other.SetSkinSized(64, 48, IDB_TEST_SKIN_OTHER, SKIN_TRANSPARENT_COLOR));
  CRect rc;
  other.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(64, 48));
  missing.DestroyWindow();
  other.DestroyWindow();
  loaded.DestroyWindow();
}

// The end of the preparing waits for the thread and drops what nobody took, never what was
// taken; afterwards a dialog loads its skin itself, and a later list is prepared anew.
TEST_F(SkinableDialogTest, EndingThePreparingDropsOnlyWhatNobodyTook) {
  const UINT ids[] = {IDB_TEST_SKIN, IDB_TEST_SKIN};
  CSkinableDialog::PrepareSkinsAhead(ids, 2, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  HBITMAP hbm = nullptr;
  HRGN rgn = nullptr;
  ASSERT_TRUE(CTestSkinDialog::TakePreparedSkin(IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, &hbm, &rgn));
  CSkinableDialog::EndSkinsAhead();
  EXPECT_EQ(GetObjectType(hbm), (DWORD)OBJ_BITMAP) << "what was taken stays the taker's";
  EXPECT_EQ(GetObjectType(rgn), (DWORD)OBJ_REGION);
  DeleteObject(hbm);
  DeleteObject(rgn);
  EXPECT_FALSE(CTestSkinDialog::TakePreparedSkin(IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, &hbm, &rgn))
      << "the copy nobody took went with the end";
  CSkinableDialog::EndSkinsAhead();  // a second end finds nothing to do

  CTestSkinDialog dlg(tmpl);
  ASSERT_NO_FATAL_FAILURE(MakeWithTestSkin(dlg));
  dlg.DestroyWindow();

  CSkinableDialog::PrepareSkinsAhead(ids, 1, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  EXPECT_TRUE(CTestSkinDialog::TakePreparedSkin(IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, &hbm, &rgn));
  DeleteObject(hbm);
  DeleteObject(rgn);
  CSkinableDialog::EndSkinsAhead();
}

TEST_F(SkinableDialogTest, SizedSkinTakesTheGivenSize) {
  CTestSkinDialog dlg(tmpl);
  ASSERT_TRUE(dlg.Make());
  EXPECT_TRUE(dlg.SetSkinSized(150, 70, IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR));
  CRect rc;
  dlg.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(150, 70));
  dlg.DestroyWindow();
}

TEST_F(SkinableDialogTest, DraggedBySurfaceWithThePressPointUnderTheMouseButNotByAChildButton) {
  CTestSkinDialog dlg(tmpl);
  ASSERT_TRUE(dlg.MakeShown());
  CWnd* button = dlg.GetDlgItem(IDC_TEST_BUTTON);
  ASSERT_NE(button, nullptr);
  CRect brc;
  button->GetWindowRect(&brc);
  dlg.ScreenToClient(&brc);

  struct Case {
    const char* what;
    CPoint press;
    // Where the mouse goes, in client coordinates of the window at the press; outside the window,
    // so only the capture brings the move to the dialog.
    CPoint moveTo;
    bool drags;
  } cases[] = {
      {"surface", CPoint(80, 70), CPoint(110, 80), true},
      {"plain label lets the press through", CPoint(12, 70), CPoint(-40, 120), true},
      {"child button", brc.CenterPoint(), brc.CenterPoint() + CSize(40, 40), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRect before;
    dlg.GetWindowRect(&before);
    qvtest::MousePress(&dlg, c.press.x, c.press.y);
    qvtest::Pump();
    EXPECT_EQ(dlg.GetDragging(), c.drags);
    // Moves arrive in the window's current coordinates.
    CPoint screen = before.TopLeft() + CSize(c.moveTo.x, c.moveTo.y);
    CRect now;
    dlg.GetWindowRect(&now);
    qvtest::MouseMove(&dlg, screen.x - now.left, screen.y - now.top, true);
    qvtest::Pump();
    dlg.GetWindowRect(&now);
    qvtest::MouseRelease(&dlg, screen.x - now.left, screen.y - now.top);
    qvtest::Pump();
    EXPECT_FALSE(dlg.GetDragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    dlg.GetWindowRect(&now);
    // A drag keeps the pressed point under the mouse.
    EXPECT_EQ(now.TopLeft(), c.drags ? screen - CSize(c.press.x, c.press.y) : before.TopLeft());
    dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  dlg.DestroyWindow();
}

TEST_F(SkinableDialogTest, ReleaseOutsideTheWindowEndsTheDragAndAPageNeverMoves) {
  CTestSkinDialog dlg(tmpl);
  ASSERT_TRUE(dlg.MakeShown());
  qvtest::MousePress(&dlg, 30, 30);
  EXPECT_TRUE(dlg.GetDragging());
  EXPECT_EQ(CWnd::GetCapture(), &dlg);
  qvtest::MouseRelease(&dlg, 500, 400);  // far outside its rectangle: the capture brings it here
  EXPECT_FALSE(dlg.GetDragging());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  dlg.DestroyWindow();

  CTestPage page(tmpl);
  ASSERT_TRUE(page.Make());
  page.SetSkin(IDB_TEST_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  page.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  page.ShowWindow(SW_SHOW);
  qvtest::Pump();
  qvtest::MousePress(&page, 30, 30);
  qvtest::MouseMove(&page, 80, 60, true);
  qvtest::MouseRelease(&page, 80, 60);
  CRect rc;
  page.GetWindowRect(&rc);
  EXPECT_EQ(rc.TopLeft(), CPoint(100, 100));
  page.DestroyWindow();
}

}  // namespace
