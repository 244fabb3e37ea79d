/*
 * Builds the inputs of the skin tests in memory: pixel vectors become bitmaps that stay registered
 * under an id while a guard object lives, and item lists become dialog templates whose tmpl can go
 * to CreateIndirect. The item helpers fill such a list, and ChildRect measures a child once its
 * dialog exists.
 */
#include "skin/SkinTestSupport.h"

#include "gdi/BitmapResource.h"
#include "helpers/Bitmaps.h"
#include "ui/Ui.h"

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
  // Points into this object's own items, so the vector must not be resized or replaced afterwards;
  // an empty list gives null and a count of 0.
  tmpl.pItems = items.empty() ? nullptr : items.data();
  tmpl.nItems = (UINT)items.size();
}

AFX_DIALOG_ITEM ButtonItem(UINT id, short x, short y, short cx, short cy) {
  return AFX_DIALOG_ITEM{"BUTTON", "Press", 0, id, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, x, y, cx, cy, 0};
}

AFX_DIALOG_ITEM StaticItem(UINT id, LPCSTR text, DWORD style, short x, short y, short cx, short cy) {
  return AFX_DIALOG_ITEM{"STATIC", text, 0, id, (DWORD)(WS_CHILD | WS_VISIBLE | style), 0, x, y, cx, cy, 0};
}

CRect ChildRect(CWnd* dlg, CWnd* child) {
  CRect rc;
  child->GetWindowRect(&rc);
  dlg->ScreenToClient(&rc);
  return rc;
}

}  // namespace qvtest
