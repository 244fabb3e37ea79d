// The web page pop-ups and the banner viewer with the real web engine: their geometry, the
// slide, Escape and the close button, and pages opened only through the filter.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "resource.h"
#include "shell/ADBannerViewer.h"
#include "skin/MessageDlg.h"
#include "skin/PopupDlg.h"
#include "testing/ModalAnswers.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ScreenTesting.h"
#include "testing/TestSupport.h"
#include "ui/Ui.h"

namespace {

// Drives the pop-up dialog, the banner viewer and the sliding message page on a real screen, and
// judges them by window rectangles, by the address the browser control reports and by pixels
// grabbed from the screen. The fixture builds a program folder with a HelpFiles page under the
// test's data root and makes it the program path, so a local page stands in for web content.
// Loading and sliding advance only while messages are pumped, so those checks wait on a condition
// with a time limit. The tests destroy their windows themselves, children before their host.
constexpr int kLoadMs = 20000;
constexpr COLORREF kGreen = RGB(0, 255, 0);
const std::string kShots = QV_BINARY_DIR "/screenshots/";

class WebPopupScreenTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // A fatal failure here makes googletest skip the test body but still run TearDown, where
    // resetting the still empty m_path does nothing.
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    m_program = Root() + "/prog";
    std::filesystem::create_directories(m_program + "/HelpFiles");
    std::filesystem::create_directories(kShots);
    // Set before any page is opened, because the HelpFiles addresses the tests expect to be
    // accepted lie under this path. Only the path is given; no quovantero file is written.
    m_path = std::make_unique<qvtest::ScopedProgramPath>(m_program + "/quovantero");
    m_green = HelpPage("green.html", "<html><body style='margin:0;background:#00ff00'></body></html>");
  }
  void TearDown() override {
    // Pending messages run while the program path is still overridden; the override then ends
    // before the base class tears down the data root it points into.
    qvtest::Pump(50);
    qvtest::ResetUiState();
    m_path.reset();
    DataRootTest::TearDown();
  }
  // Writes the page and returns its file address. The name goes into the address unescaped, so it
  // must need no URL encoding.
  std::string HelpPage(const std::string& name, const std::string& html) {
    qvtest::WriteFile(m_program + "/HelpFiles/" + name, html);
    return "file://" + m_program + "/HelpFiles/" + name;
  }
  static CRect ScreenRect(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc;
  }
  // Gives the child's outer rectangle in the parent's client coordinates, so expected values do
  // not depend on where the host stands on the screen.
  static CRect RectIn(CWnd& child, CWnd& parent) {
    CRect rc = ScreenRect(child);
    parent.ScreenToClient(&rc);
    return rc;
  }
  // Whether the screen shows the green page at the centre of the window.
  static bool ShowsGreen(CWnd& wnd) {
    // Each try reads the rectangle and grabs the screen afresh. One centre pixel must match
    // exactly, so a window lying over that point makes the wait run out.
    return qvtest::PumpUntil(
        [&] {
          CRect rc = ScreenRect(wnd);
          return qvtest::GrabScreen().At(rc.CenterPoint().x, rc.CenterPoint().y) == kGreen;
        },
        kLoadMs);
  }
  static void Shoot(CWnd& wnd, const std::string& name) {
    CRect rc = ScreenRect(wnd);
    EXPECT_TRUE(qvtest::GrabScreen().Copy(rc.left, rc.top, rc.Width(), rc.Height()).Save(kShots + name));
  }

  std::string m_program;
  std::string m_green;
  std::unique_ptr<qvtest::ScopedProgramPath> m_path;
};

TEST_F(WebPopupScreenTest, PopupLaysOutItsPageKeepsItsSizeWhenShownAndHidesOnEscape) {
  CPopupDlg popup;
  ASSERT_TRUE(popup.Create(IDD_POPUP, nullptr));
  EXPECT_FALSE(popup.IsWindowVisible());
  EXPECT_EQ(popup.m_sizeOuter, CSize(344, 307));
  ASSERT_TRUE(popup.m_htmlCtrl.GetSafeHwnd());
  EXPECT_EQ(popup.m_htmlCtrl.GetDlgCtrlID(), IDC_POPUP_PAGE);

  popup.Layout(30, 40, 300, 200);
  // The outer size exceeds the requested 300 x 200 by 8 and 27. The page window takes 2 of each,
  // giving 302 x 202, and the frame around it the other 6 and 25.
  EXPECT_EQ(ScreenRect(popup), CRect(30, 40, 30 + 308, 40 + 227));
  CRect page;
  popup.m_htmlCtrl.GetWindowRect(&page);
  EXPECT_EQ(page.Size(), CSize(302, 202));
  EXPECT_EQ(popup.m_sizeOuter, CSize(308, 227));

  popup.ShowAt(100, 120, TRUE);
  EXPECT_TRUE(popup.IsWindowVisible());
  // ShowAt changes only the position: the 308 x 227 from Layout must survive.
  EXPECT_EQ(ScreenRect(popup), CRect(100, 120, 100 + 308, 120 + 227));
  popup.Navigate(m_green.c_str());
  EXPECT_EQ(popup.m_strURL, m_green.c_str());
  EXPECT_TRUE(ShowsGreen(popup.m_htmlCtrl));
  Shoot(popup, "web-popup-dialog.png");

  // IDCANCEL is the command a dialog gets for Escape. It must hide the window yet keep its handle,
  // and the IDOK sent next must not destroy it either.
  popup.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(popup.IsWindowVisible());
  EXPECT_TRUE(popup.GetSafeHwnd());
  popup.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(popup.GetSafeHwnd());
  popup.ShowAt(0, 0, FALSE);
  EXPECT_FALSE(popup.IsWindowVisible());
  popup.DestroyWindow();
}

TEST_F(WebPopupScreenTest, PopupAndBannerOpenOnlyWhatTheFilterAccepts) {
  const std::string blue = HelpPage("blue.html", "<html><body style='background:#0000ff'></body></html>");
  // The accepted address must stay last: refused cases expect the green page to be still there,
  // which no longer holds once the blue one has loaded.
  struct Case {
    const char* name;
    std::string address;
    bool opened;
  } cases[] = {
      {"a script address", "javascript:document.body.style.background='red'", false},
      {"a file outside HelpFiles", "file://" + m_program + "/elsewhere.html", false},
      {"a look-alike host", "http://quovantero.tv.example.org/", false},
      {"a data address", "data:text/html,<p>x</p>", false},
      {"another HelpFiles page", blue, true},
  };
  CPopupDlg popup;
  ASSERT_TRUE(popup.Create(IDD_POPUP, nullptr));
  CWnd host;
  ASSERT_TRUE(host.CreateEx(WS_EX_TOOLWINDOW, nullptr, "banner", WS_POPUP, 420, 40, 340, 240, nullptr, nullptr));
  CADBannerViewer banner;
  ASSERT_TRUE(banner.Create(IDD_AD_BANNER, &host));
  auto shows = [](CHtmlCtrl& ctrl, const std::string& address) {
    return std::string((LPCSTR)ctrl.GetLocationURL()) == address;
  };
  popup.Navigate(m_green.c_str());
  banner.m_strBannerURL = m_green.c_str();
  banner.ShowBanner();
  // Both controls must hold the green page first, or a refused address could not be told from a
  // page that had not loaded yet.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return shows(popup.m_htmlCtrl, m_green) && shows(banner.m_browser, m_green); },
                                kLoadMs));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    popup.Navigate(c.address.c_str());
    // The address is recorded even when refused, so the Reload that follows runs with a refused
    // address in m_strURL and must not open it.
    EXPECT_EQ(popup.m_strURL, c.address.c_str());
    popup.Reload();
    banner.m_strBannerURL = c.address.c_str();
    // TRUE comes back for refused addresses too, so the result does not tell whether the page
    // opened; the location checks below do.
    EXPECT_TRUE(banner.ShowBanner());
    const std::string expected = c.opened ? c.address : m_green;
    if (c.opened) {
      EXPECT_TRUE(qvtest::PumpUntil(
          [&] { return shows(popup.m_htmlCtrl, expected) && shows(banner.m_browser, expected); }, kLoadMs));
    } else {
      qvtest::Pump(300);  // a refused address is never asked for, so nothing arrives meanwhile
      EXPECT_EQ((LPCSTR)popup.m_htmlCtrl.GetLocationURL(), expected);
      EXPECT_EQ((LPCSTR)banner.m_browser.GetLocationURL(), expected);
    }
  }
  banner.DestroyWindow();
  host.DestroyWindow();
  popup.DestroyWindow();
}

TEST_F(WebPopupScreenTest, BannerSitsInAOnePixelBorderAndShowsItsPage) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(WS_EX_TOOLWINDOW, nullptr, "banner", WS_POPUP, 40, 40, 400, 300, nullptr, nullptr));
  // The host has to be visible for the banner inside it to reach the screen, where its pixels are
  // read later.
  host.ShowWindow(SW_SHOWNA);
  CADBannerViewer banner(&host);
  ASSERT_TRUE(banner.Create(IDD_AD_BANNER, &host));
  ASSERT_TRUE(banner.m_browser.GetSafeHwnd());
  EXPECT_EQ(banner.m_browser.GetDlgCtrlID(), IDC_AD_BANNER_PAGE);
  banner.ShowWindow(SW_SHOW);
  EXPECT_TRUE(banner.MoveBanner(10, 20, 300, 200));
  EXPECT_EQ(RectIn(banner, host), CRect(10, 20, 310, 220));
  // One pixel is left on each side: a 300 x 200 banner holds a browser from 1,1 to 299,199, that
  // is 298 x 198.
  EXPECT_EQ(RectIn(banner.m_browser, banner), CRect(1, 1, 299, 199));
  // The second way of moving must lay the browser out again as well. SWP_NOZORDER makes the null
  // insert-after window irrelevant.
  EXPECT_TRUE(banner.SetBannerPos(nullptr, 30, 40, 200, 100, SWP_NOZORDER));
  EXPECT_EQ(RectIn(banner, host), CRect(30, 40, 230, 140));
  EXPECT_EQ(RectIn(banner.m_browser, banner), CRect(1, 1, 199, 99));

  banner.m_strBannerURL = m_green.c_str();
  EXPECT_TRUE(banner.ShowBanner());
  EXPECT_TRUE(ShowsGreen(banner.m_browser));
  Shoot(banner, "banner-viewer.png");
  banner.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(WebPopupScreenTest, MessagePageSlidesUpAndDownOnceAtATime) {
  CMessageDlg message;
  ASSERT_TRUE(message.Create(IDD_MESSAGE_PAGE, nullptr));
  EXPECT_FALSE(message.IsWindowVisible());
  const SIZE screen = qvtest::ScreenSize();
  const int width = screen.cx, height = screen.cy;
  // The slide is vertical and as long as the window is high. On a 1024 x 768 screen it would run
  // from 752,737 to 752,577, so the bottom edge ends where the top edge began.
  EXPECT_EQ(message.GetStartPos(), CPoint(width - 250 - 22, height - 31));
  EXPECT_EQ(message.GetEndPos(), CPoint(width - 250 - 22, height - 160 - 31));
  message.SetURL("http://www.quovantero.tv/");
  EXPECT_EQ(message.GetURL(), "http://www.quovantero.tv/");
  EXPECT_FALSE(message.Show(FALSE));  // already hidden

  ASSERT_TRUE(message.Show(TRUE));
  EXPECT_TRUE(message.IsSliding());
  // A request during a slide is refused in either direction, not queued, so the slide under way
  // finishes undisturbed.
  EXPECT_FALSE(message.Show(TRUE));
  EXPECT_FALSE(message.Show(FALSE));
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !message.IsSliding(); }, 10000));
  EXPECT_TRUE(message.IsDisplayed());
  EXPECT_EQ(ScreenRect(message), CRect(message.GetEndPos(), CSize(250, 160)));
  EXPECT_FALSE(message.Show(TRUE));  // already shown
  message.m_htmlCtrl.NavigateFiltered(m_green.c_str());
  EXPECT_TRUE(ShowsGreen(message.m_htmlCtrl));
  Shoot(message, "web-message-page.png");

  ASSERT_TRUE(message.Show(FALSE));
  EXPECT_FALSE(message.Show(TRUE));
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !message.IsSliding(); }, 10000));
  EXPECT_FALSE(message.IsDisplayed());
  EXPECT_FALSE(message.IsWindowVisible());
  // The hidden window is left at the start position, from where the next Show(TRUE) below slides
  // up again.
  EXPECT_EQ(ScreenRect(message).TopLeft(), message.GetStartPos());

  ASSERT_TRUE(message.Show(TRUE));
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !message.IsSliding(); }, 10000));
  // Unlike Show(FALSE), this hides without a slide: nothing is pumped between the command and the
  // check.
  message.SendMessage(WM_COMMAND, IDC_MESSAGE_PAGE_CLOSE, 0);  // the close button
  EXPECT_FALSE(message.IsWindowVisible());
  message.DestroyWindow();
}

}  // namespace
