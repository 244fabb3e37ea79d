// Cutting a window's shape from its skin: BitmapToRegion on the frame skin, beside the anchor of
// a plain scan of the same picture into a Qt region in one call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "skin/SkinBitmap.h"
#include "testing/BenchAnchors.h"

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
  const qvtest::CRegionAnchor anchor(FrameSkin(), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  for (auto _ : state) benchmark::DoNotOptimize(anchor.Build());
}
BENCHMARK(BM_AnchorQtRuns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  {
    // Both cut the same shape: the same rectangles once the runs are joined.
    HRGN ours = BitmapToRegion(FrameSkin(), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    const DWORD bytes = GetRegionData(ours, 0, nullptr);
    std::vector<char> data(bytes);
    GetRegionData(ours, bytes, reinterpret_cast<RGNDATA*>(data.data()));
    DeleteObject(ours);
    const qvtest::CRegionAnchor anchor(FrameSkin(), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    qvtest::ExpectSameResult("rectangles of the frame's shape",
                             (long long)reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount, anchor.Build());
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
