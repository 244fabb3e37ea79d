// The taskbar notifier: where it slides from on desktops with a panel on each edge, the slide
// step by step, fixed-point mode, the exact-colour shape, clicks and hover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/SkinTestSupport.h"
#include "skin/TaskbarNotifier.h"
#include "testing/ModalAnswers.h"
#include "testing/WorkAreaSeam.h"
#include "ui/Ui.h"

namespace {

using qvtest::RegisteredBitmap;
using qvtest::ScopedWorkArea;

constexpr UINT IDB_NOTIFIER_SKIN = 60901;
constexpr UINT IDB_NOTIFIER_TINY = 60902;
// Registered by two tests, as 7 x 51 and as 6 x 3 pixels; each guard is local to its test, so the
// two uses do not overlap.
constexpr UINT IDB_NOTIFIER_ODD = 60903;
constexpr COLORREF kSkin = RGB(40, 60, 90);
constexpr SIZE kScreen = {1024, 768};

// The notifier's parent: counts the clicks posted to it.
class CClickedCounter : public CWnd {
 public:
  // Reset by the test before each case; a click shows up here only after messages are pumped,
  // since it is posted.
  int clicked = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFIER_CLICKED && wParam == 0 && lParam == 0) ++clicked;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

CPoint Position(CWnd& w) {
  CRect rc;
  w.GetWindowRect(&rc);
  return rc.TopLeft();
}

class TaskbarNotifierTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the skin is already registered when SetSkin asks for its
  // id.
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "notifier parent", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ASSERT_TRUE(notifier.Create(&parent));
    ASSERT_TRUE(notifier.SetSkin(IDB_NOTIFIER_SKIN, 255, 0, 255));
  }
  void TearDown() override {
    notifier.DestroyWindow();
    parent.DestroyWindow();
  }
  // Sends timer ticks of one id until the state leaves `state`; returns the positions after each.
  std::vector<CPoint> TickWhile(UINT_PTR id, int state) {
    std::vector<CPoint> path;
    // The cap of 1000 ends a slide that never changes state; the longest one here takes 51 ticks.
    // The position is taken after the tick, so the tick that changes the state is in the path too.
    for (int i = 0; i < 1000 && notifier.GetState() == state; ++i) {
      notifier.SendMessage(WM_TIMER, id);
      path.push_back(Position(notifier));
    }
    return path;
  }

  // Declared first, so it is built before the notifier and destroyed after it: the bitmap stays
  // registered as long as the notifier exists.
  RegisteredBitmap skin{IDB_NOTIFIER_SKIN, 100, 50, kSkin};
  CClickedCounter parent;
  CTaskbarNotifier notifier;
};

// Long times, and no event loop run: only the ticks the test sends move the window.
struct Desktop {
  const char* what;
  RECT workArea;
  BOOL fixed;
  int direction;
  POINT start;
  POINT shown;
  // Milliseconds between ticks: the whole time divided by the two-pixel steps along the slide.
  // From the bottom 50 / 2 = 25 steps give 10000 / 25 = 400 and 20000 / 25 = 800; from the side
  // 100 / 2 = 50 steps give 200 and 400.
  DWORD appear, disappear;
};

// The panel is the strip that the work area leaves free of the 1024 x 768 screen. With a panel on
// the left the work area begins at 40, so the 100 x 50 window starts at 40 - 100 = -60 and rests
// at 40, with y = 768 - 50 = 718. The fixed point rows repeat the panels to show that the edge has
// no say then.
const Desktop kDesktops[] = {
    {"panel at the bottom", {0, 0, 1024, 728}, FALSE, CTaskbarNotifier::FROM_BOTTOM, {924, 728}, {924, 678}, 400, 800},
    {"no panel", {0, 0, 1024, 768}, FALSE, CTaskbarNotifier::FROM_BOTTOM, {924, 768}, {924, 718}, 400, 800},
    {"panel on the left", {40, 0, 1024, 768}, FALSE, CTaskbarNotifier::FROM_LEFT, {-60, 718}, {40, 718}, 200, 400},
    {"panel on the right", {0, 0, 984, 768}, FALSE, CTaskbarNotifier::FROM_RIGHT, {984, 718}, {884, 718}, 200, 400},
    {"panel at the top", {0, 30, 1024, 768}, FALSE, CTaskbarNotifier::FROM_TOP, {924, -20}, {924, 30}, 400, 800},
    {"fixed point, panel at the bottom", {0, 0, 1024, 728}, TRUE, CTaskbarNotifier::AT_FIXED_POINT, {300, 200}, {300, 200}, 0, 0},
    {"fixed point wins over a panel on the left", {40, 0, 1024, 768}, TRUE, CTaskbarNotifier::AT_FIXED_POINT, {300, 200}, {300, 200}, 0, 0},
    {"fixed point wins over a panel on the right", {0, 0, 984, 768}, TRUE, CTaskbarNotifier::AT_FIXED_POINT, {300, 200}, {300, 200}, 0, 0},
    {"fixed point wins over a panel at the top", {0, 30, 1024, 768}, TRUE, CTaskbarNotifier::AT_FIXED_POINT, {300, 200}, {300, 200}, 0, 0},
};

TEST_F(TaskbarNotifierTest, SlidesOutOfThePanelEdgeTwoPixelsATickAndBack) {
  for (const Desktop& d : kDesktops) {
    SCOPED_TRACE(d.what);
    ScopedWorkArea desktop(kScreen, d.workArea);
    notifier.m_bFixedPoint = d.fixed;
    notifier.m_nFixedPointX = 300;
    notifier.m_nFixedPointY = 200;
    notifier.Show("", 10000, 60000, 20000);
    EXPECT_EQ(notifier.GetDirection(), d.direction);
    EXPECT_EQ(notifier.GetAppearInterval(), d.appear);
    EXPECT_EQ(notifier.GetDisappearInterval(), d.disappear);
    EXPECT_TRUE(notifier.IsWindowVisible());
    EXPECT_EQ(Position(notifier), CPoint(d.start));

    // Show leaves the state HIDDEN although the window is visible; the first tick changes it. A
    // slide therefore needs two loops, one for HIDDEN and one for APPEARING, and at a fixed point
    // the second adds nothing because the first tick already stays.
    std::vector<CPoint> out = TickWhile(CTaskbarNotifier::IDT_APPEARING, CTaskbarNotifier::HIDDEN);
    std::vector<CPoint> more = TickWhile(CTaskbarNotifier::IDT_APPEARING, CTaskbarNotifier::APPEARING);
    out.insert(out.end(), more.begin(), more.end());
    ASSERT_EQ(notifier.GetState(), CTaskbarNotifier::STAYING);
    // A slide runs along one axis, so one of the two differences is 0. From the bottom the length
    // of 50 asks for 50 / 2 + 1 = 26 ticks; at a fixed point it is 0 and one tick is expected.
    const int length = abs(d.shown.x - d.start.x) + abs(d.shown.y - d.start.y);
    // Each tick moves two pixels; the tick that finds it fully out starts the stay.
    ASSERT_EQ(out.size(), (size_t)(length / 2 + 1));
    CPoint last = d.start;
    for (size_t i = 0; i < out.size(); ++i) {
      const CPoint& p = out[i];
      EXPECT_EQ(abs(p.x - last.x) + abs(p.y - last.y), i + 1 == out.size() ? 0 : 2) << "tick " << i;
      last = p;
    }
    EXPECT_EQ(out.back(), CPoint(d.shown));

    // The end of the stay does not change the state by itself; the first IDT_DISAPPEARING tick
    // does, so the way back needs two loops as well.
    notifier.SendMessage(WM_TIMER, CTaskbarNotifier::IDT_WAITING);
    EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::STAYING);
    std::vector<CPoint> back = TickWhile(CTaskbarNotifier::IDT_DISAPPEARING, CTaskbarNotifier::STAYING);
    more = TickWhile(CTaskbarNotifier::IDT_DISAPPEARING, CTaskbarNotifier::DISAPPEARING);
    back.insert(back.end(), more.begin(), more.end());
    EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::HIDDEN);
    ASSERT_EQ(back.size(), (size_t)(length / 2 + 1));
    // The last entry is the hidden position, so the end of the slide is the one before it. At a
    // fixed point a single tick hides the window and there is no such entry.
    if (back.size() > 1) { EXPECT_EQ(back[back.size() - 2], CPoint(d.start)); }
    EXPECT_FALSE(notifier.IsWindowVisible());
    CRect rc;
    notifier.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(0, 1200, 0, 1200));
  }
}

TEST_F(TaskbarNotifierTest, ShowWhileSlidingBackJumpsOutAndStaysAgain) {
  ScopedWorkArea desktop(kScreen, {0, 0, 1024, 728});
  notifier.Show("", 10000, 60000, 10000);
  TickWhile(CTaskbarNotifier::IDT_APPEARING, CTaskbarNotifier::HIDDEN);
  TickWhile(CTaskbarNotifier::IDT_APPEARING, CTaskbarNotifier::APPEARING);
  notifier.SendMessage(WM_TIMER, CTaskbarNotifier::IDT_WAITING);
  // Five ticks of two pixels move it down from 678 to 688, well short of 728 where the slide would
  // end.
  for (int i = 0; i < 5; ++i) notifier.SendMessage(WM_TIMER, CTaskbarNotifier::IDT_DISAPPEARING);
  ASSERT_EQ(notifier.GetState(), CTaskbarNotifier::DISAPPEARING);
  ASSERT_EQ(Position(notifier), CPoint(924, 688));

  notifier.Show("again", 10000, 60000, 10000);
  EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::STAYING);
  EXPECT_EQ(Position(notifier), CPoint(924, 678));
  // The next stay's end starts the slide back from the shown place.
  notifier.SendMessage(WM_TIMER, CTaskbarNotifier::IDT_WAITING);
  notifier.SendMessage(WM_TIMER, CTaskbarNotifier::IDT_DISAPPEARING);
  EXPECT_EQ(Position(notifier), CPoint(924, 680));

  notifier.Hide();
  EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::HIDDEN);
  EXPECT_FALSE(notifier.IsWindowVisible());
}

TEST_F(TaskbarNotifierTest, SkinsSmallerThanAStepOrOfOddSize) {
  RegisteredBitmap tiny{IDB_NOTIFIER_TINY, 1, 1, kSkin};
  RegisteredBitmap odd{IDB_NOTIFIER_ODD, 7, 51, kSkin};
  struct Case {
    const char* what;
    UINT skin;
    RECT workArea;
    // The step count is size / 2 in whole numbers but at least 1: 1 / 2 gives 0 and so the full
    // 500, 51 / 2 = 25 gives 20, and 7 / 2 = 3 gives 500 / 3 = 166.
    DWORD appear;
    // An odd size leaves one pixel after the last full step, which must be covered without
    // overshooting: 728 - 51 = 677 and 984 - 7 = 977.
    POINT shown;
  } cases[] = {
      {"one pixel high from the bottom slides in one tick", IDB_NOTIFIER_TINY, {0, 0, 1024, 768}, 500, {1023, 767}},
      {"one pixel wide from the left", IDB_NOTIFIER_TINY, {40, 0, 1024, 768}, 500, {40, 767}},
      {"odd height stops at the work area's edge", IDB_NOTIFIER_ODD, {0, 0, 1024, 728}, 20, {1017, 677}},
      {"odd width stops at the work area's edge", IDB_NOTIFIER_ODD, {0, 0, 984, 768}, 166, {977, 717}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedWorkArea desktop(kScreen, c.workArea);
    ASSERT_TRUE(notifier.SetSkin(c.skin, 255, 0, 255));
    notifier.Show(nullptr, 500, 60000, 500);
    EXPECT_EQ(notifier.GetAppearInterval(), c.appear);
    TickWhile(CTaskbarNotifier::IDT_APPEARING, CTaskbarNotifier::HIDDEN);
    TickWhile(CTaskbarNotifier::IDT_APPEARING, CTaskbarNotifier::APPEARING);
    EXPECT_EQ(Position(notifier), CPoint(c.shown));
    notifier.Hide();
  }
}

TEST_F(TaskbarNotifierTest, RunsOnItsOwnTimersToTheEnd) {
  struct Case {
    const char* what;
    BOOL fixed;
  } cases[] = {{"slide from the bottom", FALSE}, {"fixed point", TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedWorkArea desktop(kScreen, {0, 0, 1024, 768});
    notifier.m_bFixedPoint = c.fixed;
    notifier.m_nFixedPointX = 200;
    notifier.m_nFixedPointY = 100;
    notifier.Show("", 50, 20, 50);
    std::vector<int> states;
    bool shownAtPoint = false;
    EXPECT_TRUE(qvtest::PumpUntil(
        [&] {
          int s = notifier.GetState();
          // Only changes are recorded, so the list does not grow with the number of times the
          // condition is checked.
          if (states.empty() || states.back() != s) states.push_back(s);
          if (s == CTaskbarNotifier::STAYING && Position(notifier) == CPoint(200, 100)) shownAtPoint = true;
          // The run starts and ends HIDDEN, so the end counts only once another state was seen.
          return states.size() > 1 && s == CTaskbarNotifier::HIDDEN;
        },
        5000));
    // The fixed point shows at once: its first tick already stays.
    std::vector<int> expected = {CTaskbarNotifier::HIDDEN, CTaskbarNotifier::STAYING, CTaskbarNotifier::HIDDEN};
    if (!c.fixed) expected = {CTaskbarNotifier::HIDDEN, CTaskbarNotifier::APPEARING, CTaskbarNotifier::STAYING,
                              CTaskbarNotifier::DISAPPEARING, CTaskbarNotifier::HIDDEN};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(shownAtPoint, (bool)c.fixed);
    EXPECT_FALSE(notifier.IsWindowVisible());
  }
}

TEST_F(TaskbarNotifierTest, ShapeCutsOnlyTheExactKeyColour) {
  // Six columns: a width that is not a multiple of four keeps its last columns.
  std::vector<COLORREF> pixels(6 * 3, kSkin);
  // The index is row * 6 + column, so these three are (1, 1), (2, 1) and (3, 1): the exact key
  // between two neighbours that miss it by one.
  pixels[1 * 6 + 1] = RGB(254, 0, 255);
  pixels[1 * 6 + 2] = RGB(255, 0, 255);
  pixels[1 * 6 + 3] = RGB(255, 1, 255);
  pixels[2 * 6 + 5] = RGB(255, 0, 255);
  RegisteredBitmap keyed{IDB_NOTIFIER_ODD, 6, 3, pixels};
  ASSERT_TRUE(notifier.SetSkin(IDB_NOTIFIER_ODD, 255, 0, 255));
  CRgn rgn;
  // GetWindowRgn copies into an existing region, so an empty one has to be created first.
  rgn.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(notifier.GetWindowRgn((HRGN)rgn.GetSafeHandle()), ERROR);
  struct Pixel {
    const char* what;
    int x, y;
    BOOL visible;
  } cases[] = {
      {"skin colour", 0, 0, TRUE},
      {"red one below the key", 1, 1, TRUE},
      {"the key", 2, 1, FALSE},
      {"green one above the key", 3, 1, TRUE},
      {"last column", 5, 0, TRUE},
      {"key in the last column", 5, 2, FALSE},
  };
  for (const Pixel& p : cases) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(rgn.PtInRegion(p.x, p.y), p.visible);
  }
}

TEST_F(TaskbarNotifierTest, EachReleasePostsOneClickToTheParent) {
  ScopedWorkArea desktop(kScreen, {0, 0, 1024, 768});
  notifier.m_bFixedPoint = TRUE;
  notifier.m_nFixedPointX = 300;
  notifier.m_nFixedPointY = 200;
  // No slide time, and a stay of 60 seconds so that the notifier does not leave during the clicks.
  notifier.Show("", 0, 60000, 0);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return notifier.GetState() == CTaskbarNotifier::STAYING; }));
  struct Click {
    const char* what;
    int x, y;
    int presses, releases;
    int clicked;
  } cases[] = {
      {"press without release", 50, 25, 1, 0, 0},
      {"one click in the middle", 50, 25, 1, 1, 1},
      {"one click in a corner", 0, 0, 1, 1, 1},
      {"three clicks", 99, 49, 3, 3, 3},
  };
  for (const Click& c : cases) {
    SCOPED_TRACE(c.what);
    parent.clicked = 0;
    for (int i = 0; i < c.presses; ++i) {
      qvtest::MousePress(&notifier, c.x, c.y);
      if (i < c.releases) qvtest::MouseRelease(&notifier, c.x, c.y);
    }
    qvtest::Pump();
    EXPECT_EQ(parent.clicked, c.clicked);
    // The missing release is made up after the check, so the button is not held into the next
    // case; its click is pumped here and dropped when clicked is reset.
    if (c.releases < c.presses) qvtest::MouseRelease(&notifier, c.x, c.y);
    qvtest::Pump();
  }
}

TEST_F(TaskbarNotifierTest, HoverShowsTheHandAndTheHoverColour) {
  ScopedWorkArea desktop(kScreen, {0, 0, 1024, 768});
  constexpr COLORREF kNormalText = RGB(255, 255, 255);
  constexpr COLORREF kHoverText = RGB(255, 200, 0);
  notifier.SetTextColor(kNormalText, kHoverText);
  notifier.SetTextFont("Tahoma", 240, 1, 1);
  notifier.m_bFixedPoint = TRUE;
  notifier.Show("MM", 0, 60000, 0);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return notifier.GetState() == CTaskbarNotifier::STAYING; }));
  // Counts exact matches only; smoothed glyph edges can have mixed colours, so the checks ask for
  // more than none rather than for a number.
  auto count = [&](COLORREF c) {
    qvtest::GrabbedWindow picture(&notifier);
    int n = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) n += picture.At(x, y) == c;
    return n;
  };
  EXPECT_GT(count(kNormalText), 0);
  EXPECT_EQ(count(kHoverText), 0);

  qvtest::MouseMove(&notifier, 10, 10);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return notifier.IsHovering(); }));
  // System cursors are shared, so loading the hand again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
  EXPECT_GT(count(kHoverText), 0);
  EXPECT_EQ(count(kNormalText), 0);

  notifier.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(notifier.IsHovering());
  EXPECT_GT(count(kNormalText), 0);
}

}  // namespace
