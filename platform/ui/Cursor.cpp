#include "ui/Cursor.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPointer>

#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "gdi/GdiInternal.h"
#include "system/Resources.h"
#include "ui/WindowImpl.h"

namespace {

struct QvCursor {
  Qt::CursorShape shape = Qt::ArrowCursor;
  QCursor custom;
  bool isCustom = false;
  bool stock = false;
};

std::mutex g_lock;
HCURSOR g_current = nullptr;
bool g_currentSet = false;
int g_showCount = 0;
int g_waitCount = 0;

QvCursor* Of(HCURSOR h) { return reinterpret_cast<QvCursor*>(h); }

HCURSOR Stock(Qt::CursorShape shape) {
  // Stock cursors live as long as the process; a handle once given out stays valid.
  static std::map<int, std::unique_ptr<QvCursor>> stock;
  std::unique_ptr<QvCursor>& c = stock[shape];
  if (!c) {
    c = std::make_unique<QvCursor>();
    c->shape = shape;
    c->stock = true;
  }
  return reinterpret_cast<HCURSOR>(c.get());
}

QCursor QtCursorOf(HCURSOR h) {
  QvCursor* c = Of(h);
  if (!c) return QCursor(Qt::BlankCursor);
  return c->isCustom ? c->custom : QCursor(c->shape);
}

}  // namespace

namespace qvui {

HCURSOR StockCursor(LPCSTR id) {
  switch ((UINT)(ULONG_PTR)id) {
    case 32512: return Stock(Qt::ArrowCursor);
    case 32513: return Stock(Qt::IBeamCursor);
    case 32514: return Stock(Qt::WaitCursor);
    case 32515: return Stock(Qt::CrossCursor);
    case 32516: return Stock(Qt::UpArrowCursor);
    case 32642: return Stock(Qt::SizeFDiagCursor);
    case 32643: return Stock(Qt::SizeBDiagCursor);
    case 32644: return Stock(Qt::SizeHorCursor);
    case 32645: return Stock(Qt::SizeVerCursor);
    case 32646: return Stock(Qt::SizeAllCursor);
    case 32648: return Stock(Qt::ForbiddenCursor);
    case 32649: return Stock(Qt::PointingHandCursor);
    case 32650: return Stock(Qt::BusyCursor);
    case 32651: return Stock(Qt::WhatsThisCursor);
  }
  return nullptr;
}

Qt::CursorShape ShapeOf(HCURSOR h) {
  QvCursor* c = Of(h);
  if (!c) return Qt::BlankCursor;
  return c->isCustom ? Qt::BitmapCursor : c->shape;
}

// What the counters and the current cursor call for: the pointer hidden while the display
// counter is below 0, the wait cursor while one is on, else the current cursor; none when the
// program has set no cursor at all.
struct Wanted {
  bool override = false;
  Qt::CursorShape shape = Qt::ArrowCursor;
  HCURSOR custom = nullptr;  // a loaded picture; shape is then Qt::BitmapCursor
  bool operator==(const Wanted& o) const {
    return override == o.override && shape == o.shape && custom == o.custom;
  }
};

Wanted WantedNow() {
  Wanted w;
  std::lock_guard<std::mutex> guard(g_lock);
  w.override = true;
  if (g_showCount < 0) {
    w.shape = Qt::BlankCursor;
  } else if (g_waitCount > 0) {
    w.shape = Qt::WaitCursor;
  } else if (g_currentSet) {
    w.shape = ShapeOf(g_current);
    if (w.shape == Qt::BitmapCursor) w.custom = g_current;
  } else {
    w.override = false;
  }
  return w;
}

// The cursor of one application (tests make one after another), which it takes with it: what is
// on the screen, and whether a later apply is posted. Qt puts a cursor on every native window and
// flushes the display connection for each, so a cursor set again (a button sets its own on every
// mouse move) must cost nothing. It also watches for the pointer coming over a widget that is no
// window of the program's (a web page's view): such a widget shows its own cursor, as such a
// window answers WM_SETCURSOR itself, so the cursor the program set ends there. Without that a
// hand left by a button, or by a click the program made itself, stayed over the whole page until
// the pointer crossed one of the program's windows.
class CursorState : public QObject {
 public:
  // The current application's, on its thread; nullptr when there is no window library's
  // application or this is another thread.
  static CursorState* Of() {
    static QPointer<CursorState> state;
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || !IsUiThread()) return nullptr;
    if (!state || state->parent() != app) {
      state = new CursorState(app);
      app->installEventFilter(state);
    }
    return state;
  }

  void Put(const Wanted& w) {
    if (w == m_shown) return;
    if (w.override) {
      const QCursor c = w.custom ? QtCursorOf(w.custom) : QCursor(w.shape);
      if (m_shown.override)
        QApplication::changeOverrideCursor(c);
      else
        QApplication::setOverrideCursor(c);
    } else if (m_shown.override) {
      QApplication::restoreOverrideCursor();
    }
    m_shown = w;
  }

  // Puts w on the screen when the event loop runs next (what is wanted then).
  void PutLater(const Wanted& w) {
    if (w == m_shown || m_posted) return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          m_posted = false;
          Put(WantedNow());
        },
        Qt::QueuedConnection);
  }

  // A picture destroyed while on screen: a later one may come at its address, and must still be
  // put on the screen.
  void Forget(HCURSOR h) {
    if (m_shown.custom == h) m_shown.shape = Qt::CustomCursor;  // matches nothing wanted
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Enter && o->isWidgetType() && !o->property("qvhwnd").isValid()) GiveWay();
    return false;
  }

 private:
  using QObject::QObject;

  static void GiveWay() {
    {
      std::lock_guard<std::mutex> guard(g_lock);
      if (!g_currentSet) return;
      g_currentSet = false;
      g_current = nullptr;
    }
    ApplyCursor();
  }

  Wanted m_shown;
  bool m_posted = false;
};

// Puts what is wanted on screen. The wait cursor and the hidden pointer show at once: the work
// they stand for holds the thread. Any other change shows when the event loop runs next, so a
// wait cursor ended by work that goes on keeps showing while the thread is busy, and the
// changes of one piece of work (a play request sets and ends the wait cursor several times)
// reach the display once.
void ApplyCursor() {
  CursorState* state = CursorState::Of();
  if (!state) return;
  const Wanted w = WantedNow();
  if (w.override && (w.shape == Qt::WaitCursor || w.shape == Qt::BlankCursor))
    state->Put(w);
  else
    state->PutLater(w);
}

QPixmap PixmapOfIcon(HICON h) {
  QvCursor* c = Of(reinterpret_cast<HCURSOR>(h));
  if (!c || !c->isCustom) return QPixmap();
  return c->custom.pixmap();
}

}  // namespace qvui

namespace {

// A cursor or icon of a module: the picture of the first of the types that has the name. Loaded
// pictures are shared, as the system's are: one handle per module, name and type for the life of
// the process, never destroyed by DestroyCursor or DestroyIcon.
HCURSOR LoadPictureOnce(HINSTANCE hInstance, LPCSTR lpName, LPCSTR lpType, LPCSTR lpGroupType);

HCURSOR LoadPicture(HINSTANCE hInstance, LPCSTR lpName, LPCSTR lpType, LPCSTR lpGroupType) {
  static std::mutex lock;
  static std::map<std::tuple<HINSTANCE, std::string, ULONG_PTR>, std::unique_ptr<QvCursor>> loaded;
  std::string name;
  if (IS_INTRESOURCE(lpName)) {
    name = "#" + std::to_string((ULONG_PTR)lpName);
  } else {
    for (const char* p = lpName; *p; ++p) name += (char)std::toupper((unsigned char)*p);
  }
  std::lock_guard<std::mutex> guard(lock);
  auto key = std::make_tuple(hInstance, name, (ULONG_PTR)lpType);
  auto found = loaded.find(key);
  if (found != loaded.end()) return reinterpret_cast<HCURSOR>(found->second.get());
  HCURSOR made = LoadPictureOnce(hInstance, lpName, lpType, lpGroupType);
  if (!made) return nullptr;
  Of(made)->stock = true;
  loaded[key].reset(Of(made));
  return made;
}

HCURSOR LoadPictureOnce(HINSTANCE hInstance, LPCSTR lpName, LPCSTR lpType, LPCSTR lpGroupType) {
  HRSRC res = FindResourceA(hInstance, lpName, lpType);
  if (!res) res = FindResourceA(hInstance, lpName, lpGroupType);
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(hInstance, res);
  const uchar* bytes = static_cast<const uchar*>(LockResource(data));
  DWORD size = SizeofResource(hInstance, res);
  QImage img;
  if (!bytes || !img.loadFromData(bytes, (int)size, qvgdi::PictureFormatOf(bytes, size))) return nullptr;
  auto* c = new QvCursor;
  c->isCustom = true;
  c->custom = QCursor(QPixmap::fromImage(img), 0, 0);
  return reinterpret_cast<HCURSOR>(c);
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (!hInstance || IS_INTRESOURCE(lpCursorName)) {
    if (HCURSOR h = qvui::StockCursor(lpCursorName)) return h;
    if (!hInstance) return nullptr;
  }
  return LoadPicture(hInstance, lpCursorName, RT_CURSOR, RT_GROUP_CURSOR);
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  if (!hInstance) return reinterpret_cast<HICON>(qvui::StockCursor(IDC_ARROW));
  // Icons are kept under the icon types; a cursor of the name will do as well.
  if (HCURSOR h = LoadPicture(hInstance, lpIconName, RT_ICON, RT_GROUP_ICON)) return reinterpret_cast<HICON>(h);
  return LoadCursorA(hInstance, lpIconName);
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR old;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    old = g_current;
    g_current = hCursor;
    g_currentSet = true;
  }
  qvui::ApplyCursor();
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_currentSet ? g_current : qvui::StockCursor(IDC_ARROW);
}

BOOL DestroyCursor(HCURSOR hCursor) {
  QvCursor* c = Of(hCursor);
  if (!c) return FALSE;
  if (c->stock) return TRUE;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_current == hCursor) g_current = qvui::StockCursor(IDC_ARROW);
  }
  // A later picture may come at the same address: what shows is no longer known by it.
  if (qvui::CursorState* state = qvui::CursorState::Of()) state->Forget(hCursor);
  delete c;
  return TRUE;
}

BOOL DestroyIcon(HICON hIcon) { return DestroyCursor(reinterpret_cast<HCURSOR>(hIcon)); }

HICON CopyIcon(HICON hIcon) {
  QvCursor* c = Of(reinterpret_cast<HCURSOR>(hIcon));
  if (!c) return nullptr;
  if (c->stock) return hIcon;
  auto* copy = new QvCursor(*c);
  return reinterpret_cast<HICON>(copy);
}

int ShowCursor(BOOL bShow) {
  int n;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    n = bShow ? ++g_showCount : --g_showCount;
  }
  qvui::ApplyCursor();
  return n;
}

void AfxDoWaitCursor(int nCode) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (nCode > 0) ++g_waitCount;
    else if (nCode < 0 && g_waitCount > 0) --g_waitCount;
  }
  qvui::ApplyCursor();
}

namespace qvui {
// Returns the cursor state to its start (tests).
void ResetCursorState() {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    g_current = nullptr;
    g_currentSet = false;
    g_showCount = 0;
    g_waitCount = 0;
  }
  if (CursorState* state = CursorState::Of()) state->Put(WantedNow());
}
}  // namespace qvui
