// The animated GIF control: the block parser on whole, damaged and unusual GIFs, the frames it
// cuts out with their place, delay and disposal, the picture the animation leaves on the control,
// and the loads from a file, a resource and non-GIF data.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "skin/AnimatedGifCtrl.h"
#include "skin/SkinTestSupport.h"
#include "system/GlobalMemory.h"
#include "system/Resources.h"
#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

using Bytes = std::vector<BYTE>;

// The four colours of the test GIFs' global table, by index.
const COLORREF kPalette[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(250, 250, 0)};

struct FrameLayout {
  int left, top, width, height;
  BYTE colour;        // palette index the whole frame is painted in
  int delay = 0;      // hundredths of a second
  int disposal = 0;
  bool control = true;  // preceded by a graphic control extension
};

void Put16(Bytes& b, int v) {
  b.push_back((BYTE)(v & 0xFF));
  b.push_back((BYTE)(v >> 8));
}

// Image data of one colour: LZW with 2-bit codes, a clear code before every two pixels so that
// the code width stays at 3 bits.
Bytes SolidImageData(int pixels, BYTE colour) {
  std::vector<int> codes;
  for (int i = 0; i < pixels; ++i) {
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(colour);
  }
  codes.push_back(5);
  Bytes packed;
  unsigned acc = 0;
  int bits = 0;
  for (int c : codes) {
    acc |= (unsigned)c << bits;
    bits += 3;
    while (bits >= 8) {
      packed.push_back((BYTE)(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) packed.push_back((BYTE)acc);
  Bytes out{2};  // minimum code size
  for (size_t i = 0; i < packed.size(); i += 255) {
    size_t n = std::min<size_t>(255, packed.size() - i);
    out.push_back((BYTE)n);
    out.insert(out.end(), packed.begin() + i, packed.begin() + i + n);
  }
  out.push_back(0);
  return out;
}

const Bytes kApplicationBlock = [] {
  Bytes b{0x21, 0xFF, 0x0B};
  for (char c : std::string("NETSCAPE2.0")) b.push_back((BYTE)c);
  Bytes loop{0x03, 0x01, 0x00, 0x00, 0x00};
  b.insert(b.end(), loop.begin(), loop.end());
  return b;
}();
const Bytes kCommentBlock{0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00};

Bytes FrameBlocks(const FrameLayout& f) {
  Bytes b;
  if (f.control) {
    b = {0x21, 0xF9, 0x04, (BYTE)(f.disposal << 2)};
    Put16(b, f.delay);
    b.push_back(0);
    b.push_back(0);
  }
  b.push_back(0x2C);
  Put16(b, f.left);
  Put16(b, f.top);
  Put16(b, f.width);
  Put16(b, f.height);
  b.push_back(0);
  Bytes data = SolidImageData(f.width * f.height, f.colour);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes GifHeader(int width, int height) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  Put16(b, width);
  Put16(b, height);
  b.push_back(0x81);  // a global table of 4 colours
  b.push_back(0);
  b.push_back(0);
  for (COLORREF c : kPalette) {
    b.push_back(GetRValue(c));
    b.push_back(GetGValue(c));
    b.push_back(GetBValue(c));
  }
  return b;
}

Bytes MakeGif(int width, int height, const std::vector<FrameLayout>& frames, const Bytes& before = {}) {
  Bytes b = GifHeader(width, height);
  b.insert(b.end(), before.begin(), before.end());
  for (const FrameLayout& f : frames) {
    Bytes fb = FrameBlocks(f);
    b.insert(b.end(), fb.begin(), fb.end());
  }
  b.push_back(0x3B);
  return b;
}

// A 24-bit BMP of one colour.
Bytes MakeBmp(int width, int height, COLORREF colour) {
  int stride = (width * 3 + 3) & ~3;
  int size = 54 + stride * height;
  Bytes b(size, 0);
  auto put32 = [&b](int at, int v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = &b[54 + y * stride + x * 3];
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
    }
  return b;
}

class CGifHost : public CDialog {
 public:
  explicit CGifHost(qvtest::DialogTemplate& t) : m_template(t) {}
  BOOL Make() { return CreateIndirect(&m_template.tmpl, nullptr); }

 private:
  qvtest::DialogTemplate& m_template;
};

// The control's picture as it stands, read through a copy taken under its lock.
class CShownPicture {
 public:
  explicit CShownPicture(CAnimatedGifCtrl& ctrl) : m_hBitmap(ctrl.CopyPicture()) {
    m_hDC = CreateCompatibleDC(nullptr);
    m_hOld = SelectObject(m_hDC, m_hBitmap);
  }
  ~CShownPicture() {
    SelectObject(m_hDC, m_hOld);
    DeleteDC(m_hDC);
    if (m_hBitmap) DeleteObject(m_hBitmap);
  }
  bool IsNull() const { return !m_hBitmap; }
  COLORREF At(int x, int y) const { return GetPixel(m_hDC, x, y); }

 private:
  HBITMAP m_hBitmap;
  HDC m_hDC;
  HGDIOBJ m_hOld;
};

class AnimatedGifCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(host.Make());
    ASSERT_TRUE(gif.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 5, 15, 15), &host, 1214));
    host.ShowWindow(SW_SHOW);
    qvtest::Pump();
  }
  void TearDown() override { host.DestroyWindow(); }

  BOOL LoadBytes(const Bytes& data) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, data.size());
    std::memcpy(GlobalLock(h), data.data(), data.size());
    GlobalUnlock(h);
    BOOL ok = gif.Load(h, (DWORD)data.size());
    GlobalFree(h);
    return ok;
  }

  // Pumps until the picture satisfies the test (the animation runs on its own thread).
  template <class F>
  bool PumpUntilPicture(F&& test) {
    return qvtest::PumpUntil([&] {
      CShownPicture shown(gif);
      return !shown.IsNull() && test(shown);
    }, 5000);
  }

  qvtest::DialogTemplate tmpl{200, 100};
  CGifHost host{tmpl};
  CAnimatedGifCtrl gif;
};

TEST(AnimatedGifCtrlWait, ShortAndMissingDelaysShowTheFrameForATenthOfASecond) {
  struct Case {
    int delay;
    DWORD waitMs;
  } cases[] = {{0, 100}, {1, 100}, {4, 100}, {5, 50}, {10, 100}, {250, 2500}};
  for (const Case& c : cases) {
    CGifFrame frame;
    frame.m_nDelay = c.delay;
    EXPECT_EQ(CAnimatedGifCtrl::FrameWaitMs(frame), c.waitMs) << "delay " << c.delay;
  }
}

TEST(AnimatedGifCtrlFields, PackedBitsReadAsLaidOut) {
  TGIFLSDescriptor lsd{0xF5};  // 1 111 0 101
  EXPECT_EQ(lsd.GetColorTableFlag(), 1);
  EXPECT_EQ(lsd.GetColorResolution(), 8);
  EXPECT_EQ(lsd.GetSortFlag(), 0);
  EXPECT_EQ(lsd.GetColorTableSizeBits(), 5);
  TGIFControlExt gce{0x0D};  // 000 011 0 1
  EXPECT_EQ(gce.GetDisposalMethod(), 3);
  EXPECT_EQ(gce.GetUserInputFlag(), 0);
  EXPECT_EQ(gce.GetTransparencyFlag(), 1);
  TGIFImageDescriptor id{0xA3};  // 1 0 1 00 011
  EXPECT_EQ(id.GetLocalColorTableFlag(), 1);
  EXPECT_EQ(id.GetInterlaceFlag(), 0);
  EXPECT_EQ(id.GetSortFlag(), 1);
  EXPECT_EQ(id.GetColorTableSizeBits(), 3);
}

TEST_F(AnimatedGifCtrlTest, LoadsWholeGifsAndRefusesThoseWithoutAPicture) {
  const std::vector<FrameLayout> three{{0, 0, 8, 8, 0, 10, 1}, {2, 2, 4, 4, 1, 0, 2}, {0, 0, 8, 8, 2, 3, 3}};
  Bytes withTrailerAfterControl = GifHeader(8, 8);
  for (BYTE b : Bytes{0x21, 0xF9, 0x04, 0, 0, 0, 0, 0, 0x3B}) withTrailerAfterControl.push_back(b);
  struct Case {
    const char* name;
    Bytes data;
    BOOL loads;
    int frames;  // GetFrameCount
  } cases[] = {
      {"one image", MakeGif(8, 8, {{0, 0, 8, 8, 1}}), TRUE, 0},
      {"one image without control extension", MakeGif(8, 8, {{0, 0, 8, 8, 1, 0, 0, false}}), TRUE, 0},
      {"three frames", MakeGif(8, 8, three), TRUE, 3},
      {"application and comment blocks first", MakeGif(8, 8, three, kApplicationBlock), TRUE, 3},
      {"comment between frames",
       [&] {
         Bytes b = MakeGif(8, 8, {three[0]});
         b.pop_back();
         b.insert(b.end(), kCommentBlock.begin(), kCommentBlock.end());
         Bytes f = FrameBlocks(three[1]);
         b.insert(b.end(), f.begin(), f.end());
         b.push_back(0x3B);
         return b;
       }(),
       TRUE, 2},
      {"header and trailer only", MakeGif(8, 8, {}), FALSE, 0},
      {"control extension then trailer", withTrailerAfterControl, FALSE, 0},
      {"unknown block first", [] { Bytes b = GifHeader(8, 8); b.push_back(0x99); return b; }(), FALSE, 0},
      {"empty logical screen", MakeGif(0, 0, three), FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadBytes(c.data), c.loads);
    EXPECT_TRUE(gif.IsGIF() || !c.loads);
    EXPECT_EQ(gif.GetFrameCount(), c.frames);
    EXPECT_EQ(gif.IsAnimatedGIF(), c.frames > 1);
    EXPECT_EQ(gif.GetBackgroundColor(), c.loads ? ::GetSysColor(COLOR_BTNFACE) : 0x00FFFFFFu);
  }
}

TEST_F(AnimatedGifCtrlTest, DamagedGifsNeverReadPastTheirData) {
  // Every cut of an animated GIF, and a chain of sub-blocks whose sizes run past the end: the
  // parser stops inside the data; what loads has only whole frames.
  const Bytes whole = MakeGif(8, 8, {{0, 0, 8, 8, 0, 10, 1}, {2, 2, 4, 4, 1, 0, 2}, {0, 0, 8, 8, 2, 3, 3}},
                              kApplicationBlock);
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    Bytes part(whole.begin(), whole.begin() + cut);
    LoadBytes(part);
    EXPECT_LE(gif.GetFrameCount(), 3);
  }
  Bytes overrun = GifHeader(8, 8);
  for (BYTE b : Bytes{0x21, 0xFE, 0xFF, 'x'}) overrun.push_back(b);
  EXPECT_FALSE(LoadBytes(overrun));
  // A size past the block itself is refused before anything is read.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, whole.size());
  std::memcpy(GlobalLock(h), whole.data(), whole.size());
  GlobalUnlock(h);
  EXPECT_FALSE(gif.Load(h, (DWORD)whole.size() + 100));
  GlobalFree(h);
}

TEST_F(AnimatedGifCtrlTest, FramesCarryPlaceSizeDelayAndDisposalInOrder) {
  const std::vector<FrameLayout> layouts{
      {0, 0, 16, 12, 0, 7, 1}, {3, 5, 6, 4, 1, 0, 2}, {10, 1, 5, 9, 2, 300, 3}, {1, 2, 3, 4, 3, 2, 0, false}};
  ASSERT_TRUE(LoadBytes(MakeGif(16, 12, layouts, kApplicationBlock)));
  EXPECT_EQ(gif.GetSize().cx, 16);
  EXPECT_EQ(gif.GetSize().cy, 12);
  ASSERT_EQ(gif.GetFrames().size(), layouts.size());
  for (size_t i = 0; i < layouts.size(); ++i) {
    SCOPED_TRACE(i);
    const CGifFrame& f = gif.GetFrames()[i];
    EXPECT_EQ(f.m_nLeft, layouts[i].left);
    EXPECT_EQ(f.m_nTop, layouts[i].top);
    EXPECT_EQ(f.m_nWidth, layouts[i].width);
    EXPECT_EQ(f.m_nHeight, layouts[i].height);
    EXPECT_EQ(f.m_nDelay, layouts[i].control ? layouts[i].delay : 0);
    EXPECT_EQ(f.m_nDisposal, layouts[i].control ? layouts[i].disposal : 0);
  }
  // The window takes the logical screen's size.
  CRect rc;
  gif.GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 16);
  EXPECT_EQ(rc.Height(), 12);
}

TEST_F(AnimatedGifCtrlTest, OneImageIsDrawnOnceWithoutAThread) {
  EXPECT_FALSE(gif.Draw());  // nothing loaded
  ASSERT_TRUE(LoadBytes(MakeGif(6, 4, {{0, 0, 6, 4, 3}})));
  {
    CShownPicture before(gif);
    EXPECT_EQ(before.At(2, 2), ::GetSysColor(COLOR_MENU));
  }
  EXPECT_TRUE(gif.Draw());
  EXPECT_FALSE(gif.IsAnimating());
  {
    CShownPicture shown(gif);
    EXPECT_EQ(shown.At(0, 0), kPalette[3]);
    EXPECT_EQ(shown.At(5, 3), kPalette[3]);
  }
  // An image smaller than its screen is drawn where it lies, at its own size.
  ASSERT_TRUE(LoadBytes(MakeGif(6, 4, {{4, 1, 2, 2, 2}})));
  EXPECT_TRUE(gif.Draw());
  CShownPicture partial(gif);
  EXPECT_EQ(partial.At(4, 1), kPalette[2]);
  EXPECT_EQ(partial.At(5, 2), kPalette[2]);
  EXPECT_EQ(partial.At(3, 1), ::GetSysColor(COLOR_MENU));
  EXPECT_EQ(partial.At(4, 3), ::GetSysColor(COLOR_MENU));
  ASSERT_TRUE(LoadBytes(MakeGif(6, 4, {{0, 0, 6, 4, 3}})));
  EXPECT_TRUE(gif.Draw());
  // Painting copies the picture to the window.
  qvtest::GrabbedWindow shot(&gif);
  EXPECT_EQ(shot.Width(), 6);
  EXPECT_EQ(shot.At(3, 2), kPalette[3]);
}

TEST_F(AnimatedGifCtrlTest, PartialFramesLandUnscaledAndAreDisposedAsTheySay) {
  // Frame 0 fills the picture red and stays; frame 1 (green, at 2,2) is cleared to the background
  // after its time; frame 2 (yellow, at 6,4) gives back what was under it; frame 3 (blue, at 8,0)
  // is shown for a long time.
  ASSERT_TRUE(LoadBytes(MakeGif(12, 8, {{0, 0, 12, 8, 0, 0, 1}, {2, 2, 3, 3, 1, 0, 2}, {6, 4, 2, 2, 3, 0, 3},
                                        {8, 0, 2, 2, 2, 60000, 1}})));
  ASSERT_TRUE(gif.SetBackgroundColor(RGB(1, 2, 3)));
  EXPECT_FALSE(gif.Draw());  // an animation draws on its own thread
  ASSERT_TRUE(PumpUntilPicture([](const CShownPicture& p) { return p.At(8, 0) == kPalette[2]; }));
  EXPECT_TRUE(gif.IsAnimating());
  CShownPicture shown(gif);
  struct Probe {
    int x, y;
    COLORREF colour;
  } probes[] = {
      {0, 0, kPalette[0]},   {11, 7, kPalette[0]},                        // frame 0 left in place
      {2, 2, RGB(1, 2, 3)},  {4, 4, RGB(1, 2, 3)},  {5, 5, kPalette[0]},  // frame 1 cleared, unscaled
      {6, 4, kPalette[0]},   {7, 5, kPalette[0]},                        // frame 2 restored
      {8, 0, kPalette[2]},   {9, 1, kPalette[2]},   {10, 0, kPalette[0]}, {8, 2, kPalette[0]},  // frame 3 at its size
  };
  for (const Probe& p : probes) EXPECT_EQ(shown.At(p.x, p.y), p.colour) << p.x << "," << p.y;

  // Stopping ends frame 3's long wait at once and keeps its picture.
  gif.Stop();
  EXPECT_FALSE(gif.IsAnimating());
  CShownPicture kept(gif);
  EXPECT_EQ(kept.At(8, 0), kPalette[2]);
  EXPECT_EQ(kept.At(0, 0), kPalette[0]);
}

TEST_F(AnimatedGifCtrlTest, TheLoopStartsAgainFromACleanBackground) {
  // Two frames that only add to the picture: without clearing, green would stay for good once
  // drawn. After the loop comes round, frame 0 is shown on the background alone.
  ASSERT_TRUE(LoadBytes(MakeGif(8, 8, {{0, 0, 2, 2, 2, 0, 1}, {6, 6, 2, 2, 1, 0, 1}})));
  ASSERT_TRUE(gif.Draw() == FALSE && gif.IsAnimating());
  bool sawGreen = false;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  ASSERT_TRUE(PumpUntilPicture([&](const CShownPicture& p) {
    if (p.At(6, 6) == kPalette[1]) {
      sawGreen = true;
      return false;
    }
    return sawGreen && p.At(0, 0) == kPalette[2] && p.At(6, 6) == face;
  }));
  gif.Stop();
}

TEST_F(AnimatedGifCtrlTest, UnloadAndDestroyStopTheAnimation) {
  const Bytes data = MakeGif(8, 8, {{0, 0, 8, 8, 0, 60000, 1}, {0, 0, 8, 8, 1, 60000, 1}});
  ASSERT_TRUE(LoadBytes(data));
  gif.Draw();
  EXPECT_FALSE(gif.Draw());  // a second start while it runs changes nothing
  gif.UnLoad();
  EXPECT_FALSE(gif.IsAnimating());
  EXPECT_FALSE(gif.IsGIF());
  EXPECT_EQ(gif.GetBackgroundColor(), 0x00FFFFFFu);
  EXPECT_FALSE(gif.SetBackgroundColor(RGB(9, 9, 9)));

  // A new load stops the running one; so does the window's end, and the control's.
  ASSERT_TRUE(LoadBytes(data));
  gif.Draw();
  ASSERT_TRUE(LoadBytes(data));
  EXPECT_FALSE(gif.IsAnimating());
  gif.Draw();
  gif.DestroyWindow();
  EXPECT_FALSE(gif.IsAnimating());
  auto* dropped = new CAnimatedGifCtrl;
  ASSERT_TRUE(dropped->Create("", WS_CHILD, CRect(0, 0, 4, 4), &host, 1215));
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, data.size());
  std::memcpy(GlobalLock(h), data.data(), data.size());
  GlobalUnlock(h);
  ASSERT_TRUE(dropped->Load(h, (DWORD)data.size()));
  GlobalFree(h);
  dropped->Draw();
  delete dropped;  // joins the thread before the memory goes
}

TEST_F(AnimatedGifCtrlTest, OtherPicturesLoadWholeInTheirScreenSize) {
  ASSERT_TRUE(LoadBytes(MakeBmp(10, 6, RGB(10, 120, 230))));
  EXPECT_FALSE(gif.IsGIF());
  EXPECT_EQ(gif.GetFrameCount(), 0);
  EXPECT_EQ(gif.GetSize().cx, 10);
  EXPECT_EQ(gif.GetSize().cy, 6);
  EXPECT_TRUE(gif.Draw());
  CShownPicture shown(gif);
  EXPECT_EQ(shown.At(0, 0), RGB(10, 120, 230));
  EXPECT_EQ(shown.At(9, 5), RGB(10, 120, 230));
  // Data that decodes as nothing loads nothing.
  EXPECT_FALSE(LoadBytes(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}));
  EXPECT_FALSE(gif.Draw());
}

TEST_F(AnimatedGifCtrlTest, LoadsFromAResourceAndFromAFile) {
  const Bytes data = MakeGif(8, 8, {{0, 0, 8, 8, 0, 10, 1}, {0, 0, 8, 8, 1, 10, 1}});
  const AFX_RESOURCE_ENTRY entries[] = {
      {0, "GIF", 693, nullptr, 0, data.data(), (DWORD)data.size(), nullptr}};
  const AFX_RESOURCE_TABLE table{0, nullptr, 0, entries, 1};
  HINSTANCE module = AfxCreateResourceModule("/opt/q/gif.dll", &table);
  HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(module);
  EXPECT_TRUE(gif.LoadFromResource(MAKEINTRESOURCE(693), "GIF"));
  EXPECT_EQ(gif.GetFrameCount(), 2);
  EXPECT_FALSE(gif.LoadFromResource(MAKEINTRESOURCE(694), "GIF"));
  AfxSetResourceHandle(previous);
  AfxFreeResourceModule(module);

  char dirTemplate[] = "/tmp/qv-gif-XXXXXX";
  ASSERT_TRUE(mkdtemp(dirTemplate));
  const std::filesystem::path dir(dirTemplate);
  const std::string path = (dir / "loading.gif").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), (std::streamsize)data.size());
  EXPECT_TRUE(gif.LoadFromFile(path.c_str()));
  EXPECT_EQ(gif.GetFrameCount(), 2);
  std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
  EXPECT_FALSE(gif.LoadFromFile(path.c_str()));  // empty
  EXPECT_FALSE(gif.LoadFromFile((dir / "missing.gif").string().c_str()));
  std::filesystem::remove_all(dir);
}

}  // namespace
