// Skinned dialogs seen through the X server's own pixels: the window is cut to its skin's
// shape (the root window shows through every key-coloured pixel), and the message box as the
// user sees it, saved as screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "gdi/BitmapResource.h"
#include "helpers/Bitmaps.h"
#include "skin/QuovantaMessageDlg.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinableDialog.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

constexpr UINT IDB_SHAPE_SKIN = 60901;
constexpr int kW = 260, kH = 180;
const std::string kShots = QV_BINARY_DIR "/screenshots/";

// A skin of our own: a rounded body with a round hole and a bite out of one corner, a gradient
// inside, and pixels just off the key (kept) and inside the tolerance band (cut) along a row.
std::vector<COLORREF> ShapeSkin() {
  std::vector<COLORREF> px((size_t)kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double dx = std::max(0, std::max(18 - x, x - (kW - 19))), dy = std::max(0, std::max(18 - y, y - (kH - 19)));
      bool outside = dx * dx + dy * dy > 18 * 18;
      bool hole = (x - 180) * (x - 180) + (y - 90) * (y - 90) < 30 * 30;
      bool bite = x > kW - 50 && y < 40 && (x - kW) * (x - kW) + y * y < 50 * 50;
      COLORREF c = RGB(30 + x / 4, 40 + y / 4, 70 + (x + y) / 8);
      if (outside || hole || bite) c = RGB(255, 0, 255);
      // Near the key: 8 off in every channel is still the key, 9 off is not.
      if (y == 140 && x >= 40 && x < 60) c = RGB(247, 8, 247);
      if (y == 140 && x >= 60 && x < 80) c = RGB(246, 9, 246);
      px[(size_t)y * kW + x] = c;
    }
  }
  return px;
}

bool IsCut(COLORREF c) {
  return std::abs((int)GetRValue(c) - 255) <= 8 && GetGValue(c) <= 8 && std::abs((int)GetBValue(c) - 255) <= 8;
}

class CShapeDialog : public CSkinableDialog {
 public:
  CShapeDialog() : CSkinableDialog(0, nullptr) {
    m_tmpl.cx = 200;
    m_tmpl.cy = 100;
    m_tmpl.dwStyle = WS_POPUP | DS_SETFONT;
    m_tmpl.pszCaption = "";
    m_tmpl.pszFontFace = "Verdana";
    m_tmpl.wPointSize = 9;
  }
  BOOL Make() { return CreateIndirect(&m_tmpl, nullptr); }

 private:
  AFX_DIALOG_TEMPLATE m_tmpl{};
};

// The pixels of a bitmap resource of the program, top row first.
std::vector<COLORREF> ResourcePixels(UINT id, int* w, int* h) {
  const BYTE* data = nullptr;
  DWORD size = 0;
  std::vector<COLORREF> px;
  if (!qvgdi::FindBitmapResource(nullptr, id, &data, &size)) return px;
  qvtest::Picture img = qvtest::Picture::FromBmp(data, size);
  *w = img.Width();
  *h = img.Height();
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) px.push_back(img.At(x, y));
  return px;
}

TEST(SkinnedDialog, IsCutToItsSkinsShapeOnTheRealScreen) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  struct Case {
    const char* what;
    UINT id;
    const char* shot;
  } cases[] = {
      {"a hole, a bite and pixels at the edge of the key band", IDB_SHAPE_SKIN, "skinned-dialog-shape.png"},
      {"the small message box skin", 504, "skinned-dialog.png"},
  };
  qvgdi::RegisterBitmapResource(IDB_SHAPE_SKIN, qvtest::MakeBmp24(kW, kH, ShapeSkin()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    const std::vector<COLORREF> skin = ResourcePixels(c.id, &w, &h);
    ASSERT_FALSE(skin.empty());
    // Apart from the other x11 tests' windows, which may be on the screen at the same time.
    const int x0 = 700, y0 = 80;
    qvtest::Picture before = qvtest::GrabScreen();
    ASSERT_FALSE(before.IsNull());

    CShapeDialog dlg;
    ASSERT_TRUE(dlg.Make());
    ASSERT_TRUE(dlg.SetSkin(c.id, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE));
    dlg.SetWindowPos(nullptr, x0, y0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOWNA);
    qvtest::Picture after;
    const COLORREF probe = skin[(size_t)(h / 2) * w + w / 3];
    auto painted = [&] {
      after = qvtest::GrabScreen();
      return after.At(x0 + w / 3, y0 + h / 2) == probe;
    };
    ASSERT_TRUE(qvtest::PumpUntil(painted, 5000));
    qvtest::Pump(200);
    after = qvtest::GrabScreen();
    std::filesystem::create_directories(kShots);
    after.Copy(x0 - 20, y0 - 20, w + 40, h + 40).Save(kShots + c.shot);

    int cut = 0, wrongCut = 0, wrongKept = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        COLORREF px = skin[(size_t)y * w + x];
        COLORREF now = after.At(x0 + x, y0 + y);
        if (IsCut(px)) {
          ++cut;
          if (now != before.At(x0 + x, y0 + y)) ++wrongCut;
        } else if (now != px) {
          ++wrongKept;
        }
      }
    }
    EXPECT_GT(cut, 100);
    EXPECT_EQ(wrongCut, 0);
    EXPECT_EQ(wrongKept, 0);
    dlg.DestroyWindow();
    qvtest::Pump(100);
  }
  qvgdi::UnregisterBitmapResource(IDB_SHAPE_SKIN);
}

TEST(SkinnedDialog, MessageBoxScreenshots) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  qvtest::ResetUiState();
  struct Case {
    int style;
    const char* text;
    const char* file;
    int w, h;
  } cases[] = {
      {0, "The selected channel could not be found. Your database may be out of date. Kindly update the channel "
          "database by clicking on the 'Globe' button on the bottom bar.",
       "messagebox-style0.png", 350, 180},
      {1, "", "messagebox-style1.png", 430, 235},
  };
  // Below the shape test's corner of the screen: the x11 tests may run side by side.
  const int bx = 640, by = 500;
  // A desktop to put the message box on for its screenshots.
  qvtest::Backdrop backdrop(bx, by, 560, 360);
  qvtest::Pump(200);
  const qvtest::Picture desk = qvtest::GrabScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const int x = bx + (560 - c.w) / 2, y = by + (360 - c.h) / 2;
    CQuovantaMessageDlg box(nullptr, c.text, y, x, c.style);
    bool saved = false;
    qvtest::ModalAnswers::RunWith([&](CWnd* dlg) {
      qvtest::Pump(300);
      qvtest::Picture shot = qvtest::GrabScreen();
      CRect rc;
      dlg->GetWindowRect(&rc);
      EXPECT_EQ(rc.TopLeft(), CPoint(x, y));
      // A corner of the box is cut away: the backdrop shows there.
      EXPECT_EQ(shot.At(x, y), desk.At(x, y));
      EXPECT_NE(shot.At(x + c.w / 2, y + c.h / 2), desk.At(x + c.w / 2, y + c.h / 2));
      saved = shot.Copy(bx, by, 560, 360).Save(kShots + c.file);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(16022, BN_CLICKED));
    });
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    EXPECT_TRUE(saved);
  }
}

}  // namespace
