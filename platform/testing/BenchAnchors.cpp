#include "testing/BenchAnchors.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <algorithm>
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

struct CWakeCounter::Impl {
  int count = 0;
  QMetaObject::Connection connection;
};

CWakeCounter::CWakeCounter() : m_impl(new Impl) {
  Impl* impl = m_impl.get();
  impl->connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                      [impl] { ++impl->count; });
}

CWakeCounter::~CWakeCounter() { QObject::disconnect(m_impl->connection); }

int CWakeCounter::Count() const { return m_impl->count; }

int WakeUpsOver(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  CWakeCounter counter;
  loop.exec();
  return std::max(0, counter.Count() - 1);
}

int RunBareWindowLoop(int& argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(400, 300);
  window.show();
  return app.exec();
}

int RunBareTimerLoop(unsigned nPeriodA, unsigned nPeriodB, int nTicks) {
  QEventLoop loop;
  QTimer a, b;
  int n = 0;
  auto tick = [&] {
    if (++n >= nTicks) loop.exit();
  };
  QObject::connect(&a, &QTimer::timeout, tick);
  QObject::connect(&b, &QTimer::timeout, tick);
  a.start((int)nPeriodA);
  b.start((int)nPeriodB);
  loop.exec();
  return n;
}

}  // namespace qvtest
