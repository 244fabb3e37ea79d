// Skin labels: link notifications, fonts, formats and transparent redrawing on a skinned dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "skin/SkinBitmap.h"
#include "skin/SkinLabel.h"
#include "skin/SkinTestSupport.h"
#include "skin/SkinableDialog.h"
#include "testing/ModalAnswers.h"
#include "testing/ShellSeam.h"
#include "ui/DataExchange.h"
#include "ui/Ui.h"

namespace {

using qvtest::DialogTemplate;
using qvtest::RegisteredBitmap;

// Drives CSkinLabel on live windows and checks what a user or parent would notice: events, shell
// requests, tool tips, font descriptions, draw formats and pixels. The fixture registers a
// one-colour skin, builds a dialog from an in-memory template, shows it and pumps messages before
// a test body starts. Clicks reach the host as commands and notifications, which it logs in one
// list before handing them to its base. Tests that need a control without the dialog create a
// plain static, detach its wrapper and subclass the same window with a label.
constexpr UINT IDB_LABEL_SKIN = 60301;
constexpr UINT IDC_LINK_LABEL = 1163;
constexpr UINT IDC_TEXT_LABEL = 1154;
constexpr COLORREF kSkin = RGB(24, 28, 36);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A label that shows its tool tip to the test.
class CTipLabel : public CSkinLabel {
 public:
  const CToolTipCtrl& Tip() const { return m_toolTip; }
};

// A skinned dialog with one link label and one text label, both subclassed by data exchange.
class CLabelHost : public CSkinableDialog {
 public:
  // The template is held by reference, so it must outlive the dialog; the fixture declares it
  // before the host for that reason.
  explicit CLabelHost(DialogTemplate& t) : CSkinableDialog(0, nullptr), m_template(t) {}
  BOOL Make() { return CreateIndirect(&m_template.tmpl, nullptr); }

  CTipLabel m_link;
  CSkinLabel m_text;
  // OnNotify and OnCommand both append here, so the list also shows in which order the two kinds
  // arrived.
  std::vector<std::string> events;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CSkinableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LINK_LABEL, m_link);
    DDX_Control(pDX, IDC_TEXT_LABEL, m_text);
  }
  BOOL OnInitDialog() override {
    CSkinableDialog::OnInitDialog();
    SetSkin(IDB_LABEL_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // STN_CLICKED is 0, a value other controls use for their own click code, so the id in the
    // logged text tells which control sent it.
    if (HIWORD(wParam) == STN_CLICKED) events.push_back("clicked " + std::to_string(LOWORD(wParam)));
    return CSkinableDialog::OnCommand(wParam, lParam);
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Code and sender are both checked, so a click notification from another label on the dialog
    // would not be logged.
    if (hdr->code == NM_SKINLABEL_CLICK && hdr->hwndFrom == m_link.GetSafeHwnd())
      events.push_back("notify " + std::to_string(hdr->idFrom));
    return CSkinableDialog::OnNotify(wParam, lParam, pResult);
  }

 private:
  DialogTemplate& m_template;
};

class SkinLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(host.Make());
    host.SetWindowPos(nullptr, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    host.ShowWindow(SW_SHOW);
    qvtest::Pump();
  }
  void TearDown() override { host.DestroyWindow(); }

  // Members are built in this order and destroyed in reverse, so the bitmap and the template are
  // there before the host and go after it.
  RegisteredBitmap skin{IDB_LABEL_SKIN, 300, 160, kSkin};
  DialogTemplate tmpl{200, 100,
                      {qvtest::StaticItem(IDC_LINK_LABEL, "https://example.invalid/upgrade", SS_LEFT, 10, 10, 120, 12),
                       qvtest::StaticItem(IDC_TEXT_LABEL, "", SS_LEFT, 10, 40, 120, 24)}};
  CLabelHost host{tmpl};
};

// In notify mode the parent hears WM_NOTIFY first and the click command second, and the event
// lists compare that order too. Without notify the command still comes, and the label's text goes
// to the shell.
TEST_F(SkinLabelTest, LinkClicksNotifyTheParentOrOpenTheText) {
  struct Case {
    const char* what;
    BOOL link, notify;
    std::vector<std::string> events;
    std::vector<std::string> opened;
  } cases[] = {
      {"notify mode: both notifications, nothing opened", TRUE, TRUE,
       {"notify 1163", "clicked 1163"}, {}},
      {"link without notify: the text opens", TRUE, FALSE, {"clicked 1163"}, {"https://example.invalid/upgrade"}},
      {"no link: the press falls through to the dialog", FALSE, FALSE, {}, {}},
  };
  CRect rc;
  host.m_link.GetWindowRect(&rc);
  host.ScreenToClient(&rc);
  // The label's screen rectangle was turned into dialog coordinates because the clicks are aimed
  // at the dialog. The loop adds 20 before each click, so the cases press 25, 45 and 65 pixels
  // from the label's left edge.
  CPoint inside = rc.TopLeft() + CSize(5, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case clicks elsewhere, so that no click is taken for a double click.
    inside.x += 20;
    // A new recorder per case keeps a link opened in one case out of the next one's list.
    qvtest::ShellRecorder shell;
    host.events.clear();
    host.m_link.SetLinkMode(c.link, c.notify);
    qvtest::MouseClick(&host, inside.x, inside.y);
    qvtest::Pump();
    EXPECT_EQ(host.events, c.events);
    EXPECT_EQ(shell.Opened(), c.opened);
  }
}

// Walks one label through three calls: a null text adds no tool, a text with FALSE leaves the tip
// inactive, and a second text replaces the first, so the count stays 1.
TEST_F(SkinLabelTest, ToolTipKeepsOneToolWithTheLatestText) {
  CString first("Open the download page"), second("Download");
  host.m_link.SetToolTipText(nullptr, TRUE);
  EXPECT_EQ(host.m_link.Tip().GetToolCount(), 0);
  host.m_link.SetToolTipText(&first, FALSE);
  EXPECT_FALSE(host.m_link.Tip().IsActive());
  host.m_link.SetToolTipText(&second, TRUE);
  EXPECT_EQ(host.m_link.Tip().GetToolCount(), 1);
  CString text;
  // The tool is looked up by the label's window and the id 1, so both are part of what the label
  // must register.
  host.m_link.Tip().GetText(text, &host.m_link, 1);
  EXPECT_EQ(text, "Download");
  EXPECT_TRUE(host.m_link.Tip().IsActive());
  // A maximum width also lets a tool tip break a long text into several lines.
  EXPECT_EQ(host.m_link.Tip().GetMaxTipWidth(), 400);
}

TEST_F(SkinLabelTest, FontsFollowTheirDescription) {
  struct Case {
    int points;
    // At 96 dots per inch the height is points * 96 / 72 with the fraction cut: 8 points give
    // 10.67 and so -10, where rounding would give -11. The minus sign asks for character height
    // instead of cell height.
    LONG height;
  } cases[] = {{9, -12}, {8, -10}, {7, -9}, {12, -16}};
  host.m_text.SetFaceName("Verdana", DEFAULT_CHARSET);
  for (const Case& c : cases) {
    host.m_text.SetPointSize(c.points);
    EXPECT_EQ(host.m_text.GetFontDescription().lfHeight, c.height) << c.points;
    // Checked after every size change, since setting the points must not lose the face set before
    // the loop.
    EXPECT_STREQ(host.m_text.GetFontDescription().lfFaceName, "Verdana");
  }
  // A face name is cut to the description's 31 characters.
  host.m_text.SetFaceName("A face name much longer than thirty-one characters", DEFAULT_CHARSET);
  // The field has 32 characters, and the last one is kept for the terminating null.
  EXPECT_EQ(std::strlen(host.m_text.GetFontDescription().lfFaceName), 31u);

  // A label whose control has no font takes the system font's description.
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "plain", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
  CStatic bare;
  ASSERT_TRUE(bare.Create("bare", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &plain, 7));
  // Detaches the CStatic object but leaves the window alive, so that the label can take over the
  // same handle.
  HWND h = bare.UnsubclassWindow();
  CSkinLabel label;
  ASSERT_TRUE(label.SubclassWindow(h));
  LOGFONT system{};
  ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof(system), &system);
  EXPECT_EQ(label.GetFontDescription().lfHeight, system.lfHeight);
  EXPECT_STREQ(label.GetFontDescription().lfFaceName, system.lfFaceName);
  label.DestroyWindow();
  plain.DestroyWindow();
}

// DT_LEFT is 0, so the plain left style shows no alignment flag. SS_CENTERIMAGE gives vertical
// centring only for a text without a line break, because DT_VCENTER works only together with
// DT_SINGLELINE.
TEST_F(SkinLabelTest, FormatsFollowTheStaticStyle) {
  struct Case {
    DWORD style;
    const char* text;
    UINT format;
  } cases[] = {
      {SS_LEFT, "one", DT_WORDBREAK | DT_END_ELLIPSIS},
      {SS_CENTER, "one", DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS},
      {SS_RIGHT, "one", DT_RIGHT | DT_WORDBREAK | DT_END_ELLIPSIS},
      {SS_LEFTNOWORDWRAP, "one", DT_LEFT | DT_END_ELLIPSIS},
      {SS_CENTERIMAGE, "one line", DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS},
      {SS_CENTERIMAGE, "two\r\nlines", DT_CENTER | DT_END_ELLIPSIS},
  };
  for (const Case& c : cases) {
    // SS_CENTERIMAGE lies outside SS_TYPEMASK, so both are removed; otherwise the bit would stay
    // set for the rows after it.
    host.m_text.ModifyStyle(SS_TYPEMASK | SS_CENTERIMAGE, c.style);
    EXPECT_EQ(host.m_text.GetTextFormat(c.text), c.format) << c.style << " " << c.text;
  }
}

TEST_F(SkinLabelTest, TransparentLabelLeavesNoTraceOfItsOldText) {
  host.m_text.SetTransparentBackground(TRUE)
      .SetFaceName("Verdana", DEFAULT_CHARSET)
      .SetPointSize(12)
      .SetTextColor(kWhite)
      .SetLabelText("WWWWWWWW");
  qvtest::Pump();
  CRect rc;
  host.m_text.GetWindowRect(&rc);
  host.ScreenToClient(&rc);
  // Grabs the dialog, not the label, so the count covers what lies under the text as well. Only
  // pure white counts; smoothed letter edges are blends and drop out, which is why the lower bound
  // of 20 is modest.
  auto whitePixels = [&] {
    qvtest::GrabbedWindow shot(&host);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        if (shot.At(x, y) == kWhite) ++n;
    return n;
  };
  EXPECT_GT(whitePixels(), 20);
  // The skin shows through around the letters.
  EXPECT_EQ(qvtest::GrabPixel(&host, rc.right - 2, rc.bottom - 2), kSkin);
  // An empty text draws nothing itself, so the count falls to 0 only if the area beneath is
  // painted again.
  host.m_text.SetLabelText("");
  qvtest::Pump();
  EXPECT_EQ(whitePixels(), 0);
}

}  // namespace

namespace {

// Counts the paints it gets.
class CCountingLabel : public CSkinLabel {
 public:
  int paints = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Counted before the base handles the message, so a paint counts whatever the label then
    // draws.
    if (message == WM_PAINT) ++paints;
    return CSkinLabel::WindowProc(message, wParam, lParam);
  }
};

TEST(SkinLabelText, SameTextTwiceRedrawsOnceAndATextBeforeTheWindowIsNotKept) {
  qvtest::ResetUiState();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "labels", WS_POPUP | WS_VISIBLE, 20, 20, 200, 60, nullptr, nullptr));
  CCountingLabel label;
  // Before the window exists the text is not kept, but the label now draws its own (empty) text.
  label.SetLabelText("too early");
  CStatic bare;
  ASSERT_TRUE(bare.Create("window text", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 20), &parent, 9));
  ASSERT_TRUE(label.SubclassWindow(bare.UnsubclassWindow()));
  // The label reports the text of the window it took over, not the one set before it had a window.
  EXPECT_EQ(label.GetLabelText(), "window text");
  // Lets the first paints of the new window finish, so that a paint seen in the first step comes
  // from its text change.
  qvtest::Pump();

  // A redraw paints the label at once and again with the parent's area under it.
  struct Step {
    const char* text;
    bool redrawn;
  } steps[] = {{"Live", true}, {"Live", false}, {"live", true}, {"Live", true}};
  // The steps build on each other, as each text is compared with the one left before it. "Live"
  // after "Live" paints nothing, while "live" differs in case alone and still redraws.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    label.paints = 0;
    label.SetLabelText(s.text);
    qvtest::Pump();
    EXPECT_EQ(label.paints > 0, s.redrawn);
    EXPECT_EQ(label.GetLabelText(), s.text);
  }
  label.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
