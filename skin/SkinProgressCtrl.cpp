/*
 * Paints a progress control entirely by itself, as a shaded bar, a stretched picture or moving
 * stripes. MakeShades derives the colours and pens from one base colour, and must have run before
 * any drawing; the constructor and SetBarColor see to that. OnPaint asks the underlying control
 * for range and position, turns them into a bar rectangle, and composes the picture off-screen
 * before copying it to the window. In the indeterminate mode a timer advances the stripe offset
 * and forces a repaint, and the position is not read.
 */
#include "skin/SkinProgressCtrl.h"

#include <algorithm>

#include "foundation/ScreenHelpers.h"
#include "system/Resources.h"
#include "ui/PaintDC.h"

namespace {

constexpr UINT_PTR kMarqueeTimer = 100;
constexpr UINT kMarqueePeriod = 25;
constexpr int kShadeStep = 51;
constexpr int kStripeSpacing = 20;

// Every channel plus the step while the sum stays within 255; a channel that would pass it stays.
COLORREF Lighten(COLORREF c, int step) {
  auto ch = [step](int v) { return v + step <= 255 ? v + step : v; };
  return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

}  // namespace

COLORREF DarkenColor(COLORREF crColor, int nStep) {
  auto ch = [nStep](int v) { return v >= nStep ? v - nStep : v; };
  return RGB(ch(GetRValue(crColor)), ch(GetGValue(crColor)), ch(GetBValue(crColor)));
}

BEGIN_MESSAGE_MAP(CSkinProgressCtrl, CProgressCtrl)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkinProgressCtrl::CSkinProgressCtrl()
    : m_nLastBarEnd(0),
      m_nBlockCounter(0),
      m_barBitmapInfo{},
      m_bPlain(TRUE),
      m_bKeepTransparent(FALSE),
      m_nBlockDelay(0),
      m_bDelayBeforeDrawing(FALSE),
      m_bRevealPending(FALSE),
      m_bTightBlocks(FALSE),
      m_nMarqueePos(0),
      m_bMarquee(FALSE),
      m_crBase(::GetSysColor(COLOR_HIGHLIGHT)) {
  MakeShades();
}

CSkinProgressCtrl::~CSkinProgressCtrl() { m_barBitmap.DeleteObject(); }

// Each shade starts from the one before. A channel of 120 lightens to 171, then 222, and stays
// there because 273 would pass 255; a channel of 60 darkens to 9 and stays.
void CSkinProgressCtrl::MakeShades() {
  m_crLighter1 = Lighten(m_crBase, kShadeStep);
  m_crLighter2 = Lighten(m_crLighter1, kShadeStep);
  m_crLighter3 = Lighten(m_crLighter2, kShadeStep);
  m_crDarker1 = DarkenColor(m_crBase, kShadeStep);
  m_crDarker2 = DarkenColor(m_crDarker1, kShadeStep);
  m_crDarkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
  m_crShadow = ::GetSysColor(COLOR_BTNSHADOW);
  // Half-way between the two, rounded down even when dark is the smaller. For 160 and 105 the
  // difference is -55, which halves to -27; the odd negative remainder takes off one more, giving
  // 132.
  auto mid = [](int shadow, int dark) { return shadow + (dark - shadow) / 2 - ((dark - shadow) % 2 < 0 ? 1 : 0); };
  m_crMidShadow = RGB(mid(GetRValue(m_crShadow), GetRValue(m_crDarkShadow)),
                      mid(GetGValue(m_crShadow), GetGValue(m_crDarkShadow)),
                      mid(GetBValue(m_crShadow), GetBValue(m_crDarkShadow)));
  // The two arrays are matched by index, so a new pen needs its colour at the same place and a
  // higher loop limit. The third lighter shade has no pen because it is only used for fills.
  CPen* pens[] = {&m_penBase, &m_penLighter1, &m_penLighter2, &m_penDarker1,
                  &m_penDarker2, &m_penDarkShadow, &m_penMidShadow, &m_penShadow};
  COLORREF colours[] = {m_crBase, m_crLighter1, m_crLighter2, m_crDarker1,
                        m_crDarker2, m_crDarkShadow, m_crMidShadow, m_crShadow};
  for (size_t i = 0; i < 8; ++i) {
    // The old pen is released first, since this runs again on each change of colour.
    pens[i]->DeleteObject();
    pens[i]->CreatePen(PS_SOLID, 1, colours[i]);
  }
}

void CSkinProgressCtrl::PreSubclassWindow() {
  // The keep flag is read only here, so it has to be set before the window is attached.
  if (!m_bKeepTransparent) ModifyStyleEx(WS_EX_TRANSPARENT, 0, SWP_FRAMECHANGED);
  CProgressCtrl::PreSubclassWindow();
  CRect rc;
  GetClientRect(&rc);
  ScaleRectToFont(rc, 4, 6, 13, this);
  SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void CSkinProgressCtrl::SetBarColor(COLORREF crColor) {
  m_crBase = crColor;
  MakeShades();
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Needs an existing window, because it redraws and runs a timer on it. Switching on restarts the
// stripes at offset 0.
void CSkinProgressCtrl::SetIndeterminate(BOOL bOn) {
  if (bOn) {
    m_bMarquee = TRUE;
    m_nMarqueePos = 0;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    SetTimer(kMarqueeTimer, kMarqueePeriod, nullptr);
  } else {
    m_bMarquee = FALSE;
    KillTimer(kMarqueeTimer);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

void CSkinProgressCtrl::LoadBarBitmap(UINT nID) {
  m_barBitmap.DeleteObject();
  HBITMAP hbm = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
  // After a failed load the old picture is already gone and the drawing mode stays as it was.
  if (!hbm) return;
  m_barBitmap.Attach(hbm);
  m_barBitmap.GetBitmap(&m_barBitmapInfo);
  m_bPlain = FALSE;
}

// Needs at least one point. LineTo leaves out its end pixel, so the last coordinate of a path lies
// one past what is drawn: a path ending at a + 2 stops at a + 1.
void CSkinProgressCtrl::Line(CDC* pDC, CPen& pen, std::initializer_list<POINT> points) {
  CPen* pOld = pDC->SelectObject(&pen);
  auto it = points.begin();
  pDC->MoveTo(it->x, it->y);
  for (++it; it != points.end(); ++it) pDC->LineTo(it->x, it->y);
  pDC->SelectObject(pOld);
}

void CSkinProgressCtrl::Dot(CDC* pDC, COLORREF cr, int x, int y) { pDC->SetPixel(x, y, cr); }

void CSkinProgressCtrl::DrawHorizontalEdges(CDC* pDC, const CRect& bar) {
  const int a = bar.left, t = bar.top, c = bar.right, b = bar.bottom;
  // An empty bar is skipped, as the offsets below would otherwise draw edges around nothing.
  if (a == c) return;
  Line(pDC, m_penLighter1, {{a + 2, b - 4}, {c - 2, b - 4}});
  Line(pDC, m_penLighter1, {{a + 2, t + 2}, {c - 2, t + 2}});
  Dot(pDC, m_crLighter1, a + 1, b - 3);
  Dot(pDC, m_crLighter1, a + 1, t + 1);
  Line(pDC, m_penLighter2, {{a + 2, b - 5}, {c - 3, b - 5}, {c - 3, t + 3}, {a + 1, t + 3}});
  Dot(pDC, m_crLighter2, a + 1, b - 4);
  Dot(pDC, m_crLighter2, a + 1, t + 2);
  Line(pDC, m_penBase, {{a, b - 1}, {a, t}, {a + 2, t}});
  Line(pDC, m_penBase, {{a + 2, b - 3}, {c - 2, b - 3}});
  Line(pDC, m_penBase, {{a + 2, t + 1}, {c - 1, t + 1}});
  Dot(pDC, m_crBase, a + 1, b - 2);
  Line(pDC, m_penDarker1, {{a + 2, b - 2}, {c - 2, b - 2}, {c - 2, t + 1}});
  Line(pDC, m_penDarker1, {{a + 2, t}, {c, t}});
  Dot(pDC, m_crDarker1, a + 1, b - 1);
  Line(pDC, m_penDarker2, {{a + 2, b - 1}, {c - 1, b - 1}, {c - 1, t}});
  // These two shadow lines lie just outside the bar, at c and c + 1, on the button face. When the
  // bar is full they fall beyond the canvas and are clipped.
  Line(pDC, m_penMidShadow, {{c, t}, {c, b}});
  Line(pDC, m_penShadow, {{c + 1, t}, {c + 1, b}});
}

void CSkinProgressCtrl::DrawVerticalEdges(CDC* pDC, const CRect& bar) {
  if (bar.top == bar.bottom) return;
  // The lines below run from b - 1 up to as far as t + 3, which takes four rows; in a lower bar
  // some would run the wrong way, so a plain outlined box is drawn.
  if (bar.Height() < 4) {
    CBrush fill;
    fill.CreateSolidBrush(m_crBase);
    CBrush* pOldBrush = pDC->SelectObject(&fill);
    CPen* pOldPen = pDC->SelectObject(&m_penDarker1);
    pDC->Rectangle(&bar);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
    return;
  }
  // The horizontal pattern turned on its side: light to the left, dark to the right, the
  // shadows along the top edge of the bar.
  const int l = bar.left, r = bar.right, t = bar.top, b = bar.bottom;
  Line(pDC, m_penBase, {{l, b - 1}, {l, t}});
  Line(pDC, m_penLighter1, {{l + 2, b - 1}, {l + 2, t + 2}});
  Line(pDC, m_penLighter2, {{l + 3, b - 1}, {l + 3, t + 3}});
  Line(pDC, m_penDarker1, {{r - 2, b - 1}, {r - 2, t + 1}});
  Line(pDC, m_penDarker2, {{r - 1, b - 1}, {r - 1, t}});
  Line(pDC, m_penMidShadow, {{l, t}, {r, t}});
  // The outer shadow sits one row above the bar, and a full bar has no such row.
  if (t > 0) Line(pDC, m_penShadow, {{l, t - 1}, {r, t - 1}});
}

void CSkinProgressCtrl::DrawMarquee(CDC* pDC, const CRect& rc) {
  pDC->FillSolidRect(&rc, m_crLighter3);
  CPen* shades[] = {&m_penLighter1, &m_penBase, &m_penDarker1, &m_penBase, &m_penLighter1};
  // Stripes lean right by the full height, so the first starts that far left of the edge, plus one
  // spacing to make room for the offset. At height 16 and offset 0 it starts at -36, and its top
  // end is still out of sight at -20.
  for (int x0 = rc.left - rc.Height() - kStripeSpacing + m_nMarqueePos; x0 < rc.right; x0 += kStripeSpacing)
    for (int i = 0; i < 5; ++i) Line(pDC, *shades[i], {{x0 + i, rc.bottom}, {x0 + i + rc.Height(), rc.top}});
}

void CSkinProgressCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  int saved = mem.SaveDC();
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  CBitmap* pOld = mem.SelectObject(&canvas);
  mem.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));

  PBRANGE range{};
  // TRUE makes wParam ask for the low limit as the return value; both limits are written to range,
  // which is what is used here.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  CRect bar = rc;
  if (m_bMarquee) {
    DrawMarquee(&mem, rc);
  } else {
    const int pos = (int)SendMessage(PBM_GETPOS);
    // Range 0 to 200 at position 50 gives 0.25, so a client area 300 wide gets a bar 75 wide.
    // Equal limits give an empty bar instead of a division by 0.
    const double f = range.iHigh != range.iLow ? (double)(pos - range.iLow) / (range.iHigh - range.iLow) : 0.0;
    const BOOL vertical = (GetStyle() & PBS_VERTICAL) != 0;
    // A vertical bar grows upwards from the bottom: a quarter of a height of 100 puts its top at
    // 75.
    if (vertical) bar.top = rc.bottom - (int)(f * rc.Height());
    else bar.right = (int)(f * (rc.right - rc.left));
    if (m_bPlain) {
      mem.FillSolidRect(&bar, m_crLighter3);
      if (vertical) DrawVerticalEdges(&mem, bar);
      else DrawHorizontalEdges(&mem, bar);
    } else if (m_barBitmap.GetSafeHandle()) {
      // Bitmap mode: the bar's picture stretched over the bar.
      CDC pic;
      pic.CreateCompatibleDC(&dc);
      CBitmap* pOldPic = pic.SelectObject(&m_barBitmap);
      mem.StretchBlt(bar.left, bar.top, bar.Width(), bar.Height(), &pic, 0, 0, m_barBitmapInfo.bmWidth,
                     m_barBitmapInfo.bmHeight, SRCCOPY);
      pic.SelectObject(pOldPic);
    }
  }
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  // A rest narrower than the picture counts as full: with a client width of 200 and a picture 16
  // wide, a bar ending at 190 is recorded as 200. Until a picture is loaded the width is 0 and the
  // true end is kept.
  m_nLastBarEnd = rc.right - bar.right < m_barBitmapInfo.bmWidth ? rc.right : bar.right;
  // canvas is destroyed before mem, so it must leave the DC first.
  mem.SelectObject(pOld);
  mem.RestoreDC(saved);
}

BOOL CSkinProgressCtrl::OnEraseBkgnd(CDC*) {
  CRect rc;
  GetClientRect(&rc);
  if (rc.Width() == m_nLastBarEnd) m_bRevealPending = TRUE;
  // Reports the background as erased without painting it, because OnPaint covers the whole client
  // area; erasing first would flicker.
  return TRUE;
}

void CSkinProgressCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kMarqueeTimer) {
    Default();
    return;
  }
  // The timer is stopped during the repaint and started afresh after it, so slow painting cannot
  // use up the pause between two steps.
  KillTimer(kMarqueeTimer);
  // The offset runs from 0 to 19. A shift by a full spacing of 20 looks the same as none, so the
  // wrap is not visible.
  if (++m_nMarqueePos >= kStripeSpacing) m_nMarqueePos = 0;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  SetTimer(kMarqueeTimer, kMarqueePeriod, nullptr);
}
