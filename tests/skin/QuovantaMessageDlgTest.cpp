// The program message box run modally from a test: styles, positions, results and dragging.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resource.h"
#include "shell/MainDialog.h"
#include "skin/QuovantaMessageDlg.h"
#include "skin/ShownText.h"
#include "skin/SkinTestSupport.h"
#include "testing/GdiTextWatch.h"
#include "testing/ModalAnswers.h"
#include "testing/ShellSeam.h"
#include "ui/Ui.h"

namespace {

using qvtest::ChildRect;
using qvtest::DialogTemplate;

// These addresses are compared as whole strings with what the shell recorder saw. Styles 1 and 4
// expect kMediaNoXp, styles 2 and 5 expect kMedia, and styles 3, 4 and 5 expect kRealPage.
const std::string kRealPage = "https://download.quovantero.example/standalone/media/RealPlayer10-5GOLD.exe";
const std::string kMediaNoXp = "https://download.quovantero.example/standalone/media/mplayer9noxp.exe";
const std::string kMedia = "https://download.quovantero.example/standalone/media/mplayer9.exe";
// Styles 1 to 5 show one of these texts in place of the one the caller passed.
const char* kUpgradeMedia = "To enjoy the best media experience, you need to upgrade your Windows Media Player.";
const char* kUpgradeReal = "To enjoy the best media experience, you need to upgrade your Real Media Player.";
const char* kUpgradeBoth = "To enjoy the best media experience, you need to upgrade your media players.";

// What the box showed while it was open.
struct Seen {
  // In screen coordinates, unlike the rectangles of the controls, which are relative to the
  // dialog.
  CRect window;
  CRect text;
  CString textShown;
  bool mediaLink = false, realLink = false, close = false;
  // closeButton is the button beside OK and titleClose the small one in the title; both carry the
  // ID IDC_MESSAGE_CLOSE.
  CRect media, real, ok, closeButton, titleClose;
};

// Copies what the tests need out of the live window, so it has to be called from the action inside
// the modal loop. The results can still be read after the box is gone.
Seen Look(CWnd* dlg) {
  Seen s;
  dlg->GetWindowRect(&s.window);
  CWnd* text = dlg->GetDlgItem(IDC_MESSAGE_TEXT);
  s.text = ChildRect(dlg, text);
  // The cast is unchecked and relies on the dialog having a CSkinLabel object behind this ID.
  s.textShown = static_cast<CSkinLabel*>(text)->GetLabelText();
  CWnd* media = dlg->GetDlgItem(IDC_MEDIA_PLAYER_LINK);
  CWnd* real = dlg->GetDlgItem(IDC_REAL_PLAYER_LINK);
  s.mediaLink = media->IsWindowVisible();
  s.realLink = real->IsWindowVisible();
  s.media = ChildRect(dlg, media);
  s.real = ChildRect(dlg, real);
  s.ok = ChildRect(dlg, dlg->GetDlgItem(IDC_MESSAGE_OK));
  // GetDlgItem would give only one of the two controls with the ID IDC_MESSAGE_CLOSE, so all
  // children are walked and the pair is told apart by width: 19 pixels is the title button, from
  // 323 to 342.
  for (CWnd* c = dlg->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
    if (c->GetDlgCtrlID() != (int)IDC_MESSAGE_CLOSE) continue;
    CRect rc = ChildRect(dlg, c);
    if (rc.Width() == 19) {
      s.titleClose = rc;
    } else {
      s.closeButton = rc;
      // Visibility is noted for the button beside OK only; style 10 is the case that hides it.
      s.close = c->IsWindowVisible();
    }
  }
  return s;
}

// Clicks a point of the dialog as a user would: the mouse comes, presses and lets go.
void UserClick(CWnd* dlg, CPoint p) {
  qvtest::MouseMove(dlg, p.x, p.y);
  qvtest::MouseClick(dlg, p.x, p.y);
}

class QuovantaMessageDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    // Drops answers and records left by an earlier test, which would otherwise be used for this
    // test's box.
    qvtest::ModalAnswers::Reset();
  }
  // Runs a box; inside its loop the action sees it and must end it.
  INT_PTR Run(CQuovantaMessageDlg& box, const std::function<void(CWnd*)>& action) {
    // The action is handed over before DoModal(), which does not return until the box has ended.
    // It is captured by value, so the stored callback keeps its own copy.
    qvtest::ModalAnswers::RunWith([action](CWnd* dlg) {
      // Lets the messages from opening the box run first, so the action sees it laid out and
      // shown.
      qvtest::Pump();
      action(dlg);
    });
    return box.DoModal();
  }
};

// Styles 1 to 5 have the large skin, a fixed text and one or two links. Style 10 hides the close
// button and moves OK from x 87 to 141. Style 42 gives the same box as style 0, so an unknown
// number falls back to the plain layout.
TEST_F(QuovantaMessageDlgTest, StylesChooseSkinTextLinksAndButtons) {
  const CString shortText("Program is not playing any medias now.");
  struct Case {
    int style;
    CSize size;
    const char* text;  // nullptr: the caller's text
    bool media, real, close;
    CRect textRect, mediaRect, realRect;
    // Only the top left corner, since OK measures 80 by 27 in each style.
    CPoint ok;
  } cases[] = {
      {0, CSize(350, 180), nullptr, false, false, true, CRect(59, 61, 309, 121), {}, {}, CPoint(87, 146)},
      {1, CSize(430, 235), kUpgradeMedia, true, false, true, CRect(50, 45, 370, 87), CRect(75, 118, 395, 141), {},
       CPoint(87, 190)},
      {2, CSize(430, 235), kUpgradeMedia, true, false, true, CRect(50, 45, 370, 87), CRect(75, 118, 395, 141), {},
       CPoint(87, 190)},
      {3, CSize(430, 235), kUpgradeReal, false, true, true, CRect(50, 45, 370, 87), {}, CRect(75, 118, 395, 141),
       CPoint(87, 190)},
      {4, CSize(430, 235), kUpgradeBoth, true, true, true, CRect(50, 45, 370, 87), CRect(90, 96, 410, 119),
       CRect(90, 139, 410, 162), CPoint(87, 190)},
      {5, CSize(430, 235), kUpgradeBoth, true, true, true, CRect(50, 45, 370, 87), CRect(90, 96, 410, 119),
       CRect(90, 139, 410, 162), CPoint(87, 190)},
      // The large skin with the plain layout.
      {7, CSize(430, 235), nullptr, false, false, true, CRect(59, 61, 309, 121), {}, {}, CPoint(87, 146)},
      {10, CSize(350, 180), nullptr, false, false, false, CRect(59, 61, 309, 121), {}, {}, CPoint(141, 146)},
      {42, CSize(350, 180), nullptr, false, false, true, CRect(59, 61, 309, 121), {}, {}, CPoint(87, 146)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    CQuovantaMessageDlg box(nullptr, shortText, 0, 0, c.style);
    Seen seen;
    INT_PTR result = Run(box, [&](CWnd* dlg) {
      seen = Look(dlg);
      // Sent as a command and not as a click, so it also ends style 10, where the button is hidden
      // and a mouse could not reach it.
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_CLOSE, BN_CLICKED));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(seen.window.Size(), c.size);
    EXPECT_EQ(seen.textShown, c.text ? CString(c.text) : shortText);
    EXPECT_EQ(seen.text, c.textRect);
    EXPECT_EQ(seen.mediaLink, c.media);
    EXPECT_EQ(seen.realLink, c.real);
    // The empty rectangles in the table expect nothing; a link's place is compared only where the
    // link is shown.
    if (c.media) { EXPECT_EQ(seen.media, c.mediaRect); }
    if (c.real) { EXPECT_EQ(seen.real, c.realRect); }
    EXPECT_EQ(seen.ok, CRect(c.ok, CSize(80, 27)));
    EXPECT_EQ(seen.close, c.close);
    // The close button stands at x 205 and shares its height with OK, so only y changes with the
    // style.
    if (c.close) { EXPECT_EQ(seen.closeButton.TopLeft(), CPoint(205, c.ok.y)); }
    // The same place in both skins: it does not move to the right in the box that is 430 wide.
    EXPECT_EQ(seen.titleClose, CRect(323, 5, 342, 20));
  }
}

TEST_F(QuovantaMessageDlgTest, LongTextsGetTheLargerTextBoxAndThePositionNeedsBothCoordinates) {
  struct Case {
    // The limit lies between 120 and 121 characters: up to 120 the text box is 250 by 60, from 121
    // on it is 280 by 100.
    int length;
    int y, x;
    CRect text;
    CPoint topLeft;  // (-1, -1): where the template puts it
  } cases[] = {
      {120, 200, 300, CRect(59, 61, 309, 121), CPoint(300, 200)},
      {121, 200, 300, CRect(45, 48, 325, 148), CPoint(300, 200)},
      {20, 0, 300, CRect(59, 61, 309, 121), CPoint(-1, -1)},
      {20, 200, 0, CRect(59, 61, 309, 121), CPoint(-1, -1)},
      {20, -5, 300, CRect(59, 61, 309, 121), CPoint(-1, -1)},
  };
  // Found by opening a box with both coordinates 0, so the test does not depend on where the
  // template puts it on a given screen.
  CPoint templatePlace;
  {
    CQuovantaMessageDlg box(nullptr, "x", 0, 0, 0);
    Run(box, [&](CWnd* dlg) {
      CRect rc;
      dlg->GetWindowRect(&rc);
      templatePlace = rc.TopLeft();
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_CLOSE, BN_CLICKED));
    });
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " characters at " + std::to_string(c.x) + "," + std::to_string(c.y));
    // The constructor takes y before x. Swapping them would still compile, and (200, 300) would
    // become a different place.
    CQuovantaMessageDlg box(nullptr, CString(std::string((size_t)c.length, 'a')), c.y, c.x, 0);
    Seen seen;
    Run(box, [&](CWnd* dlg) {
      seen = Look(dlg);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_CLOSE, BN_CLICKED));
    });
    EXPECT_EQ(seen.text, c.text);
    // If either coordinate is zero or negative, both are ignored: y 200 with x 0 leaves the box
    // where the template puts it.
    EXPECT_EQ(seen.window.TopLeft(), c.topLeft.x < 0 ? templatePlace : c.topLeft);
    // A longer text enlarges only the text box, never the dialog of style 0.
    EXPECT_EQ(seen.window.Size(), CSize(350, 180));
  }
}

// A path too long for one line of the text box is shown whole, broken over lines that fit, with
// nothing cut away and nothing added but the line breaks.
TEST_F(QuovantaMessageDlgTest, ALongPathIsShownWholeOverLinesThatFit) {
  const char* paths[] = {
      "/home/someone/Videos/recordings/a-folder-with-a-long-name/another-long-folder/the-clip.wmv",
      "C:\\Documents and Settings\\someone\\My Documents\\My Videos\\Holiday\\clip.wmv",
      "/media/x/" "\xc3\x9c" "berlange-Ordnernamen-mit-Umlauten-" "\xc3\xa4\xc3\xb6\xc3\xbc" "/und-noch-einer/f.asf",
      "/m/aVeryLongFileNameWithoutAnySeparatorThatIsWiderThanTheWholeTextBoxOfTheMessage.wmv",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    const CString message = CString("Program cannot find the local file: ") + path + "!";
    CQuovantaMessageDlg box(nullptr, message, 0, 0, 0);
    CString shown;
    CRect label, needed;
    Run(box, [&](CWnd* dlg) {
      auto* text = static_cast<CSkinLabel*>(dlg->GetDlgItem(IDC_MESSAGE_TEXT));
      shown = text->GetLabelText();
      text->GetClientRect(&label);
      // Measured in the label's own device context and with its own font, so the lines come out as
      // wide as those the label paints.
      CClientDC dc(text);
      CFont font;
      LOGFONT lf = text->GetFontDescription();
      font.CreateFontIndirect(&lf);
      CFont* old = dc.SelectObject(&font);
      // DrawText with DT_CALCRECT and DT_WORDBREAK keeps this width and grows the height. It
      // widens the rectangle only when a single word does not fit, which is what the width check
      // below detects.
      needed = CRect(0, 0, label.Width(), 0);
      dc.DrawText(shown, &needed, DT_CALCRECT | DT_WORDBREAK);
      // The old font goes back before font is destroyed at the end of the action, as a font must
      // not be deleted while it is selected.
      dc.SelectObject(old);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_CLOSE, BN_CLICKED));
    });
    CString joined = shown;
    // The message has no line breaks of its own, so taking out the inserted ones must give it back
    // exactly, spaces included.
    joined.Replace("\r\n", "");
    EXPECT_EQ(joined, message);
    EXPECT_LE(needed.Width(), label.Width()) << "no line is wider than the box, so none ends in an ellipsis";
    EXPECT_LE(needed.Height(), label.Height()) << "every line is in the box";
  }
}

// A text of any length comes up at once: the box breaks and lays out only as much of it as it
// shows, and shows its start.
TEST_F(QuovantaMessageDlgTest, ATextOfAnyLengthIsLaidOutOnlyAsFarAsTheBoxShowsIt) {
  std::string zeroWidth;
  // Each of these characters takes three bytes and no width, so a limit that looks only at the
  // width of a line would never stop; the 24,000 bytes have to be cut by length.
  for (int i = 0; i < 8000; ++i) zeroWidth += "\xE2\x80\x8B";
  std::string words;
  while (words.size() < 300000) words += "ab ";
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"128,000 letters", std::string(128000, 'W')},
      {"8,000 zero-width spaces", zeroWidth},
      {"100,000 short words", words},
  };
  const CString start = "Program cannot find the local file: ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CQuovantaMessageDlg box(nullptr, start + c.text.c_str() + "!", 0, 0, 0);
    // Created before the box runs, so it sees the texts measured during the opening as well as
    // those drawn later.
    qvtest::GdiTextWatch watch;
    CString shown;
    Run(box, [&](CWnd* dlg) {
      shown = static_cast<CSkinLabel*>(dlg->GetDlgItem(IDC_MESSAGE_TEXT))->GetLabelText();
      // Grabbing the window makes it paint, which brings the drawing under the watch too.
      qvtest::GrabbedWindow painted(dlg);
      EXPECT_FALSE(painted.IsNull());
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_CLOSE, BN_CLICKED));
    });
    // Shows that the watch saw some text at all; the upper limit below would also hold if it had
    // seen none.
    EXPECT_GT(watch.Longest(), 0u);
    EXPECT_LE(watch.Longest(), (size_t)SHOWN_TEXT_MAX_BYTES + 3) << "no more than a label shows is measured";
    EXPECT_LE(shown.GetLength(), SHOWN_TEXT_MAX_BYTES + 3);
    // Three bytes of the long text are compared because that is exactly one zero-width space, so
    // no character is split.
    EXPECT_EQ(shown.Left(start.GetLength() + 3), start + c.text.substr(0, 3).c_str());
  }
}

// The real main dialog as the box's owner, without its start-up.
class CIdleMainDialog : public CMainDialog {
 public:
  CIdleMainDialog() : CMainDialog(nullptr, 0, 1) {}
  // Calls CDialog directly and so leaves out the main dialog's own start-up, while the window
  // itself is still made.
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
  // This one lives on the stack.
  void PostNcDestroy() override {}
};

TEST_F(QuovantaMessageDlgTest, OnlyTheOkButtonOrALinkConfirms) {
  CWinApp app("Quovantero");
  DialogTemplate mainTemplate(20, 20);
  CIdleMainDialog mainDialog;
  ASSERT_TRUE(mainDialog.CreateIndirect(&mainTemplate.tmpl, nullptr));
  // The box is built without a parent, so the application's main window is the link to mainDialog,
  // whose visibility is checked after each case.
  app.m_pMainWnd = &mainDialog;

  enum Act { OkButton, Enter, Escape, CloseButton, TitleClose, MediaLink, RealLink };
  struct Case {
    const char* what;
    int style;
    Act act;
    INT_PTR result;
    // The order counts: styles 4 and 5 open the media player page first and the real player page
    // second.
    std::vector<std::string> opened;
  } cases[] = {
      {"OK", 0, OkButton, IDOK, {}},
      {"Enter alone cancels", 0, Enter, IDCANCEL, {}},
      {"Escape", 0, Escape, IDCANCEL, {}},
      {"close", 0, CloseButton, IDCANCEL, {}},
      {"title close", 0, TitleClose, IDCANCEL, {}},
      {"title close of style 10", 10, TitleClose, IDCANCEL, {}},
      {"OK of style 1 opens its page", 1, OkButton, IDOK, {kMediaNoXp}},
      {"OK of style 2", 2, OkButton, IDOK, {kMedia}},
      {"OK of style 3", 3, OkButton, IDOK, {kRealPage}},
      {"OK of style 4 opens both pages", 4, OkButton, IDOK, {kMediaNoXp, kRealPage}},
      {"OK of style 5", 5, OkButton, IDOK, {kMedia, kRealPage}},
      {"link of style 1 closes the box", 1, MediaLink, IDOK, {kMediaNoXp}},
      {"link of style 2", 2, MediaLink, IDOK, {kMedia}},
      {"link of style 3", 3, RealLink, IDOK, {kRealPage}},
      {"links of style 4 keep the box open", 4, RealLink, IDCANCEL, {kRealPage}},
      {"Enter in style 1 cancels", 1, Enter, IDCANCEL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case, so Opened() holds only the pages of this one.
    qvtest::ShellRecorder shell;
    // An earlier case that opened a page has left the program hidden; without this the check after
    // the next case would start from the wrong state.
    mainDialog.ShowWindow(SW_SHOW);
    CQuovantaMessageDlg box(nullptr, "Recording is complete!", 0, 0, c.style);
    bool stillOpenAfterLink = false;
    INT_PTR result = Run(box, [&](CWnd* dlg) {
      // The places are read before acting, because the box may be gone afterwards.
      Seen s = Look(dlg);
      switch (c.act) {
        case OkButton: UserClick(dlg, s.ok.CenterPoint()); break;
        case Enter: qvtest::KeyPress(dlg, VK_RETURN); break;
        case Escape: qvtest::KeyPress(dlg, VK_ESCAPE); break;
        case CloseButton: UserClick(dlg, s.closeButton.CenterPoint()); break;
        case TitleClose: UserClick(dlg, s.titleClose.CenterPoint()); break;
        case MediaLink:
        case RealLink: {
          CRect link = c.act == MediaLink ? s.media : s.real;
          // Lands well inside the link, which is 320 by 23: in style 1 it starts at (75, 118), so
          // the click goes to (85, 126).
          UserClick(dlg, link.TopLeft() + CSize(10, 8));
          // A link that confirms may leave the window destroyed or only hidden at this point, so
          // both are tested. A box still showing, as in style 4, needs another click or DoModal()
          // would not return; that click makes the result IDCANCEL although a page was opened.
          if (::IsWindow(dlg->GetSafeHwnd()) && dlg->IsWindowVisible()) {
            stillOpenAfterLink = true;
            UserClick(dlg, s.closeButton.CenterPoint());
          }
          break;
        }
      }
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shell.Opened(), c.opened);
    // Every opened page hides the program.
    EXPECT_EQ(!mainDialog.IsWindowVisible(), !c.opened.empty());
    if (c.style == 4 && c.act == RealLink) { EXPECT_TRUE(stillOpenAfterLink); }
  }
  // No case may have brought up a further modal box that had no answer waiting.
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
  // Taken back before the window is destroyed, so the application never points to a dead window.
  app.m_pMainWnd = nullptr;
  mainDialog.DestroyWindow();
}

TEST_F(QuovantaMessageDlgTest, DraggedByItsSurfaceButNotByItsButtonsOrText) {
  struct Case {
    const char* what;
    // Works out the point to press from the live layout, in the dialog's coordinates. The two
    // points beside and inside the label's left edge lie 4 pixels to either side, so they show
    // that dragging stops exactly at the label.
    std::function<CPoint(const Seen&)> press;
    bool drags;
  } cases[] = {
      {"surface", [](const Seen&) { return CPoint(20, 150); }, true},
      {"text label", [](const Seen& s) { return s.text.TopLeft() + CSize(4, 4); }, false},
      {"beside the text label", [](const Seen& s) { return s.text.TopLeft() + CSize(-4, 4); }, true},
      {"OK button", [](const Seen& s) { return s.ok.CenterPoint(); }, false},
      {"title close", [](const Seen& s) { return s.titleClose.CenterPoint(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // y comes first here as well, so the box opens with its corner at (300, 200).
    CQuovantaMessageDlg box(nullptr, "Please wait while the recording is being stopped!", 200, 300, 0);
    CPoint before, after;
    Run(box, [&](CWnd* dlg) {
      Seen s = Look(dlg);
      before = s.window.TopLeft();
      CPoint p = c.press(s);
      qvtest::MousePress(dlg, p.x, p.y);
      // Far outside the box: only the capture brings the move to it.
      qvtest::MouseMove(dlg, p.x - 250, p.y + 300, true);
      // Read again after the move, because the release below depends on where the box now stands.
      CRect now;
      dlg->GetWindowRect(&now);
      after = now.TopLeft();
      // Mouse positions are relative to the box, which may have moved, so the shift is added to
      // let go at the same spot on the screen. For the surface case the move goes to (-230, 450)
      // and the box from (300, 200) to (50, 500), which makes the release (20, 150). Without a
      // drag the shift is zero.
      qvtest::MouseRelease(dlg, p.x - 250 + before.x - now.left, p.y + 300 + before.y - now.top);
      qvtest::Pump();
      // The release may itself have ended the box. If it did not, the box is closed here, or
      // DoModal() would never return.
      if (::IsWindow(dlg->GetSafeHwnd())) dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_CLOSE, BN_CLICKED));
    });
    // A drag moves the box by the full distance of the mouse, from (300, 200) to (50, 500), even
    // though that is far from where it began.
    EXPECT_EQ(after, c.drags ? before + CSize(-250, 300) : before);
  }
}

}  // namespace
