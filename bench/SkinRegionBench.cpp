// Cutting a window's shape from its skin: BitmapToRegion on the frame skin, beside the anchor of
// a plain scan of the same picture into a Qt region in one call.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QRegion>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "gdi/GdiInternal.h"
#include "skin/SkinBitmap.h"

namespace {

const std::string kFrame = std::string(QV_BENCH_SKIN_DIR) + "/frame_normal.bmp";

HBITMAP FrameSkin() {
  static HBITMAP h = (HBITMAP)LoadImage(nullptr, kFrame.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  return h;
}

void BM_BitmapToRegion(benchmark::State& state) {
  HBITMAP hbm = FrameSkin();
  for (auto _ : state) {
    HRGN r = BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    benchmark::DoNotOptimize(r);
    DeleteObject(r);
  }
}
BENCHMARK(BM_BitmapToRegion)->Unit(benchmark::kMillisecond);

// Anchor: the picture already in memory as a Qt image, its runs handed to QRegion at once.
void BM_AnchorQtRuns(benchmark::State& state) {
  QImage img = qvgdi::ImageOf(FrameSkin());
  for (auto _ : state) {
    std::vector<QRect> runs;
    for (int y = 0; y < img.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        if ((row[x] & 0xFFFFFF) == 0xFF00FF) continue;
        int x0 = x;
        while (x < img.width() && (row[x] & 0xFFFFFF) != 0xFF00FF) ++x;
        runs.emplace_back(x0, y, x - x0, 1);
      }
    }
    QRegion r;
    r.setRects(runs.data(), (int)runs.size());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_AnchorQtRuns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
