#include "skin/SkinTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QWindow>
#include <QWidget>

#include "gdi/BitmapResource.h"
#include "helpers/Bitmaps.h"
#include "ui/Ui.h"
#include "ui/WindowImpl.h"

namespace qvtest {

RegisteredBitmap::RegisteredBitmap(UINT id, int w, int h, COLORREF fill, bool (*cut)(int, int)) : m_id(id) {
  std::vector<COLORREF> px((size_t)w * h, fill);
  if (cut)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (cut(x, y)) px[(size_t)y * w + x] = kKey;
  qvgdi::RegisterBitmapResource(id, MakeBmp24(w, h, px));
}

RegisteredBitmap::RegisteredBitmap(UINT id, int w, int h, const std::vector<COLORREF>& pixels) : m_id(id) {
  qvgdi::RegisterBitmapResource(id, MakeBmp24(w, h, pixels));
}

RegisteredBitmap::~RegisteredBitmap() { qvgdi::UnregisterBitmapResource(m_id); }

DialogTemplate::DialogTemplate(short cx, short cy, std::vector<AFX_DIALOG_ITEM> children) : items(std::move(children)) {
  tmpl.bExtended = FALSE;
  tmpl.x = 0;
  tmpl.y = 0;
  tmpl.cx = cx;
  tmpl.cy = cy;
  tmpl.dwStyle = WS_POPUP | DS_SETFONT;
  tmpl.pszCaption = "";
  tmpl.pszFontFace = "Verdana";
  tmpl.wPointSize = 9;
  tmpl.pItems = items.empty() ? nullptr : items.data();
  tmpl.nItems = (UINT)items.size();
}

AFX_DIALOG_ITEM ButtonItem(UINT id, short x, short y, short cx, short cy) {
  return AFX_DIALOG_ITEM{"BUTTON", "Press", 0, id, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, x, y, cx, cy, 0};
}

AFX_DIALOG_ITEM StaticItem(UINT id, LPCSTR text, DWORD style, short x, short y, short cx, short cy) {
  return AFX_DIALOG_ITEM{"STATIC", text, 0, id, (DWORD)(WS_CHILD | WS_VISIBLE | style), 0, x, y, cx, cy, 0};
}

void MouseDoubleClick(CWnd* pWnd, int x, int y) {
  QWidget* w = qvui::WidgetOf(pWnd->GetSafeHwnd());
  if (!w) return;
  QWidget* top = w->window();
  top->winId();
  QWindow* win = top->windowHandle();
  QPointF local = QPointF(w->mapTo(top, QPoint(x, y)));
  QPointF global = QPointF(win->mapToGlobal(local.toPoint()));
  QCursor::setPos(global.toPoint());
  const struct {
    QEvent::Type type;
    Qt::MouseButtons buttons;
  } steps[] = {{QEvent::MouseButtonPress, Qt::LeftButton},
               {QEvent::MouseButtonRelease, Qt::NoButton},
               {QEvent::MouseButtonPress, Qt::LeftButton},
               {QEvent::MouseButtonDblClick, Qt::LeftButton},
               {QEvent::MouseButtonRelease, Qt::NoButton}};
  for (const auto& s : steps) {
    QMouseEvent e(s.type, local, local, global, Qt::LeftButton, s.buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &e);
  }
}

COLORREF GrabPixel(CWnd* pWnd, int x, int y) {
  QWidget* w = qvui::WidgetOf(pWnd->GetSafeHwnd());
  if (!w) return CLR_INVALID;
  QImage img = w->grab(QRect(x, y, 1, 1)).toImage().convertToFormat(QImage::Format_RGB32);
  QRgb p = img.pixel(0, 0);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace qvtest

namespace qvtest {

GrabbedWindow::GrabbedWindow(CWnd* pWnd) {
  QWidget* w = qvui::WidgetOf(pWnd->GetSafeHwnd());
  if (!w) return;
  QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  m_width = img.width();
  m_height = img.height();
  m_pixels.resize((size_t)m_width * m_height);
  for (int y = 0; y < m_height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < m_width; ++x) m_pixels[(size_t)y * m_width + x] = RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
  }
}

COLORREF GrabbedWindow::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  return m_pixels[(size_t)y * m_width + x];
}

bool GrabbedWindow::Save(const char* path) const {
  QImage img(m_width, m_height, QImage::Format_RGB32);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      COLORREF c = At(x, y);
      img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  QDir().mkpath(QFileInfo(QString::fromUtf8(path)).absolutePath());
  return img.save(QString::fromUtf8(path), "PNG");
}

}  // namespace qvtest
