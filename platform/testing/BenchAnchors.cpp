/*
 * Reference workloads for measurements: building a region from a bitmap's pixels, counting how
 * often an event loop goes to sleep or a QTimer ticks, and running bare Qt loops. The counting
 * functions spin a local event loop for the given time and take their own quit timer's share off
 * the result. They and the bare timer loop need an application object to exist already, while
 * RunBareWindowLoop creates its own.
 */
#include "testing/BenchAnchors.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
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
  // Each channel's band of the key's colours: key less and plus the tolerance.
  int lo[3], hi[3];
};

CRegionAnchor::CRegionAnchor(HBITMAP hbm, COLORREF key, COLORREF tolerance) : m_impl(new Impl{qvgdi::ImageOf(hbm), {}, {}}) {
  const int keys[3] = {GetRValue(key), GetGValue(key), GetBValue(key)};
  const int tols[3] = {GetRValue(tolerance), GetGValue(tolerance), GetBValue(tolerance)};
  // The band is cut to 0..255: a key of 250 with tolerance 10 gives 240 to 255.
  for (int c = 0; c < 3; ++c) {
    m_impl->lo[c] = std::max(0, keys[c] - tols[c]);
    m_impl->hi[c] = std::min(255, keys[c] + tols[c]);
  }
}

CRegionAnchor::~CRegionAnchor() = default;

// Collects the pixels outside the key's band as runs one pixel high, row by row, makes a region of
// them and returns its rectangle count.
int CRegionAnchor::Build() const {
  const QImage& img = m_impl->image;
  const int* lo = m_impl->lo;
  const int* hi = m_impl->hi;
  auto isKey = [&](QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return r >= lo[0] && r <= hi[0] && g >= lo[1] && g <= hi[1] && b >= lo[2] && b <= hi[2];
  };
  std::vector<QRect> runs;
  for (int y = 0; y < img.height(); ++y) {
    // Reads each pixel as a 32-bit QRgb, so the image must be in such a format.
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (isKey(row[x])) continue;
      // In a row five wide with key colour at 0 and 4, this gives one run at x 1 of width 3. The
      // inner loop stops on a key pixel or the row's end, so the outer step skips nothing that
      // belongs to a run.
      int x0 = x;
      while (x < img.width() && !isKey(row[x])) ++x;
      runs.emplace_back(x0, y, x - x0, 1);
    }
  }
  QRegion r;
  // setRects needs rectangles sorted by y and then x without overlap, which the scan order
  // provides.
  r.setRects(runs.data(), (int)runs.size());
  return r.rectCount();
}

struct CWakeCounter::Impl {
  int count = 0;
  QMetaObject::Connection connection;
};

CWakeCounter::CWakeCounter() : m_impl(new Impl) {
  Impl* impl = m_impl.get();
  // aboutToBlock is emitted each time the loop is about to sleep. The lambda holds the Impl
  // pointer, so the destructor must disconnect before Impl is freed.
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
  // An idle loop blocks once, waiting for the quit timer; that 1 is taken off and leaves 0.
  return std::max(0, counter.Count() - 1);
}

namespace {

class CTimerTickCounter : public QObject {
 public:
  int count = 0;

 protected:
  // Installed on the application, it sees events before their receivers do; returning false lets
  // them through. Timer events sent to objects other than a QTimer are not counted.
  bool eventFilter(QObject* o, QEvent* e) override {
    // Timers only: the web engine's message pump ticks as its pages work.
    if (e->type() == QEvent::Timer && qobject_cast<QTimer*>(o)) ++count;
    return false;
  }
};

}  // namespace

int TimerTicksOver(int ms) {
  QEventLoop loop;
  QTimer end;
  // A real QTimer, so that its tick passes the filter and the 1 taken off below is right.
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
  CTimerTickCounter counter;
  QCoreApplication::instance()->installEventFilter(&counter);
  end.start(ms);
  loop.exec();
  QCoreApplication::instance()->removeEventFilter(&counter);
  return std::max(0, counter.count - 1);  // the end's own tick
}

// argc is a reference because QApplication keeps it and needs it valid for its whole life.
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
    // Both timers share the count: periods 10 and 25 with nTicks 3 end at about 25 ms, after ticks
    // at 10, 20 and 25. At least one tick is awaited even for nTicks 0.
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
