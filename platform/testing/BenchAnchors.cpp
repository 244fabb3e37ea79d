#include "testing/BenchAnchors.h"

#include <QImage>
#include <QRegion>

#include <vector>

#include "gdi/GdiInternal.h"

namespace qvtest {

struct CRegionAnchor::Impl {
  QImage image;
  QRgb key;
};

CRegionAnchor::CRegionAnchor(HBITMAP hbm, COLORREF key)
    : m_impl(new Impl{qvgdi::ImageOf(hbm), qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFFu}) {}

CRegionAnchor::~CRegionAnchor() = default;

int CRegionAnchor::Build() const {
  const QImage& img = m_impl->image;
  const QRgb key = m_impl->key;
  std::vector<QRect> runs;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if ((row[x] & 0xFFFFFF) == key) continue;
      int x0 = x;
      while (x < img.width() && (row[x] & 0xFFFFFF) != key) ++x;
      runs.emplace_back(x0, y, x - x0, 1);
    }
  }
  QRegion r;
  r.setRects(runs.data(), (int)runs.size());
  return r.rectCount();
}

}  // namespace qvtest
