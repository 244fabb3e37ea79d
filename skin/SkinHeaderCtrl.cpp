/*
 * Paints the header from two bitmaps: m_bmBackground, a picture of what lies behind the control,
 * and a black layer carrying white captions. OnEraseBkgnd fills the first and OnPaint joins the
 * two, so an erase has to come before the first paint and after each change of size. The mouse
 * handlers do nothing, which keeps the header from reacting to input.
 */
#include "skin/SkinHeaderCtrl.h"

#include "ui/ClientDC.h"
#include "ui/ListCtrl.h"
#include "ui/PaintDC.h"

namespace {
constexpr COLORREF kCaptionColour = RGB(255, 255, 255);
// A positive height given to CreateFont is the cell height, internal leading included.
constexpr int kCaptionHeight = 14;
constexpr int kCaptionWeight = 900;

// The window whose painting shows under the header: the list is see-through, so its parent's.
CWnd* BackgroundOwner(CWnd* pHeader) {
  CWnd* pParent = pHeader->GetParent();
  // Goes up one level only if the list has a parent itself; otherwise the list is used.
  if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CListCtrl)) && pParent->GetParent()) pParent = pParent->GetParent();
  return pParent;
}
}  // namespace

BEGIN_MESSAGE_MAP(CSkinHeaderCtrl, CHeaderCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSkinHeaderCtrl::CSkinHeaderCtrl() : m_nSortColumn(-1), m_bSortAscending(TRUE) {}

CSkinHeaderCtrl::~CSkinHeaderCtrl() = default;

void CSkinHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Only stores the values: nothing is repainted, and OnPaint draws no sort mark.
void CSkinHeaderCtrl::SetSortIndicator(int nColumn, BOOL bAscending) {
  m_nSortColumn = nColumn;
  m_bSortAscending = bAscending;
}

void CSkinHeaderCtrl::EnsureBackground() {
  CRect rc;
  GetClientRect(&rc);
  BITMAP bm{};
  // A bitmap of the right size is kept with its contents; a new one holds no background until
  // OnEraseBkgnd fills it.
  if (m_bmBackground.GetSafeHandle() && m_bmBackground.GetBitmap(&bm) && bm.bmWidth == rc.Width() &&
      bm.bmHeight == rc.Height())
    return;
  m_bmBackground.DeleteObject();
  CWnd* pParent = GetParent();
  CClientDC dc(pParent ? pParent : this);
  // The sizes are at least 1. A header 0 wide and 20 high gets a 1 x 20 bitmap, which never
  // matches and is made anew on each call.
  m_bmBackground.CreateCompatibleBitmap(&dc, std::max(1, rc.Width()), std::max(1, rc.Height()));
}

BOOL CSkinHeaderCtrl::OnEraseBkgnd(CDC*) {
  CWnd* pOwner = BackgroundOwner(this);
  if (!pOwner) return TRUE;
  EnsureBackground();
  PrintBackgroundUnder(this, pOwner, &m_bmBackground);
  return TRUE;
}

void CSkinHeaderCtrl::OnPaint() {
  // BeginPaint sends any pending WM_ERASEBKGND, so the background is filled before it is copied
  // below.
  CPaintDC dc(this);
  CRect rcClient;
  GetClientRect(&rcClient);
  EnsureBackground();

  // The captions go onto a black layer that is ORed over the background.
  CDC text;
  text.CreateCompatibleDC(&dc);
  CBitmap layer;
  layer.CreateCompatibleBitmap(&dc, std::max(1, rcClient.Width()), std::max(1, rcClient.Height()));
  CBitmap* pOldLayer = text.SelectObject(&layer);
  // Black is 0 in every channel, so ORing it leaves the background unchanged, while the white of
  // the captions turns any colour white.
  text.FillSolidRect(&rcClient, RGB(0, 0, 0));

  CDC back;
  back.CreateCompatibleDC(&dc);
  CBitmap* pOldBack = back.SelectObject(&m_bmBackground);
  dc.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &back, 0, 0, SRCCOPY);
  // Taken out of the DC because EnsureBackground may have to delete it later, and a selected
  // bitmap cannot be deleted.
  back.SelectObject(pOldBack);
  dc.IntersectClipRect(&rcClient);

  // Item 0 is the hidden key column.
  int nCount = GetItemCount();
  for (int i = 1; i < nCount; ++i) {
    char szText[256] = {};
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = szText;
    // Room for 255 characters and the terminator; longer captions are cut.
    item.cchTextMax = sizeof szText;
    GetItem(i, &item);
    CRect rcItem;
    GetItemRect(i, &rcItem);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_HEADER;
    dis.CtlID = (UINT)GetDlgCtrlID();
    dis.itemID = (UINT)i;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = m_hWnd;
    dis.hDC = text.GetSafeHdc();
    dis.rcItem = rcItem;
    // Does nothing in this class, but an override can draw on the layer before the caption goes
    // on.
    DrawItem(&dis);

    CFont font;
    font.CreateFont(kCaptionHeight, 0, 0, 0, kCaptionWeight, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    CFont* pOldFont = text.SelectObject(&font);
    text.SetTextColor(kCaptionColour);
    text.SetBkColor(RGB(0, 0, 0));
    text.SetBkMode(OPAQUE);
    CRect rcText = rcItem;
    // Keeps the caption off the bottom row, where the white line is drawn after the loop.
    rcText.bottom -= 1;
    text.DrawText(szText, -1, &rcText,
                  DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_LEFT | DT_TOP);
    text.SelectObject(pOldFont);
    font.DeleteObject();
  }
  text.FillSolidRect(0, rcClient.Height() - 1, rcClient.Width(), 1, kCaptionColour);
  dc.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &text, 0, 0, SRCPAINT);
  // layer is declared after text and so destroyed before it; it must be out of the DC by then.
  text.SelectObject(pOldLayer);
}

// No sizing cursor over the dividers, and neither clicks nor drags reach the header.
BOOL CSkinHeaderCtrl::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }
void CSkinHeaderCtrl::OnLButtonDblClk(UINT, CPoint) {}
void CSkinHeaderCtrl::OnLButtonDown(UINT, CPoint) {}
