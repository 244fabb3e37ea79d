#include "ui/Cursor.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>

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
bool g_override = false;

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

// Puts what the counters and the current cursor call for on screen: the pointer hidden while
// the display counter is below 0, the wait cursor while one is on, else the current cursor.
void ApplyCursor() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !IsUiThread()) return;
  QCursor want;
  bool needOverride = true;
  if (g_showCount < 0)
    want = QCursor(Qt::BlankCursor);
  else if (g_waitCount > 0)
    want = QCursor(Qt::WaitCursor);
  else if (g_currentSet)
    want = QtCursorOf(g_current);
  else
    needOverride = false;
  if (needOverride) {
    if (g_override)
      QApplication::changeOverrideCursor(want);
    else
      QApplication::setOverrideCursor(want);
    g_override = true;
  } else if (g_override) {
    QApplication::restoreOverrideCursor();
    g_override = false;
  }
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
  ApplyCursor();
}
}  // namespace qvui
