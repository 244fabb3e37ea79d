// The about box run modally: its lines from the program's own version resource, its buttons,
// the support link and the years line.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <limits>
#include <string>

#include "resource.h"
#include "shell/QuovantaAbout.h"
#include "skin/SkinTestSupport.h"
#include "testing/ModalAnswers.h"
#include "testing/ShellSeam.h"
#include "ui/Ui.h"

namespace {

using qvtest::ChildRect;

// Checks the about box from inside its own modal loop: Run hands an action to ModalAnswers,
// DoModal opens the box, and the action inspects it and ends it. The windows exist only during
// that loop, so what is judged later is copied into locals first. ThisYear works out the expected
// end of the years line from the local clock; the last test calls FormatYears directly with chosen
// times and opens no box.
CString ThisYear() {
  const time_t now = ::time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  CString year;
  year.Format("%d", local.tm_year + 1900);
  return year;
}

class QuovantaAboutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    qvtest::ModalAnswers::Reset();
  }
  // Runs the box; inside its loop the action sees it and must end it.
  INT_PTR Run(const std::function<void(CWnd*)>& action) {
    CQuovantaAbout about(nullptr);
    // Set up before DoModal, which returns only when the box has ended. The pump lets waiting
    // messages of the new box be handled before the action looks at it.
    qvtest::ModalAnswers::RunWith([action](CWnd* dlg) {
      qvtest::Pump();
      action(dlg);
    });
    return about.DoModal();
  }
  // Sends the bare command with no control handle. As it is sent and not posted, it has been
  // handled when the call returns.
  static void Press(CWnd* dlg, UINT id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }
};

TEST_F(QuovantaAboutTest, LinesComeFromTheVersionResourceInWhiteVerdanaAtTheirPlaces) {
  const CString years = "1996-" + ThisYear() + ".  ";
  struct Case {
    UINT id;
    CString text;
    // Points times 96 / 72, cut and not rounded: 19 gives 25.33, so -25, and 8 gives 10.67, so -10
    // where rounding would give -11. The minus sign asks for character height, not cell height.
    LONG height;  // of 19, 9, 8 and 7 points at 96 dots per inch
    CRect place;
    DWORD align;  // as the template lays the line out
  } cases[] = {
      {IDC_ABOUT_TITLE, CString("Quovantero v") + QV_VERSION_STRING, -25, CRect(105, 40, 355, 70), SS_CENTER},
      {IDC_ABOUT_BUILD, CString("Build ") + QV_BUILD_NUMBER, -12, CRect(175, 72, 275, 93), SS_CENTER},
      {IDC_ABOUT_COPYRIGHT, "Copyright", -9, CRect(114, 196, 197, 217), SS_RIGHT},
      {IDC_ABOUT_YEARS, years, -9, CRect(209, 196, 309, 217), SS_LEFT},
      {IDC_ABOUT_RIGHTS, CString(QV_COMPANY_NAME) + ",  All Rights Reserved.", -9, CRect(5, 210, 425, 231), SS_CENTER},
      {IDC_ABOUT_SUPPORT_CAPTION, "Support:", -12, CRect(77, 160, 137, 181), SS_LEFT},
      {IDC_ABOUT_SUPPORT_LINK, "https://www.quovantero.example/support/", -10, CRect(138, 160, 438, 181), SS_LEFT},
  };
  CRect window, ok, close;
  // Each flag starts at the value that fails its check, so an action that never ran cannot pass.
  bool okShown = false, closeShown = false, anyOtherShown = true, linkNotifies = false;
  const INT_PTR result = Run([&](CWnd* dlg) {
    dlg->GetWindowRect(&window);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      auto* label = dynamic_cast<CSkinLabel*>(dlg->GetDlgItem(c.id));
      // Goes on to the next line instead of leaving the action, because the press at its end is
      // what closes the box.
      if (!label) {
        ADD_FAILURE() << "no label";
        continue;
      }
      EXPECT_TRUE(label->IsWindowVisible());
      EXPECT_EQ(label->GetLabelText(), c.text);
      EXPECT_EQ(ChildRect(dlg, label), c.place);
      EXPECT_EQ(label->GetTextColor(), RGB(255, 255, 255));
      EXPECT_STREQ(label->GetFontDescription().lfFaceName, "Verdana");
      EXPECT_EQ(label->GetFontDescription().lfHeight, c.height);
      EXPECT_EQ(label->GetStyle() & SS_TYPEMASK, c.align);
    }
    // A static control tells its parent about clicks only with this style.
    linkNotifies = (dlg->GetDlgItem(IDC_ABOUT_SUPPORT_LINK)->GetStyle() & SS_NOTIFY) != 0;
    anyOtherShown = false;
    for (UINT id : {IDC_ABOUT_ADDRESS, IDC_ABOUT_TELEPHONE, IDC_ABOUT_MAIL})
      anyOtherShown = anyOtherShown || dlg->GetDlgItem(id)->IsWindowVisible();
    CWnd* okButton = dlg->GetDlgItem(IDC_MESSAGE_OK);
    CWnd* closeButton = dlg->GetDlgItem(IDC_MESSAGE_CLOSE);
    ok = ChildRect(dlg, okButton);
    close = ChildRect(dlg, closeButton);
    okShown = okButton->IsWindowVisible();
    closeShown = closeButton->IsWindowVisible();
    // Comes last, as the windows read above are gone once the box has ended.
    Press(dlg, IDC_MESSAGE_OK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(window.Size(), CSize(430, 235)) << "the skin's size";
  EXPECT_TRUE(linkNotifies) << "the link takes clicks";
  EXPECT_FALSE(anyOtherShown) << "address, telephone and mail lines";
  EXPECT_TRUE(okShown && closeShown);
  // 340 to 420 by 200 to 227 is 80 by 27; the close button below is 19 by 15.
  EXPECT_EQ(ok, CRect(340, 200, 420, 227)) << "the OK bitmap's size";
  EXPECT_EQ(close, CRect(400, 6, 419, 21)) << "the close bitmap's size";
}

TEST_F(QuovantaAboutTest, EitherButtonClosesTheBoxAsOk) {
  struct Case {
    const char* what;
    UINT id;
    bool click;  // clicked as a user does, else its command as the button sends it
  } cases[] = {{"OK clicked", IDC_MESSAGE_OK, true},
               {"OK", IDC_MESSAGE_OK, false},
               {"close", IDC_MESSAGE_CLOSE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool openAfterOtherCommand = false;
    const INT_PTR result = Run([&](CWnd* dlg) {
      // The handle is kept because the box may be gone after the press, and a handle can still be
      // asked about then.
      const HWND hWnd = dlg->GetSafeHwnd();
      Press(dlg, IDC_ABOUT_TITLE);
      openAfterOtherCommand = ::IsWindow(hWnd) && dlg->IsWindowVisible();
      CWnd* button = dlg->GetDlgItem(c.id);
      if (c.click) {
        // For the OK button at (340, 200, 420, 227) this is (380, 213), in the dialog coordinates
        // the mouse helpers are given.
        const CPoint centre = ChildRect(dlg, button).CenterPoint();
        qvtest::MouseMove(dlg, centre.x, centre.y);
        qvtest::MouseClick(dlg, centre.x, centre.y);
      } else {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
      }
      // Reports the failure and then closes the box by OK, since otherwise DoModal would not
      // return and the test would hang.
      if (::IsWindow(hWnd) && ::IsWindowVisible(hWnd)) {
        ADD_FAILURE() << "still open";
        Press(dlg, IDC_MESSAGE_OK);
      }
    });
    EXPECT_TRUE(openAfterOtherCommand) << "another command leaves it open";
    // The close button also has to give IDOK, not a cancel.
    EXPECT_EQ(result, IDOK);
  }
}

TEST_F(QuovantaAboutTest, AClickOnTheSupportLinkOpensTheSupportPageAndTheMailLineOpensNothing) {
  // Made before the box opens, so that it records everything the two clicks ask the shell for.
  qvtest::ShellRecorder shell;
  Run([&](CWnd* dlg) {
    // The mail line is hidden; its command asks for a mail address, which the shell refuses.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ABOUT_MAIL, STN_CLICKED),
                     reinterpret_cast<LPARAM>(dlg->GetDlgItem(IDC_ABOUT_MAIL)->GetSafeHwnd()));
    CRect link = ChildRect(dlg, dlg->GetDlgItem(IDC_ABOUT_SUPPORT_LINK));
    // Five pixels into the label, (143, 165) in the dialog: the text is aligned left, so this end
    // is where it begins.
    qvtest::MouseMove(dlg, link.left + 5, link.top + 5);
    qvtest::MouseClick(dlg, link.left + 5, link.top + 5);
    qvtest::PumpUntil([&] { return !shell.Opened().empty(); });
    Press(dlg, IDC_MESSAGE_CLOSE);
  });
  // Compares the whole list, so an entry from the mail line or a second opening of the page would
  // fail as well.
  EXPECT_EQ(shell.Opened(), std::vector<std::string>{"https://www.quovantero.example/support/"});
}

TEST_F(QuovantaAboutTest, YearsRunFrom1996ToTheLocalYearOfTheTime) {
  struct Case {
    CTime time;
    const char* years;
  } cases[] = {
      {CTime(1996, 1, 1, 0, 0, 0), "1996-1996.  "},
      {CTime(2026, 12, 31, 23, 59, 59), "1996-2026.  "},
      {CTime(2100, 7, 1, 12, 0, 0), "1996-2100.  "},
      // A time with no local form gives year 0.
      {CTime(std::numeric_limits<time_t>::max()), "1996-0.  "},
  };
  // The first two times lie at the edges of a local year: taken as UTC, the end of 2026 would
  // become 2027 west of Greenwich, and the start of 1996 would become 1995 east of it.
  for (const Case& c : cases) EXPECT_EQ(CQuovantaAbout::FormatYears(c.time), c.years);
}

}  // namespace
