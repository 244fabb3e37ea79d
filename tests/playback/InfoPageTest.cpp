// The info page inside a player screen: its three faces, chosen by the title, and the loading
// picture that runs only while the loading face is shown.
#include "shell/InfoPage.h"

#include <gtest/gtest.h>

#include "helpers/CountingWindow.h"
#include "helpers/DataRoot.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "ui/Dialog.h"
#include "testing/ModalAnswers.h"

namespace {

bool Visible(CWnd* w) { return w && w->GetSafeHwnd() && w->IsWindowVisible(); }

using CCountingInfoPage = qvtest::CCountingWindow<CInfoPage>;

class CDetachedScreen : public CPlayerScreenViewer {
 protected:
  CTabPagesViewer* GetFrame() const override { return nullptr; }
  CInfoPage* NewInfoPage() override { return new CCountingInfoPage(this); }
};

class InfoPageTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // The page is a child window; a plain top-level dialog holds it.
    ASSERT_TRUE(holder.Create(IDD_POPUP, nullptr));
    holder.MoveWindow(0, 0, 1000, 440);
    holder.ShowWindow(SW_SHOW);
    ASSERT_TRUE(screen.Create(IDD_PLAYER_SCREEN, &holder));
    screen.ShowWindow(SW_SHOW);
    page = screen.m_pInfoPage;
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    screen.DestroyWindow();
    holder.DestroyWindow();
    DataRootTest::TearDown();
  }
  CDialog holder;
  CDetachedScreen screen;
  CInfoPage* page = nullptr;
};

TEST_F(InfoPageTest, TheTitleChoosesTheFace) {
  enum Face { kLoading, kUnavailable, kPlain };
  struct Case {
    const char* title;
    const char* text;
    Face face;
    bool titleShown;
    bool messageShown;
    const char* message;  // the message label's text, or the unavailable label's
    int points;           // the unavailable label's size
  } cases[] = {
      {"Loading: Radio A", "", kLoading, true, true, "Please Stand By..", 0},
      {"Loading channel data...", "one moment", kLoading, true, true, "one moment", 0},
      {"loading", "", kPlain, true, false, "", 0},
      {"Channel Unavailable", "abcdefghijklmnopqrstuvwxyz", kUnavailable, false, false, "abcdefghijklmnopqrstuvwxyz", 14},
      {"Channel Unavailable", "abcdefghijklmnopqrstuvwxyz1", kUnavailable, false, false, "abcdefghijklmnopqrstuvwxyz1",
       12},
      {"channel unavailable", "Station", kUnavailable, false, false, "Station", 14},
      {"Offline", "", kPlain, true, false, "", 0},
      {"", "Just a text", kPlain, false, true, "Just a text", 0},
      {"", "", kPlain, false, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " / " + c.text);
    // Each face starts from a page whose labels all show.
    page->m_titleLabel.ShowWindow(SW_SHOW);
    page->SetStatus(c.title, c.text);
    EXPECT_TRUE(Visible(page)) << "the screen shows its info page";
    EXPECT_EQ(page->GetSkinId(), c.face == kUnavailable ? 712u : 683u);
    EXPECT_EQ(Visible(&page->m_loadingPicture), c.face == kLoading);
    EXPECT_EQ(page->m_loadingPicture.IsAnimating() != FALSE, c.face == kLoading);
    EXPECT_EQ(Visible(&page->m_unavailableLabel), c.face == kUnavailable);
    EXPECT_EQ(Visible(&page->m_titleLabel), c.titleShown);
    EXPECT_EQ(Visible(&page->m_messageLabel), c.messageShown);
    CString shown;
    (c.face == kUnavailable ? page->m_unavailableLabel : page->m_messageLabel).GetWindowText(shown);
    EXPECT_EQ(std::string(shown), c.message);
    if (c.face == kUnavailable) {
      // The label's font height of the size at 96 dots per inch.
      EXPECT_EQ(page->m_unavailableLabel.GetFontDescription().lfHeight, -(10 * c.points * 96 / 720));
    }
  }
}

TEST_F(InfoPageTest, TheLoadingPictureIsTheAnimatedGifAndStopsWhileThePageIsHidden) {
  EXPECT_GT(page->m_loadingPicture.GetFrameCount(), 1) << "resource 693 is an animated GIF";
  EXPECT_EQ(page->m_loadingPicture.GetSize().cx, 208);
  EXPECT_EQ(page->m_loadingPicture.GetSize().cy, 13);
  page->SetStatus("Loading: Radio A", "");
  ASSERT_TRUE(page->m_loadingPicture.IsAnimating());
  page->ShowWindow(SW_HIDE);
  EXPECT_FALSE(page->m_loadingPicture.IsAnimating());
  EXPECT_FALSE(Visible(&page->m_loadingPicture));
  page->ShowWindow(SW_SHOW);
  EXPECT_TRUE(page->m_loadingPicture.IsAnimating()) << "the loading face runs again when shown";
  EXPECT_TRUE(Visible(&page->m_loadingPicture));
  page->SetStatus("Channel Unavailable", "Radio A");
  EXPECT_FALSE(page->m_loadingPicture.IsAnimating());
  page->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  EXPECT_FALSE(page->m_loadingPicture.IsAnimating()) << "no other face starts it";
}

// A new face on the same skin is painted by the event loop's next pass, not inside the call: a
// play request that shows the loading face goes on to its player at once, and the face is on the
// screen before anything that follows is. (A change of skin repaints as the skin is set.)
TEST_F(InfoPageTest, ANewFaceIsPaintedByTheNextPassOfTheEventLoop) {
  auto* counting = static_cast<CCountingInfoPage*>(page);
  page->SetStatus("Loading: Radio A", "");
  qvtest::Pump();
  for (const char* title : {"Loading: Radio B", "Offline", ""}) {
    SCOPED_TRACE(title);
    const int before = counting->paints;
    page->SetStatus(title, "Radio A");
    EXPECT_EQ(counting->paints, before) << "nothing painted inside the call";
    qvtest::Pump();
    EXPECT_GT(counting->paints, before) << "painted once the event loop ran";
  }
}

}  // namespace
