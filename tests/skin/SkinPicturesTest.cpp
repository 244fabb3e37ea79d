// The skin pictures the build draws: sizes, shapes and a clean key colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "gdi/Gdi.h"
#include "skin/SkinBitmap.h"

namespace {

struct Entry {
  int id;
  std::string file;
  int w, h;
};

std::vector<Entry> Manifest() {
  std::vector<Entry> out;
  std::ifstream in(std::string(QV_BINARY_DIR) + "/skins/skins.txt");
  Entry e;
  while (in >> e.id >> e.file >> e.w >> e.h) out.push_back(e);
  return out;
}

// Pictures whose shape is smaller than the picture: the compact frame keeps only its own part of
// the frame's 1000 x 600 window.
constexpr int kCompactFrame = 173;
constexpr SIZE kCompactShape = {488, 423};

SIZE ShapeOf(const Entry& e) { return e.id == kCompactFrame ? kCompactShape : SIZE{e.w, e.h}; }

HBITMAP Load(const Entry& e) {
  std::string path = std::string(QV_BINARY_DIR) + "/skins/" + e.file;
  return (HBITMAP)LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
}

TEST(SkinPictures, EveryPictureHasItsSizeAndOnlyExactKeyPixelsAreCut) {
  auto entries = Manifest();
  ASSERT_GE(entries.size(), 18u);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.file);
    HBITMAP hbm = Load(e);
    ASSERT_NE(hbm, nullptr);
    BITMAP bm{};
    GetObject(hbm, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, e.w);
    EXPECT_EQ(bm.bmHeight, e.h);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // The tolerant cut and the exact cut agree: no pixel lies near magenta without being magenta.
    HRGN tolerant = BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    HRGN exact = BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, 0);
    ASSERT_NE(tolerant, nullptr);
    EXPECT_TRUE(EqualRgn(tolerant, exact));
    RECT box{};
    GetRgnBox(tolerant, &box);
    EXPECT_EQ(box.right - box.left, ShapeOf(e).cx);
    EXPECT_EQ(box.bottom - box.top, ShapeOf(e).cy);
    DeleteObject(tolerant);
    DeleteObject(exact);
    DeleteObject(hbm);
  }
}

TEST(SkinPictures, WindowsAndButtonsHaveRoundedCornersCutAway) {
  for (const Entry& e : Manifest()) {
    // Slider channels fill their rectangle, and so do the pictures a page shows on a picture
    // static (the genre pictures, the search picture and the game header).
    const std::vector<int> filled = {713, 483, 670, 671, 672, 673, 674, 676, 677, 678, 679, 680, 681, 687};
    if (std::find(filled.begin(), filled.end(), e.id) != filled.end()) continue;
    SCOPED_TRACE(e.file);
    HBITMAP hbm = Load(e);
    HRGN r = BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    const SIZE shape = ShapeOf(e);
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    EXPECT_FALSE(PtInRegion(r, shape.cx - 1, shape.cy - 1));
    EXPECT_TRUE(PtInRegion(r, shape.cx / 2, shape.cy / 2));
    DeleteObject(r);
    DeleteObject(hbm);
  }
  // The large skin carries the title close buttons of the message box at (323, 5) and of the about
  // box at (400, 6), both 19 x 15: every pixel under them belongs to the window.
  for (const Entry& e : Manifest()) {
    if (e.id != 512) continue;
    HBITMAP hbm = Load(e);
    HRGN r = BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    for (POINT at : {POINT{323, 5}, POINT{400, 6}}) {
      SCOPED_TRACE(at.x);
      for (int y = at.y; y < at.y + 15; ++y)
        for (int x = at.x; x < at.x + 19; ++x) ASSERT_TRUE(PtInRegion(r, x, y)) << x << "," << y;
    }
    DeleteObject(r);
    DeleteObject(hbm);
  }
}

TEST(SkinPictures, TheCompactFrameKeepsOnlyTheCompactLayout) {
  for (const Entry& e : Manifest()) {
    if (e.id != kCompactFrame) continue;
    HBITMAP hbm = Load(e);
    HRGN r = BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    struct Place {
      const char* what;
      RECT rc;
      bool kept;
    } places[] = {
        {"the player screen", {4, 22, 484, 382}, true},
        {"the bar", {4, 384, 484, 419}, true},
        {"the title buttons", {427, 5, 482, 20}, true},
        {"the radio player button", {561, 26, 683, 125}, false},
        {"the promotion button", {683, 26, 805, 125}, false},
        {"the normal player screen beyond", {490, 125, 995, 554}, false},
        {"the normal bar beyond", {4, 430, 995, 590}, false},
        {"the normal title buttons", {937, 5, 992, 20}, false},
    };
    for (const Place& p : places) {
      SCOPED_TRACE(p.what);
      int inside = 0, all = 0;
      for (int y = p.rc.top; y < p.rc.bottom; ++y)
        for (int x = p.rc.left; x < p.rc.right; ++x) ++all, inside += PtInRegion(r, x, y) ? 1 : 0;
      EXPECT_EQ(inside, p.kept ? all : 0);
    }
    DeleteObject(r);
    DeleteObject(hbm);
  }
}

}  // namespace
