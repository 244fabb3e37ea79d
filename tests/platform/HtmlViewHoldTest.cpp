// Page views held while the program starts: a view gets its window at once and its page only at
// the release, and then does what it was asked meanwhile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWebEngineView>
#include <QWidget>

#include <string>
#include <vector>

#include "helpers/DataRoot.h"
#include "ui/WindowImpl.h"
#include "web/HtmlView.h"

namespace {

class CRecordingView : public CHtmlView {
 public:
  void OnDocumentComplete(LPCSTR lpszURL) override { m_completed.push_back(lpszURL); }
  void PostNcDestroy() override {}  // the test owns the view
  std::vector<std::string> m_completed;
};

class HtmlViewHold : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    qvtest::WriteFile(Root() + "/pages/one.html", "<p>one</p>");
    qvtest::WriteFile(Root() + "/pages/two.html", "<p>two</p>");
    AfxWebAllowLocalFolder((Root() + "/pages").c_str());
    ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  }
  void TearDown() override {
    AfxWebHoldPageViews(FALSE);
    m_host.DestroyWindow();
    DataRootTest::TearDown();
  }
  std::string Page(const char* name) const { return "file://" + Root() + "/pages/" + name; }
  static bool HasPage(CHtmlView& view) { return qvui::WidgetOf(view.m_hWnd)->findChild<QWebEngineView*>() != nullptr; }
  // Runs the event loop until the view has seen n documents complete, at most 20 s.
  static void WaitForDocuments(CRecordingView& view, size_t n) {
    QElapsedTimer timer;
    timer.start();
    while (view.m_completed.size() < n && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  CWnd m_host;
};

TEST_F(HtmlViewHold, AHeldViewLoadsWhatItWasAskedInTurnAtTheRelease) {
  AfxWebHoldPageViews(TRUE);
  CRecordingView waiting, blank;
  ASSERT_TRUE(waiting.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_host, 100));
  ASSERT_TRUE(blank.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_host, 101));
  waiting.Navigate2(Page("one.html").c_str());
  waiting.Navigate2(Page("two.html").c_str());
  // A view without a navigation has no address, as a fresh page has none; asking makes no page.
  EXPECT_EQ(blank.GetLocationURL(), "");
  EXPECT_FALSE(HasPage(waiting));
  EXPECT_FALSE(HasPage(blank));

  AfxWebHoldPageViews(FALSE);
  EXPECT_TRUE(HasPage(waiting));
  EXPECT_TRUE(HasPage(blank));
  WaitForDocuments(waiting, 1);
  // The second navigation replaced the first, as on a page that existed all along.
  ASSERT_FALSE(waiting.m_completed.empty());
  EXPECT_EQ(waiting.m_completed.back(), Page("two.html"));
  EXPECT_EQ(std::string(waiting.GetLocationURL()), Page("two.html"));

  // After the release a view gets its page at once.
  CRecordingView later;
  ASSERT_TRUE(later.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_host, 102));
  EXPECT_TRUE(HasPage(later));
  later.DestroyWindow();
  waiting.DestroyWindow();
  blank.DestroyWindow();
}

TEST_F(HtmlViewHold, AskingAHeldViewWithANavigationForItsAddressMakesItsPageAtOnce) {
  AfxWebHoldPageViews(TRUE);
  CRecordingView view, gone;
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_host, 100));
  ASSERT_TRUE(gone.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_host, 101));
  view.Navigate2(Page("one.html").c_str());
  gone.Navigate2(Page("two.html").c_str());
  // A view destroyed while it waits is no longer waiting.
  gone.DestroyWindow();
  view.GetLocationURL();
  EXPECT_TRUE(HasPage(view));
  WaitForDocuments(view, 1);
  ASSERT_EQ(view.m_completed.size(), 1u);
  EXPECT_EQ(view.m_completed[0], Page("one.html"));
  AfxWebHoldPageViews(FALSE);
  EXPECT_TRUE(gone.m_completed.empty());
  view.DestroyWindow();
}

}  // namespace
