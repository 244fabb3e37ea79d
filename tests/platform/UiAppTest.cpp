// The application object's loop, mouse tracking and painting through CPaintDC.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "foundation/FreeHelpers.h"
#include "testing/ModalAnswers.h"
#include "ui/InputIdle.h"
#include "ui/Ui.h"
#include "ui/WindowImpl.h"

namespace {

// Numbers from WM_APP up are left to applications, so this one meets no system message.
constexpr UINT WM_PROGRAM_STEP = WM_APP + 7;

// Notes what reaches its handlers, so that the tests can check which messages came and in what
// order.
class CLoggingWnd : public CWnd {
 public:
  std::vector<std::string> log;
  BOOL erased = FALSE;

 protected:
  afx_msg LRESULT OnStep(WPARAM wParam, LPARAM) {
    log.push_back("step " + std::to_string(wParam));
    return 0;
  }
  afx_msg void OnMouseLeave() { log.push_back("leave"); }
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
    erased = pDC != nullptr;
    // TRUE tells the caller that the background is done.
    return TRUE;
  }
  afx_msg void OnPaint() {
    // A local object, so that the painting ends when the handler returns.
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(0, 0, 255));
    // Position and size, not corners: 20 pixels from 10 on cover 10 to 29, and pixel 30 stays
    // blue.
    dc.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoggingWnd, CWnd)
  ON_MESSAGE(WM_PROGRAM_STEP, OnStep)
  ON_WM_MOUSELEAVE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

class CProbeApp : public CWinApp {
 public:
  // Constructing the object is enough for AfxGetApp to return it.
  CProbeApp() : CWinApp("Quovantero") {}
  int exits = 0;
  int ExitInstance() override {
    ++exits;
    // The base class's value is passed on, since Run hands the quit code back to its caller.
    return CWinApp::ExitInstance();
  }
};

// Resets the shared UI state on both sides of a test, so that nothing carries over in either
// direction.
class UiAppTest : public ::testing::Test {
 protected:
  void SetUp() override { qvtest::ResetUiState(); }
  void TearDown() override { qvtest::ResetUiState(); }
};

TEST_F(UiAppTest, RunHandlesWhatWasPostedThenEndsWithTheQuitCode) {
  CProbeApp app;
  ASSERT_EQ(AfxGetApp(), &app);
  CLoggingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "main", WS_POPUP, 600, 2000, 10, 10, nullptr, nullptr));
  app.m_pMainWnd = &wnd;
  EXPECT_EQ(AfxGetMainWnd(), &wnd);
  EXPECT_STREQ(AfxGetAppName(), "Quovantero");
  wnd.PostMessage(WM_PROGRAM_STEP, 1);
  wnd.PostMessage(WM_PROGRAM_STEP, 2);
  // Queued behind the two steps, so Run has to handle both before it ends with code 1.
  PostQuitMessage(1);
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(app.exits, 1);
  EXPECT_EQ(wnd.log, (std::vector<std::string>{"step 1", "step 2"}));
  // wnd is declared after app and so destroyed first; the application must not keep a pointer to
  // it.
  app.m_pMainWnd = nullptr;
}

TEST_F(UiAppTest, TrackMouseEventGivesOneLeave) {
  CLoggingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "tracked", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  qvtest::MouseMove(&wnd, 50, 50);
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, wnd.m_hWnd, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  QWidget* widget = qvui::WidgetOf(wnd.m_hWnd);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &leave);
  // One request gives one leave: the first event uses the tracking up, and the second adds nothing
  // to the log.
  QCoreApplication::sendEvent(widget, &leave);
  EXPECT_EQ(wnd.log, std::vector<std::string>{"leave"});
  // Tracking asked for again while the mouse is outside: the leave comes at once (posted).
  QCursor::setPos(500, 500);
  ASSERT_TRUE(TrackMouseEvent(&tme));
  EXPECT_TRUE(qvtest::PumpUntil([&] { return wnd.log.size() == 2; }));
  // Cancelled tracking gives nothing.
  qvtest::MouseMove(&wnd, 50, 50);
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT cancel{sizeof tme, TME_LEAVE | TME_CANCEL, wnd.m_hWnd, 0};
  ASSERT_TRUE(TrackMouseEvent(&cancel));
  QCoreApplication::sendEvent(widget, &leave);
  // Gives a wrongly posted leave the time to arrive before the log is counted.
  qvtest::Pump(20);
  EXPECT_EQ(wnd.log.size(), 2u);
}

TEST_F(UiAppTest, OnPaintDrawsThroughCPaintDCAfterTheErase) {
  CLoggingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "painted", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr));
  // grab() makes the widget paint itself into a pixmap, and the fixed format lets the pixels be
  // compared with qRgb values.
  QImage img = qvui::WidgetOf(wnd.m_hWnd)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(img.size(), QSize(64, 48));
  EXPECT_TRUE(wnd.erased);
  EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(15, 15), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(30, 30), qRgb(0, 0, 255));  // the right and bottom edges stay out
  EXPECT_EQ(img.pixel(29, 29), qRgb(255, 0, 0));
}

TEST_F(UiAppTest, WithoutAnXServerThereIsNoLastInputAndTheUserIsNeverIdle) {
  struct Case {
    UINT cbSize;
    DWORD error;
  } cases[] = {{sizeof(LASTINPUTINFO), ERROR_NOT_SUPPORTED}, {0, ERROR_INVALID_PARAMETER}};
  for (const Case& c : cases) {
    // The preset 1234 shows that a failing call leaves dwTime untouched.
    LASTINPUTINFO info = {c.cbSize, 1234};
    EXPECT_FALSE(GetLastInputInfo(&info));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(info.dwTime, 1234u);
  }
  EXPECT_FALSE(GetLastInputInfo(nullptr));
  // Any known idle time would be at least 0, so FALSE here means that an unknown one counts as not
  // idle.
  EXPECT_FALSE(IsUserIdleFor(0));
}

}  // namespace
