// The skin slider and its thumb: where the thumb goes, what the channel pictures show at each
// end, the position tip, the wheel, the thumb's frames, dragging through the thumb, paging on
// the channel, and the program's own slider pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "skin/SkinImageStrip.h"
#include "skin/SkinSliderCtrl.h"
#include "skin/SkinTestSupport.h"
#include "testing/ModalAnswers.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"
#include "ui/Ui.h"

namespace {

using qvtest::DialogTemplate;
using qvtest::RegisteredBitmap;

// Exercises CSkinSliderCtrl with its thumb window on a dialog that records scroll messages, then
// the thumb alone under a parent that counts commands, and last the program's own pictures. Make
// builds a dialog and slider with test pictures whose colours tell channel, side and thumb frame
// apart by a single pixel. Tests then set positions or send mouse and key input, and compare the
// position, the scroll codes and the grabbed pixels. The thumb window can follow the slider late,
// so its placement is waited for by pumping messages.
constexpr UINT IDC_TEST_SLIDER = 1139;
constexpr UINT IDB_AFTER = 60301;
constexpr UINT IDB_BEFORE = 60302;
constexpr UINT IDB_THUMB1 = 60303;
constexpr UINT IDB_THUMB2 = 60304;
constexpr UINT IDB_THUMB3 = 60305;
constexpr int kChannelW = 80, kChannelH = 12, kThumbW = 9, kThumbH = 12;
constexpr COLORREF kBefore = RGB(200, 40, 40);
// One colour per thumb frame, so that one pixel tells which frame is shown.
const COLORREF kFrames[] = {RGB(10, 200, 10), RGB(10, 10, 200), RGB(220, 220, 20)};

// The after-thumb picture changes along x, so a copy from the wrong place of it shows.
COLORREF AfterAt(int x) { return RGB(x * 3, 100, 255 - x * 3); }

// Filled row by row with the channel's width. The last column is 79, so x * 3 ends at 237 and the
// colours stay in range and differ from column to column.
std::vector<COLORREF> AfterPicture() {
  std::vector<COLORREF> px;
  for (int y = 0; y < kChannelH; ++y)
    for (int x = 0; x < kChannelW; ++x) px.push_back(AfterAt(x));
  return px;
}

// The frames lie side by side, and x / kThumbW picks the colour: columns 0 to 8 are frame 0 and 9
// to 17 frame 1. With three colours, frames may be 3 at most.
std::vector<COLORREF> ThumbPicture(int frames) {
  std::vector<COLORREF> px;
  for (int y = 0; y < kThumbH; ++y)
    for (int x = 0; x < kThumbW * frames; ++x) px.push_back(kFrames[x / kThumbW]);
  return px;
}

struct Scroll {
  UINT code;
  UINT pos;
};

class CSliderHost : public CDialog {
 public:
  explicit CSliderHost(DialogTemplate& t) : m_template(t) {}
  BOOL Make() { return CreateIndirect(&m_template.tmpl, nullptr); }
  CSkinSliderCtrl m_slider;
  // Kept in order of arrival, because the tests look at the first, the last and the last but one
  // entry.
  std::vector<Scroll> scrolls;
  std::vector<UINT> codes() const {
    std::vector<UINT> c;
    for (const Scroll& s : scrolls) c.push_back(s.code);
    return c;
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEST_SLIDER, m_slider);
  }
  // Horizontal and vertical messages go into the same list, so a test reads it alike for both
  // directions.
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { scrolls.push_back({nSBCode, nPos}); }
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { scrolls.push_back({nSBCode, nPos}); }
  DECLARE_MESSAGE_MAP()

 private:
  DialogTemplate& m_template;
};

BEGIN_MESSAGE_MAP(CSliderHost, CDialog)
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

class SkinSliderCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override { qvtest::ResetUiState(); }
  void TearDown() override {
    // The host is still null when a test never called Make, as the one that builds a thumb on its
    // own.
    if (host) host->DestroyWindow();
  }

  // A slider set up as its owner does: pictures, thumb, range 0-100, line size 0, position 50.
  CSkinSliderCtrl& Make(DWORD style = 0, int thumbFrames = 3, int offset = 0) {
    // Replacing the template frees the one the previous host refers to, so tests that call Make in
    // a loop destroy the old window first.
    tmpl = std::make_unique<DialogTemplate>(
        200, 60,
        std::vector<AFX_DIALOG_ITEM>{AFX_DIALOG_ITEM{TRACKBAR_CLASS, "", 0, IDC_TEST_SLIDER,
                                                     (DWORD)(WS_CHILD | WS_VISIBLE | style), 0, 6, 6, 150, 12, 0}});
    host = std::make_unique<CSliderHost>(*tmpl);
    EXPECT_TRUE(host->Make());
    CSkinSliderCtrl& s = host->m_slider;
    s.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    s.SetThumbOffset(offset);
    if (style & TBS_VERT) {
      // A vertical slider gets no channel pictures and so no size from them; it is sized by hand
      // with width and height swapped.
      s.SetWindowPos(nullptr, 0, 0, kChannelH, kChannelW, SWP_NOMOVE | SWP_NOZORDER);
    } else {
      s.SetChannelImages(IDB_AFTER, IDB_BEFORE);
    }
    // Indexed by frame count less one, so thumbFrames must be 1 to 3.
    const UINT thumbs[] = {IDB_THUMB1, IDB_THUMB2, IDB_THUMB3};
    s.CreateThumb(thumbs[thumbFrames - 1], kThumbW, kThumbH);
    s.SetRange(0, 100);
    s.SetLineSize(0);
    s.SetPos(50);
    host->ShowWindow(SW_SHOW);
    qvtest::Pump();
    return s;
  }
  CSkinThumbWnd& Thumb() { return host->m_slider.GetThumb(); }
  // Gives the thumb window's real place in slider coordinates, as opposed to GetSkinThumbRect,
  // which tells where the slider wants it. The two are compared after pumping.
  CRect ThumbPlacement() {
    CRect r;
    Thumb().GetWindowRect(&r);
    host->m_slider.ScreenToClient(&r);
    return r;
  }

  // Declared before the template and the host, so the pictures are registered before Make uses
  // their ids and outlast the slider.
  RegisteredBitmap after{IDB_AFTER, kChannelW, kChannelH, AfterPicture()};
  RegisteredBitmap before{IDB_BEFORE, kChannelW, kChannelH, kBefore};
  RegisteredBitmap thumb1{IDB_THUMB1, kThumbW, kThumbH, ThumbPicture(1)};
  RegisteredBitmap thumb2{IDB_THUMB2, kThumbW * 2, kThumbH, ThumbPicture(2)};
  RegisteredBitmap thumb3{IDB_THUMB3, kThumbW * 3, kThumbH, ThumbPicture(3)};
  std::unique_ptr<DialogTemplate> tmpl;
  std::unique_ptr<CSliderHost> host;
};

TEST_F(SkinSliderCtrlTest, TakesTheBeforePicturesSizeAndMakesOneThumbWithItsTip) {
  CSkinSliderCtrl& s = Make();
  CRect rc;
  s.GetClientRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(kChannelW, kChannelH));
  HWND first = s.GetThumbWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(::GetParent(first), s.m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(first));
  EXPECT_EQ(Thumb().GetDlgCtrlID(), 0);
  // One tool is the slider and the other the thumb window, so the tip also shows while the pointer
  // is over the thumb.
  EXPECT_EQ(s.GetToolTip().GetToolCount(), 2);
  EXPECT_EQ(s.GetToolTip().GetDelayTime(TTDT_INITIAL), 100);
  // A second thumb, or one without a picture, is refused.
  s.CreateThumb(IDB_THUMB1, kThumbW, kThumbH);
  s.CreateThumb(0, kThumbW, kThumbH);
  EXPECT_EQ(s.GetThumbWindow(), first);
  // The picture of the refused call has one frame, so 3 frames prove that the first strip is still
  // in use.
  EXPECT_EQ(Thumb().GetImage()->GetFrameCount(), 3);
}

TEST_F(SkinSliderCtrlTest, ThumbSitsWhereTheNativeThumbIsCentredAcrossTheOffset) {
  // The native thumb is 10 wide on a channel of 80 - 10: its left edge is (pos - min) * 70 /
  // (max - min); the 9-wide thumb window keeps that left edge ((9 - 10) / 2 is 0), the 12-high
  // one across a vertical bar starts one lower ((12 - 10) / 2).
  struct Case {
    DWORD style;
    int min, max, pos, offset;
    // The offset moves the thumb across the channel, down on a horizontal slider and right on a
    // vertical one. For the vertical row at 50 with offset 2, the native top 35 becomes 36 by
    // centring and the left edge becomes 2, which gives {2, 36, 11, 48}. Position 150 in a range
    // to 100 is held at the end, so the left edge is 70.
    CRect native, placed;
  } cases[] = {
      {0, 0, 100, 50, 0, {35, 0, 45, 12}, {35, 0, 44, 12}},
      {0, 0, 100, 0, 1, {0, 0, 10, 12}, {0, 1, 9, 13}},
      {0, 0, 100, 100, 10, {70, 0, 80, 12}, {70, 10, 79, 22}},
      {0, 10, 20, 13, 0, {21, 0, 31, 12}, {21, 0, 30, 12}},
      {0, 0, 100, 150, 0, {70, 0, 80, 12}, {70, 0, 79, 12}},
      {TBS_VERT, 0, 100, 50, 2, {0, 35, 12, 45}, {2, 36, 11, 48}},
      {TBS_VERT, 0, 100, 0, 0, {0, 0, 12, 10}, {0, 1, 9, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " range " << c.min << "-" << c.max << " pos " << c.pos);
    CSkinSliderCtrl& s = Make(c.style, 3, c.offset);
    s.SetRange(c.min, c.max, TRUE);
    s.SetPos(c.pos);
    CRect n;
    s.GetThumbRect(&n);
    EXPECT_EQ(n, c.native);
    EXPECT_EQ(s.GetSkinThumbRect(), c.placed);
    // For a vertical slider only the computed rectangle is checked, not the window.
    if (!(c.style & TBS_VERT)) {
      qvtest::PumpUntil([&] { return ThumbPlacement() == c.placed; });
      EXPECT_EQ(ThumbPlacement(), c.placed);
    }
    host->DestroyWindow();
  }
}

TEST_F(SkinSliderCtrlTest, ChannelPicturesStopAtTheThumbAtBothEnds) {
  struct Case {
    int pos;
    int thumbLeft;
  } cases[] = {{0, 0}, {50, 35}, {100, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pos " << c.pos);
    CSkinSliderCtrl& s = Make();
    s.SetPos(c.pos);
    qvtest::PumpUntil([&] { return ThumbPlacement().left == c.thumbLeft; });
    qvtest::GrabbedWindow pic(&s);
    ASSERT_EQ(pic.Width(), kChannelW);
    for (int x = 0; x < kChannelW; ++x) {
      SCOPED_TRACE(testing::Message() << "x " << x);
      // At position 50 columns 0 to 34 show the before picture, 35 to 43 the thumb and 44 to 79
      // the after picture. The latter is expected at its own x, so it must be uncovered in place
      // and not start anew at the thumb. At position 100 only column 79 is left for it.
      COLORREF want = x < c.thumbLeft ? kBefore : x < c.thumbLeft + kThumbW ? kFrames[0] : AfterAt(x);
      EXPECT_EQ(pic.At(x, 6), want);
    }
    host->DestroyWindow();
  }
}

TEST_F(SkinSliderCtrlTest, TipShowsThePositionAsAPercentageOnBothTools) {
  CSkinSliderCtrl& s = Make();
  // The range is 0 to 100, so position and percentage are the same number here.
  for (int pos : {50, 0, 100}) {
    s.SetPos(pos);
    s.UpdatePositionTip();
    CString want;
    want.Format("%d%%", pos);
    CString onSlider, onThumb;
    s.GetToolTip().GetText(onSlider, &s);
    s.GetToolTip().GetText(onThumb, &Thumb());
    EXPECT_EQ(onSlider, want);
    EXPECT_EQ(onThumb, want);
  }
}

TEST_F(SkinSliderCtrlTest, WheelMovesAPlainTrackBarButNotTheSkinSlider) {
  CSkinSliderCtrl& s = Make();
  CSliderCtrl plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 110, 60), host.get(), 1140));
  plain.SetRange(0, 100);
  plain.SetLineSize(5);
  plain.SetPos(50);
  // The skin slider gets the same line size as the plain one, so that it stays at 50 because it
  // ignores the wheel and not because a step is 0.
  s.SetLineSize(5);
  struct Case {
    CSliderCtrl* slider;
    short delta;
    // A notch is 120 and moves by the line size, upwards to lower positions. The plain slider's
    // rows follow on: 50 - 5 = 45, then two notches back, 45 + 10 = 55.
    int pos;
  } cases[] = {{&plain, 120, 45}, {&plain, -240, 55}, {&s, 120, 50}, {&s, -240, 50}};
  for (const Case& c : cases) {
    // The cast to WORD keeps the bits of a negative delta in the upper half of wParam.
    c.slider->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)c.delta), MAKELPARAM(20, 5));
    EXPECT_EQ(c.slider->GetPos(), c.pos) << "delta " << c.delta;
  }
  plain.DestroyWindow();
}

// A page is a fifth of the range, so Page Down goes from 50 to 70 and Page Up to 30. An arrow with
// line size 0 must send no code at all, not even the closing one.
TEST_F(SkinSliderCtrlTest, KeysStepByLineAndPage) {
  CSkinSliderCtrl& s = Make();
  struct Case {
    int line;
    UINT vk;
    int pos;
    std::vector<UINT> codes;
  } cases[] = {
      // The owner's line size of 0: the arrows do nothing.
      {0, VK_RIGHT, 50, {}},
      {0, VK_LEFT, 50, {}},
      {3, VK_RIGHT, 53, {TB_LINEDOWN, TB_ENDTRACK}},
      {3, VK_UP, 47, {TB_LINEUP, TB_ENDTRACK}},
      {0, VK_NEXT, 70, {TB_PAGEDOWN, TB_ENDTRACK}},
      {0, VK_PRIOR, 30, {TB_PAGEUP, TB_ENDTRACK}},
      {0, VK_HOME, 0, {TB_TOP, TB_ENDTRACK}},
      {0, VK_END, 100, {TB_BOTTOM, TB_ENDTRACK}},
  };
  for (const Case& c : cases) {
    // The position is set back before the list is cleared, so nothing this might report counts for
    // the key.
    s.SetPos(50);
    s.SetLineSize(c.line);
    host->scrolls.clear();
    // Only the key press is sent, so TB_ENDTRACK has to come without waiting for the key to be
    // released.
    s.SendMessage(WM_KEYDOWN, c.vk, 0);
    EXPECT_EQ(s.GetPos(), c.pos) << "key " << c.vk;
    EXPECT_EQ(host->codes(), c.codes) << "key " << c.vk;
  }
}

TEST_F(SkinSliderCtrlTest, DraggingTheThumbMovesThePositionAndTellsTheOwner) {
  struct Case {
    int toX;  // where the pointer is let go, in the slider, after a press at the thumb's x 4
    // The thumb starts with its left edge at 35, so the press at its x 4 is x 39 in the slider.
    // Letting go at 53 puts the left edge at 49, and 49 * 100 / 70 is 70. The points 200 and -50
    // lie beyond the ends and give 100 and 0, while 39 is no movement.
    int pos;
  } cases[] = {{53, 70}, {200, 100}, {-50, 0}, {39, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to " << c.toX);
    CSkinSliderCtrl& s = Make();
    qvtest::MouseMove(&Thumb(), 4, 6);
    qvtest::MousePress(&Thumb(), 4, 6);
    // The press lands on the thumb but the slider takes the capture, which is why the move and the
    // release below are sent to the slider.
    EXPECT_EQ(::GetCapture(), s.m_hWnd);
    qvtest::MouseMove(&s, c.toX, 6, true);
    qvtest::MouseRelease(&s, c.toX, 6);
    EXPECT_EQ(s.GetPos(), c.pos);
    EXPECT_EQ(::GetCapture(), nullptr);
    ASSERT_FALSE(host->scrolls.empty());
    EXPECT_EQ(host->scrolls.back().code, (UINT)TB_ENDTRACK);
    // A drag ends with two messages, the final position and then the end of tracking, so the
    // position is the last entry but one.
    const Scroll& done = host->scrolls[host->scrolls.size() - 2];
    EXPECT_EQ(done.code, (UINT)TB_THUMBPOSITION);
    EXPECT_EQ(done.pos, (UINT)c.pos);
    // A drag back to the starting point changes nothing, so no tracking message is required for
    // it.
    if (c.pos != 50) {
      EXPECT_EQ(host->scrolls.front().code, (UINT)TB_THUMBTRACK);
      EXPECT_EQ(host->scrolls.front().pos, (UINT)c.pos);
    }
    CString tip;
    s.GetToolTip().GetText(tip, &s);
    CString want;
    want.Format("%d%%", c.pos);
    EXPECT_EQ(tip, want);
    const CRect placed = s.GetSkinThumbRect();
    qvtest::PumpUntil([&] { return ThumbPlacement() == placed; });
    EXPECT_EQ(ThumbPlacement(), placed);
    host->DestroyWindow();
  }
}

TEST_F(SkinSliderCtrlTest, PressOnTheChannelPagesTowardsThePointerUntilTheThumbIsThere) {
  CSkinSliderCtrl& s = Make();
  // A click beside the thumb: one page of a fifth of the range.
  qvtest::MouseClick(&s, 2, 6);
  // At 30 the thumb's left edge is 21 and the pointer at 2 is still beside it, but a short click
  // gives one page only.
  EXPECT_EQ(s.GetPos(), 30);
  EXPECT_EQ(host->codes(), (std::vector<UINT>{TB_PAGEUP, TB_ENDTRACK}));
  // Held down, it repeats (30, 50, 70, 90, 100) and stops under the pointer.
  host->scrolls.clear();
  qvtest::MousePress(&s, 78, 6);
  // The first page comes with the press itself, before any message is pumped; the later ones need
  // the pump.
  EXPECT_EQ(s.GetPos(), 50);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return s.GetPos() == 100; }));
  // Waits on with the button held, to show that paging has ended. At 90 the native thumb covers 63
  // to 73 and x 78 is still beyond it; at 100 it covers 70 to 80 and the pointer is on it.
  qvtest::Pump(250);
  EXPECT_EQ(s.GetPos(), 100);
  qvtest::MouseRelease(&s, 78, 6);
  EXPECT_EQ(host->codes(), (std::vector<UINT>{TB_PAGEDOWN, TB_PAGEDOWN, TB_PAGEDOWN, TB_PAGEDOWN, TB_ENDTRACK}));
}

TEST_F(SkinSliderCtrlTest, CursorsOfSliderAndThumbShowWhenSet) {
  CSkinSliderCtrl& s = Make();
  HCURSOR hand = LoadHandCursor();
  ASSERT_NE(hand, nullptr);
  // System cursors are shared, so loading the same one twice yields the same handle and the two
  // can be compared.
  EXPECT_EQ(hand, ::LoadCursor(nullptr, IDC_HAND));
  s.SetCursor(hand);
  Thumb().SetCursor(hand);
  struct Case {
    CWnd* over;
    int x;
  } cases[] = {{&s, 70}, {&Thumb(), 4}};
  // The arrow is set again before each move, so the hand left by the first case cannot make the
  // second one pass. With the thumb at 35 to 44, x 70 is bare channel.
  for (const Case& c : cases) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    qvtest::MouseMove(c.over, c.x, 6);
    EXPECT_EQ(::GetCursor(), hand) << "x " << c.x;
  }
}

// A thumb on its own, without handing its mouse on: its frame under the mouse, pressed and
// released, and its command to the parent.
class CCommandCounter : public CWnd {
 public:
  int commands = 0;
  HWND from = nullptr;
  // At 100 x 60 the parent is much larger than the thumb, which leaves room to move the mouse off
  // it.
  BOOL Make() { return CreateEx(0, nullptr, "thumb", WS_POPUP | WS_VISIBLE, 200, 150, 100, 60, nullptr, nullptr); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word is the id given to the thumb in Create, and lParam carries the window that sent
    // the command.
    if (LOWORD(wParam) == 7) ++commands, from = reinterpret_cast<HWND>(lParam);
    return TRUE;
  }
};

// Follows one thumb through hover, press, release and leave for several strip lengths and modes.
// The frame number and the pixel are checked at every stage, since the number can exceed what the
// strip holds.
TEST_F(SkinSliderCtrlTest, ThumbFramesFollowItsStripAndItsMode) {
  struct Case {
    int frames;
    BOOL toggle, onPress;
    // In the plain three-frame strip 0 is rest, 1 hover and 2 pressed. A strip of two has no
    // pressed frame and goes back to 0 while the button is down.
    int hover, pressed, released, left;
    // Tells when the command is sent: 1 if it comes with the press, 0 if it waits for the release.
    // The total is 1 either way, so a thumb that reported the press must not report the release
    // too.
    int commandsAfterPress;
    BOOL latched;
  } cases[] = {
      {1, FALSE, FALSE, 0, 0, 0, 0, 0, FALSE},
      {2, FALSE, FALSE, 1, 0, 1, 0, 0, FALSE},
      {3, FALSE, FALSE, 1, 2, 1, 0, 0, FALSE},
      {3, FALSE, TRUE, 1, 2, 1, 0, 1, FALSE},
      // A latched thumb keeps its pressed frame when released and when the mouse leaves.
      {3, TRUE, FALSE, 1, 2, 2, 2, 0, TRUE},
      // A strip too short for the pressed frame shows its last one rather than nothing.
      {2, TRUE, FALSE, 1, 0, 0, 2, 0, TRUE},
  };
  const UINT ids[] = {IDB_THUMB1, IDB_THUMB2, IDB_THUMB3};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, toggle " << c.toggle << ", on press " << c.onPress);
    CCommandCounter parent;
    ASSERT_TRUE(parent.Make());
    CSkinThumbWnd t;
    ASSERT_TRUE(t.Create(WS_CHILD | WS_VISIBLE, &parent, 7));
    t.SetImage(ids[c.frames - 1], kThumbW, kThumbH);
    t.SetToggleMode(c.toggle);
    t.SetNotifyOnPress(c.onPress);
    CRect rc;
    t.GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(kThumbW, kThumbH));
    qvtest::Pump();
    // Limits the frame number to the strip's last one, as the thumb does when drawing: the
    // two-frame toggle row ends at frame 2 and must show the colour of frame 1.
    auto shows = [&](int f) { return qvtest::GrabPixel(&t, 4, 6) == kFrames[std::min(f, c.frames - 1)]; };
    EXPECT_TRUE(shows(0));
    qvtest::MouseMove(&t, 4, 6);
    // Hover and leave are waited for by pumping, while the pressed and released frames are checked
    // straight after the input.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return t.GetFrame() == c.hover; }));
    EXPECT_TRUE(shows(c.hover));
    qvtest::MousePress(&t, 4, 6);
    EXPECT_EQ(t.GetFrame(), c.pressed);
    EXPECT_TRUE(shows(c.pressed));
    EXPECT_EQ(parent.commands, c.commandsAfterPress);
    qvtest::MouseRelease(&t, 4, 6);
    EXPECT_EQ(t.GetFrame(), c.released);
    EXPECT_TRUE(shows(c.released));
    EXPECT_EQ(t.IsLatched(), c.latched);
    EXPECT_EQ(parent.commands, 1);
    EXPECT_EQ(parent.from, t.m_hWnd);
    // The point (60, 40) lies outside the 9 x 12 thumb, so this move makes the mouse leave it.
    qvtest::MouseMove(&parent, 60, 40);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return t.GetFrame() == c.left; }));
    EXPECT_TRUE(shows(c.left));
    t.DestroyWindow();
    parent.DestroyWindow();
  }
}

TEST(SkinSliderPictures, TheProgramsThumbAndChannelPicturesLoad) {
  qvtest::ResetUiState();
  // The channels hold the 12-pixel thumb that the control bar places 10 pixels down.
  struct Case {
    UINT id;
    // A frame size of 0 x 0 makes the whole picture one frame, as the two channel rows expect.
    // Their height of 27 has room for the thumb, which ends at 10 + 12 = 22.
    int frameW, frameH, frames, height;
  } cases[] = {{482, 9, 12, 3, 12}, {713, 0, 0, 1, 27}, {483, 0, 0, 1, 27}};
  for (const Case& c : cases) {
    CSkinImageStrip strip(c.id, c.frameW, c.frameH, FALSE);
    EXPECT_EQ(strip.GetFrameCount(), c.frames) << c.id;
    EXPECT_EQ(strip.GetFrameHeight(), c.height) << c.id;
  }
}

}  // namespace
