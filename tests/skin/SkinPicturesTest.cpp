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
    EXPECT_EQ(box.right - box.left, e.w);
    EXPECT_EQ(box.bottom - box.top, e.h);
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
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    EXPECT_FALSE(PtInRegion(r, e.w - 1, e.h - 1));
    EXPECT_TRUE(PtInRegion(r, e.w / 2, e.h / 2));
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

}  // namespace
