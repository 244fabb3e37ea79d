// Page views held while the program starts, on a real screen: a window on the screen that gets
// its first page view must not be made again, which its user would see as the window vanishing for
// a moment (pages drawn through the GPU need a held view to prepare its window while it is hidden;
// drawn by the CPU, as by default, they need nothing).
#include <gtest/gtest.h>

#include <string>

#include "helpers/DataRoot.h"
#include "testing/NativeWindow.h"
#include "testing/ModalAnswers.h"
#include "web/HtmlView.h"

namespace {

class CLoadedView : public CHtmlView {
 public:
  void OnDocumentComplete(LPCSTR) override { ++m_nCompleted; }
  void PostNcDestroy() override {}  // the test owns the view
  int m_nCompleted = 0;
};

class HtmlViewHoldScreen : public qvtest::DataRootTest {
 protected:
  void TearDown() override {
    AfxWebHoldPageViews(FALSE);
    DataRootTest::TearDown();
  }
};

TEST_F(HtmlViewHoldScreen, AWindowShownBeforeTheReleaseKeepsItsNativeWindowWhenThePageComes) {
  qvtest::WriteFile(Root() + "/pages/one.html", "<body style='background:#10233f'>one</body>");
  AfxWebAllowLocalFolder((Root() + "/pages").c_str());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 50, 50, 320, 220, nullptr, nullptr));
  AfxWebHoldPageViews(TRUE);
  CLoadedView view;
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 310, 210), &frame, 100));
  view.Navigate2(("file://" + Root() + "/pages/one.html").c_str());
  frame.ShowWindow(SW_SHOW);
  frame.UpdateWindow();
  qvtest::Pump(200);
  const unsigned long long shown = qvtest::NativeWindowId(frame);
  ASSERT_NE(shown, 0u);

  AfxWebHoldPageViews(FALSE);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return view.m_nCompleted > 0; }, 20000));
  EXPECT_EQ(qvtest::NativeWindowId(frame), shown);
  EXPECT_TRUE(frame.IsWindowVisible());
  view.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace
