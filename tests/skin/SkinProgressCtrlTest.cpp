// The skin progress bar: its shades, where the bar ends and its edges, repaints, and positions
// sent from a worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "skin/SkinProgressCtrl.h"
#include "skin/SkinTestSupport.h"
#include "testing/ModalAnswers.h"
#include "ui/DataExchange.h"
#include "ui/Ui.h"

namespace {

using qvtest::DialogTemplate;

// Checks the skin progress bar's colour arithmetic on an object without a window, and its
// painting, messages and marquee on a live dialog. The fixture fixes the bar at 250 x 20 pixels
// with a range of 0 to 100, so one position is 2.5 pixels and row 10 runs through the middle.
// Tests set a position or colour, grab the bar and compare single pixels with shades worked out by
// hand.
constexpr UINT IDC_TEST_PROGRESS = 1050;

class CProgressHost : public CDialog {
 public:
  explicit CProgressHost(DialogTemplate& t) : m_template(t) {}
  BOOL Make() { return CreateIndirect(&m_template.tmpl, nullptr); }
  CSkinProgressCtrl m_bar;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEST_PROGRESS, m_bar);
  }

 private:
  DialogTemplate& m_template;
};

// One step is 51 per channel, and a channel that would leave 0 to 255 keeps its value instead of
// being clamped. For blue 100 the darker shades are 49 and again 49, as 49 - 51 is below 0; the
// lighter ones are 151, 202 and 253.
TEST(SkinProgressCtrlShades, StepFromTheBaseColourWithoutPassingTheChannelLimits) {
  struct Case {
    COLORREF base;
    COLORREF lighter1, lighter2, lighter3, darker1, darker2;
  } cases[] = {
      {RGB(0, 255, 0), RGB(51, 255, 51), RGB(102, 255, 102), RGB(153, 255, 153), RGB(0, 204, 0), RGB(0, 153, 0)},
      // 230 + 51 would pass 255 and stays; 40 stays in the darker shades.
      {RGB(230, 40, 100), RGB(230, 91, 151), RGB(230, 142, 202), RGB(230, 193, 253), RGB(179, 40, 49),
       RGB(128, 40, 49)},
  };
  for (const Case& c : cases) {
    CSkinProgressCtrl bar;
    bar.SetBarColor(c.base);
    EXPECT_EQ(bar.GetBarColor(), c.base);
    EXPECT_EQ(bar.GetLighterColor(1), c.lighter1);
    EXPECT_EQ(bar.GetLighterColor(2), c.lighter2);
    EXPECT_EQ(bar.GetLighterColor(3), c.lighter3);
    EXPECT_EQ(bar.GetDarkerColor(1), c.darker1);
    EXPECT_EQ(bar.GetDarkerColor(2), c.darker2);
  }
  // The same rule with a step of 60: 0x99 and 0x66 drop to 0x5D and 0x2A, while 0x33 is 51, less
  // than the step, and stays.
  EXPECT_EQ(DarkenColor(RGB(0x99, 0x66, 0x33), 60), RGB(0x5D, 0x2A, 0x33));
}

class SkinProgressCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(host.Make());
    host.m_bar.SetWindowPos(nullptr, 10, 10, 250, 20, SWP_NOZORDER);
    host.m_bar.SetRange(0, 100);
    host.m_bar.SetBarColor(RGB(0, 255, 0));
    host.ShowWindow(SW_SHOW);
    qvtest::Pump();
  }
  void TearDown() override { host.DestroyWindow(); }

  DialogTemplate tmpl{200, 60,
                      {AFX_DIALOG_ITEM{PROGRESS_CLASS, "", 0, IDC_TEST_PROGRESS, WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
                                       6, 6, 150, 12, 0}}};
  CProgressHost host{tmpl};
};

TEST_F(SkinProgressCtrlTest, BarEndsWhereThePositionSaysWithItsEdgesInTheShades) {
  CSkinProgressCtrl& bar = host.m_bar;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF fill = RGB(153, 255, 153);
  struct Case {
    int pos;
    int barEnd;
    // The right edge is counted back from the bar's end. With an end of 82, column 81 has the
    // second darker shade, 80 the first, 79 the second lighter one, and the fill, which is the
    // third lighter shade, reaches to 78.
    std::vector<std::pair<int, COLORREF>> middleRow;  // x and colour on row 10
  } cases[] = {
      {0, 0, {{1, face}, {125, face}, {249, face}}},
      // 250 x 33 / 100 = 82.5, truncated.
      {33, 82,
       {{0, RGB(0, 255, 0)}, {40, fill}, {78, fill}, {79, RGB(102, 255, 102)}, {80, RGB(0, 204, 0)},
        {81, RGB(0, 153, 0)}, {84, face}}},
      // The edge columns at 250 and 251 fall outside the picture.
      {100, 250, {{125, fill}, {248, RGB(0, 204, 0)}, {249, RGB(0, 153, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    bar.SetPos(c.pos);
    qvtest::GrabbedWindow shot(&bar);
    // An assertion that stops the test, because the columns below are meaningless on a picture of
    // another width.
    ASSERT_EQ(shot.Width(), 250);
    EXPECT_EQ(bar.GetLastBarEnd(), c.barEnd);
    for (auto [x, colour] : c.middleRow) EXPECT_EQ(shot.At(x, 10), colour) << "x " << x;
  }
  // The mid shadow and the shadow stand right of the bar's end.
  bar.SetPos(33);
  qvtest::GrabbedWindow shot(&bar);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), dark = ::GetSysColor(COLOR_3DDKSHADOW);
  // Takes the midpoint rounded down, also when d is below s: from 160 to 105 it gives 160 - 28 =
  // 132, where integer division would cut towards zero and give 133.
  auto half = [](int s, int d) { return s + (int)std::floor((d - s) / 2.0); };
  const COLORREF mid = RGB(half(GetRValue(shadow), GetRValue(dark)), half(GetGValue(shadow), GetGValue(dark)),
                           half(GetBValue(shadow), GetBValue(dark)));
  EXPECT_EQ(shot.At(82, 10), mid);
  EXPECT_EQ(shot.At(83, 10), shadow);
  EXPECT_EQ(bar.GetShadowColor(), shadow);

  // A new colour shows at once in its own shades.
  bar.SetBarColor(RGB(255, 0, 0));
  // Column 40 lies in the fill, so it must show red's third lighter shade, 0 + 3 * 51 = 153 in
  // green and blue.
  EXPECT_EQ(qvtest::GrabPixel(&bar, 40, 10), RGB(255, 153, 153));
}

TEST_F(SkinProgressCtrlTest, PositionsSentFromAWorkerArriveInOrder) {
  // Read before the thread starts, so the worker uses the plain handle and never touches the
  // control object.
  const HWND hwnd = host.m_bar.GetSafeHwnd();
  std::atomic<int> outOfOrder{0};
  std::atomic<bool> done{false};
  // PBM_SETPOS returns the previous position, so sending i must bring back i - 1; any other answer
  // means that a position was lost or overtaken.
  std::thread worker([&] {
    for (int i = 1; i <= 100; ++i)
      if ((int)::SendMessage(hwnd, PBM_SETPOS, (WPARAM)i, 0) != i - 1) ++outOfOrder;
    done = true;
  });
  // SendMessage from another thread waits until this thread handles the message, so messages must
  // be pumped here before the join. Joining first would leave both threads waiting for each other.
  EXPECT_TRUE(qvtest::PumpUntil([&] { return done.load(); }, 10000));
  worker.join();
  EXPECT_EQ(outOfOrder.load(), 0);
  EXPECT_EQ(host.m_bar.GetPos(), 100);
}

TEST_F(SkinProgressCtrlTest, MarqueeRunsOnItsTimerUntilSwitchedOff) {
  CSkinProgressCtrl& bar = host.m_bar;
  bar.SetIndeterminate(TRUE);
  EXPECT_TRUE(bar.IsIndeterminate());
  qvtest::GrabbedWindow first(&bar);
  qvtest::Pump(120);
  qvtest::GrabbedWindow later(&bar);
  int differ = 0;
  // Adds 1 for every column whose colour changed between the two grabs; a single one is enough to
  // show that the marquee moved.
  for (int x = 0; x < 250; ++x) differ += first.At(x, 10) != later.At(x, 10);
  EXPECT_GT(differ, 0);
  bar.SetIndeterminate(FALSE);
  EXPECT_FALSE(bar.IsIndeterminate());
}

}  // namespace
