/*
 * Draws a static control's text in its own font and colours, and adds flashing, hover colouring,
 * link clicks and a tooltip. Setters store their value, rebuild the font from m_lf where it is
 * affected, and mostly end in RedrawLabel, which makes OnPaint run at once with the new state. The
 * timer and the hover messages work the same way: they change a phase or colour field and redraw.
 * Font settings belong after the window is attached, because PreSubclassWindow fills m_lf from the
 * control's current font.
 */
#include "skin/SkinLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/ScreenHelpers.h"
#include "skin/ControlToolTip.h"
#include "skin/ShownText.h"
#include "system/Shell.h"
#include "ui/Cursor.h"
#include "ui/PaintDC.h"

namespace {

constexpr UINT_PTR kFlashTimer = 1;
constexpr UINT kFlashPeriod = 500;
// Milliseconds the mouse must rest before WM_MOUSEHOVER comes; far below the usual system hover
// time, so the colour changes almost at once.
constexpr DWORD kHoverTime = 50;

}  // namespace

BEGIN_MESSAGE_MAP(CSkinLabel, CStatic)
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSkinLabel::CSkinLabel()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_crRaised(RGB(255, 255, 255)),
      m_hSysBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE))),
      m_hOwnBrush(nullptr),
      m_lf{},
      m_bFlashPhase(FALSE),
      m_bFlashRunning(FALSE),
      m_bTransparent(FALSE),
      m_bRaised(FALSE),
      m_bNotify(FALSE),
      m_bRotated(FALSE),
      m_bHoverTracking(FALSE),
      m_bHasOwnText(FALSE),
      m_nFlashKind(0),
      m_hLinkCursor(nullptr),
      m_nRaisedKind(0),
      m_bGradient(FALSE),
      m_crSecond(0),
      m_crBackground(0),
      m_crHover(RGB(0, 0, 255)),
      m_crSavedText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_bHoverColoring(FALSE) {}

CSkinLabel::~CSkinLabel() {
  m_font.DeleteObject();
  if (m_hSysBrush) ::DeleteObject(m_hSysBrush);
  if (m_hOwnBrush) ::DeleteObject(m_hOwnBrush);
}

// Adjusts the size through ScaleRectToFont while position and z-order stay, then takes over the
// control's font as the starting point for the font setters.
void CSkinLabel::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  CRect rc;
  GetClientRect(&rc);
  ScaleRectToFont(rc, 4, 6, 13, this);
  SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER);
  HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  // WM_GETFONT returns null when a control uses the system font, so that font is described
  // instead.
  if (!hFont) hFont = (HFONT)::GetStockObject(SYSTEM_FONT);
  ::GetObject(hFont, sizeof(m_lf), &m_lf);
  RebuildFont();
}

// m_lf is the one description the font is made from, so a setter changes a field there and calls
// this. OnPaint puts the old font back before it ends, so m_font is not in use in a DC when it is
// deleted here.
void CSkinLabel::RebuildFont() {
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&m_lf);
}

// Does nothing without a window. RDW_UPDATENOW paints the label before the call returns, so a
// chain of setters repaints once for each setter that calls this.
void CSkinLabel::RedrawLabel() {
  if (!m_hWnd) return;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // A transparent label leaves its old text on the parent unless the parent repaints under it.
  if (CWnd* pParent = GetParent()) {
    CRect rc;
    GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
    pParent->InvalidateRect(&rc, TRUE);
    pParent->UpdateWindow();
  }
}

CSkinLabel& CSkinLabel::SetBackground(COLORREF crColor, COLORREF crSecond, BOOL bGradient) {
  m_crBackground = crColor;
  m_crSecond = crSecond;
  m_bGradient = bGradient;
  if (m_hOwnBrush) ::DeleteObject(m_hOwnBrush);
  // A gradient has no brush of its own. OnPaint's flash code also looks at this handle to tell
  // whether there is a solid background colour.
  m_hOwnBrush = bGradient ? nullptr : ::CreateSolidBrush(crColor);
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetTextColor(COLORREF crText) {
  m_crText = crText;
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetLabelText(const CString& strText) {
  // From here on OnPaint draws m_strText and no longer asks the window for its text.
  m_bHasOwnText = TRUE;
  if (m_hWnd && m_strText != strText) {
    m_strText = strText;
    RedrawLabel();
  }
  return *this;
}

CSkinLabel& CSkinLabel::SetBold(BOOL bBold) {
  m_lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
  RebuildFont();
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetFaceName(const CString& strFace, BYTE nCharSet) {
  m_lf.lfCharSet = nCharSet;
  // At most LF_FACESIZE - 1 characters are copied over a zeroed array, so a longer name is cut and
  // still ends in a null.
  std::memset(m_lf.lfFaceName, 0, sizeof(m_lf.lfFaceName));
  std::strncpy(m_lf.lfFaceName, strFace.GetString(), LF_FACESIZE - 1);
  RebuildFont();
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetUnderline(BOOL bUnderline) {
  m_lf.lfUnderline = (BYTE)(bUnderline ? 1 : 0);
  RebuildFont();
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetItalic(BOOL bItalic) {
  m_lf.lfItalic = (BYTE)(bItalic ? 1 : 0);
  RebuildFont();
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetPointSize(int nPoints) {
  // Always at 96 dots per inch, whatever the screen says.
  LOGFONT lf{};
  // A point is 1/72 inch, so 9 points give 10 * 9 * 96 / 720 = 12 pixels.
  POINT pt{0, 10 * nPoints * 96 / 720};
  HDC hdc = ::GetDC(nullptr);
  ::DPtoLP(hdc, &pt, 1);
  ::ReleaseDC(nullptr, hdc);
  // A negative height asks for that character height; a positive one would mean the cell height,
  // with internal leading included.
  lf.lfHeight = -std::abs((int)pt.y);
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", m_lf.lfFaceName);
  CFont temp;
  temp.CreateFontIndirect(&lf);
  LOGFONT made{};
  temp.GetLogFont(&made);
  // Only height and width are taken over, so weight, italics, underline and angle in m_lf survive
  // a change of size.
  m_lf.lfHeight = made.lfHeight;
  m_lf.lfWidth = made.lfWidth;
  temp.DeleteObject();
  RebuildFont();
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetHoverColor(BOOL bEnable, COLORREF crHover) {
  m_bHoverColoring = bEnable;
  m_crHover = crHover;
  return *this;
}

CSkinLabel& CSkinLabel::SetSunkenEdge(BOOL bSunken) {
  // SWP_FRAMECHANGED makes Windows work out the non-client area again; without it the new edge
  // would not show until some later frame change.
  if (bSunken) ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED);
  else ModifyStyleEx(WS_EX_STATICEDGE, 0, SWP_FRAMECHANGED);
  return *this;
}

CSkinLabel& CSkinLabel::SetThinBorder(BOOL bBorder) {
  if (bBorder) ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
  else ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
  return *this;
}

CSkinLabel& CSkinLabel::SetTransparentBackground(BOOL bTransparent) {
  m_bTransparent = bTransparent;
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::StartTextFlash(BOOL bStart) {
  if (m_bFlashRunning) KillTimer(kFlashTimer);
  if (bStart) {
    m_bFlashPhase = FALSE;
    m_bFlashRunning = TRUE;
    SetTimer(kFlashTimer, kFlashPeriod, nullptr);
    m_nFlashKind = 1;
  } else {
    m_nFlashKind = 0;
  }
  return *this;
}

CSkinLabel& CSkinLabel::StartBackgroundFlash(BOOL bStart) {
  if (m_bFlashRunning) KillTimer(kFlashTimer);
  if (bStart) {
    m_bFlashPhase = FALSE;
    m_bFlashRunning = TRUE;
    SetTimer(kFlashTimer, kFlashPeriod, nullptr);
    m_nFlashKind = 2;
  }
  return *this;
}

// A static control without SS_NOTIFY lets mouse input fall through to the window beneath, so
// clicks need bLink. bNotify then chooses between telling the parent and opening the text.
CSkinLabel& CSkinLabel::SetLinkMode(BOOL bLink, BOOL bNotify) {
  m_bNotify = bNotify;
  if (bLink) ModifyStyle(0, SS_NOTIFY);
  else ModifyStyle(SS_NOTIFY, 0);
  return *this;
}

CSkinLabel& CSkinLabel::SetLinkCursor(HCURSOR hCursor) {
  m_hLinkCursor = hCursor;
  return *this;
}

CSkinLabel& CSkinLabel::SetRaisedText(BOOL bRaised, int nKind) {
  m_bRaised = bRaised;
  m_nRaisedKind = nKind;
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetTextAngle(int nDegrees, BOOL bRotated) {
  // LOGFONT counts angles in tenths of a degree, so 45 becomes 450. Both fields get the same
  // value, as the default graphics mode expects. bRotated separately selects the drawing path in
  // OnPaint.
  m_lf.lfEscapement = m_lf.lfOrientation = nDegrees * 10;
  m_bRotated = bRotated;
  RebuildFont();
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetRaisedTextColor(COLORREF crRaised) {
  m_crRaised = crRaised;
  RedrawLabel();
  return *this;
}

CSkinLabel& CSkinLabel::SetToolTipText(const CString* pText, BOOL bActivate) {
  if (!pText || !m_hWnd) return *this;
  SetControlToolTipText(m_toolTip, this, *pText, bActivate);
  return *this;
}

// Text stored by SetLabelText comes first; when it is empty, the window's text is returned.
CString CSkinLabel::GetLabelText() const {
  if (!m_strText.IsEmpty()) return m_strText;
  CString s;
  if (m_hWnd) GetWindowText(s);
  return s;
}

// A request is used up once its message has been sent, so it has to be made again for the next
// visit of the mouse.
void CSkinLabel::RequestMouseTracking(BOOL bHover, BOOL bLeave) {
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = (bHover ? TME_HOVER : 0) | (bLeave ? TME_LEAVE : 0);
  tme.hwndTrack = m_hWnd;
  tme.dwHoverTime = kHoverTime;
  ::TrackMouseEvent(&tme);
}

UINT CSkinLabel::GetTextFormat(const CString& strText) const {
  DWORD style = GetStyle();
  UINT fmt;
  if (style & SS_CENTERIMAGE) {
    // DT_VCENTER works only together with DT_SINGLELINE, so text with a line break is centred
    // horizontally but not vertically.
    fmt = strText.Find("\r\n") >= 0 ? DT_CENTER : (DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    switch (style & SS_TYPEMASK) {
      case SS_CENTER: fmt = DT_CENTER | DT_WORDBREAK; break;
      case SS_RIGHT: fmt = DT_RIGHT | DT_WORDBREAK; break;
      case SS_LEFTNOWORDWRAP: fmt = DT_LEFT; break;
      default: fmt = DT_WORDBREAK; break;
    }
  }
  return fmt | DT_END_ELLIPSIS;
}

void CSkinLabel::OnPaint() {
  CPaintDC dc(this);
  CString text;
  if (m_bHasOwnText) text = m_strText;
  else GetWindowText(text);
  CRect rc;
  GetClientRect(&rc);

  CDC memDC;
  CBitmap memBitmap;
  CBitmap* pOldBitmap = nullptr;
  CDC* pDC = &dc;
  // An opaque label is composed in a memory bitmap and copied in one step to avoid flicker. A
  // transparent one draws straight to the window, so that what lies beneath stays visible.
  if (!m_bTransparent) {
    memDC.CreateCompatibleDC(&dc);
    memBitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
    pOldBitmap = memDC.SelectObject(&memBitmap);
    pDC = &memDC;
  }
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  COLORREF oldColor = pDC->SetTextColor(m_crText);
  CFont* pOldFont = pDC->SelectObject(&m_font);

  if (!m_bTransparent) {
    if (m_bGradient) {
      int width = rc.Width();
      // No more bands than pixels, and at least one, so the divisions below never divide by 0.
      int bands = std::min(100, std::max(width, 1));
      // Channels step in fixed point with 8 fractional bits.
      int r = GetRValue(m_crBackground) << 8, g = GetGValue(m_crBackground) << 8, b = GetBValue(m_crBackground) << 8;
      // From 0 to 255 over 100 bands the step is 65280 / 100 = 652, about 2.55 levels. The last
      // band has had 99 steps and shows 64548 >> 8 = 252, just short of the second colour.
      int dr = ((GetRValue(m_crSecond) << 8) - r) / bands;
      int dg = ((GetGValue(m_crSecond) << 8) - g) / bands;
      int db = ((GetBValue(m_crSecond) << 8) - b) / bands;
      CPen* pOldPen = (CPen*)pDC->SelectStockObject(NULL_PEN);
      for (int i = 0; i < bands; ++i) {
        int left = rc.left + width * i / bands;
        // Each band ends where the next begins, so rounding leaves no gaps: at width 250 the first
        // two are 0 to 2 and 2 to 5. The last is tied to the right edge.
        int right = i == bands - 1 ? rc.right : rc.left + width * (i + 1) / bands;
        pDC->FillSolidRect(left, rc.top, right - left, rc.Height(), RGB(r >> 8, g >> 8, b >> 8));
        r += dr;
        g += dg;
        b += db;
      }
      pDC->SelectObject(pOldPen);
    } else {
      ::FillRect(pDC->GetSafeHdc(), &rc, m_hOwnBrush ? m_hOwnBrush : m_hSysBrush);
    }
  }

  // In the off phase the text takes the solid background's colour and so vanishes into it; without
  // an own brush it turns black instead.
  if (m_nFlashKind == 1 && !m_bFlashPhase) pDC->SetTextColor(m_hOwnBrush ? m_crBackground : RGB(0, 0, 0));

  UINT fmt = GetTextFormat(text);
  // Only what the label can show is laid out, whatever the length of its text.
  text = m_bRotated ? CutShownText(text) : FitShownText(pDC, text, rc, fmt);
  if (m_bRotated) {
    UINT oldAlign = pDC->SetTextAlign(TA_BASELINE);
    // With the origin moved to the centre, TextOut at (0, 0) starts the baseline there and the
    // font's angle turns the text about that point.
    CPoint oldOrg = pDC->SetViewportOrg(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
    pDC->TextOut(0, 0, text);
    pDC->SetViewportOrg(oldOrg);
    pDC->SetTextAlign(oldAlign);
  } else {
    CRect textRect = rc;
    pDC->DrawText(text, &textRect, fmt);
    // The second copy is drawn over the first, one pixel up and left for kind 0 and down and right
    // for other kinds, so the first shows only as an edge.
    if (m_bRaised) {
      pDC->SetTextColor(m_crRaised);
      textRect = rc;
      textRect.OffsetRect(m_nRaisedKind ? 1 : -1, m_nRaisedKind ? 1 : -1);
      pDC->DrawText(text, &textRect, fmt);
    }
  }

  pDC->SetBkMode(oldMode);
  pDC->SelectObject(pOldFont);
  pDC->SetTextColor(oldColor);
  if (!m_bTransparent) {
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &memDC, 0, 0, SRCCOPY);
    // memBitmap is destroyed before memDC, as it was declared later, so it must be deselected here
    // to be deleted properly.
    memDC.SelectObject(pOldBitmap);
  }
}

void CSkinLabel::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bNotify) {
    NMHDR hdr{};
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    hdr.code = NM_SKINLABEL_CLICK;
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
  } else {
    CString target;
    GetWindowText(target);
    ::ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
  }
  // The parent may have destroyed the window while handling the notification, so Default runs only
  // if it still exists.
  if (::IsWindow(m_hWnd)) Default();
}

BOOL CSkinLabel::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_hLinkCursor) {
    ::SetCursor(m_hLinkCursor);
    // TRUE ends the handling of the message; the default would put the standard cursor back.
    return TRUE;
  }
  return (BOOL)Default();
}

void CSkinLabel::OnMouseMove(UINT nFlags, CPoint point) {
  // One request covers a whole visit: the flag keeps further moves from renewing it, and
  // WM_MOUSELEAVE clears it for the next entry.
  if (!m_bHoverTracking) {
    RequestMouseTracking(TRUE, TRUE);
    m_bHoverTracking = TRUE;
  }
  Default();
}

LRESULT CSkinLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEHOVER && m_bHoverColoring) {
    m_lf.lfUnderline = 1;
    RebuildFont();
    m_crSavedText = m_crText;
    m_crText = m_crHover;
    RedrawLabel();
  } else if (message == WM_MOUSELEAVE) {
    m_bHoverTracking = FALSE;
    if (m_bHoverColoring) {
      m_lf.lfUnderline = 0;
      RebuildFont();
      m_crText = m_crSavedText;
      RedrawLabel();
    }
  }
  return CStatic::WindowProc(message, wParam, lParam);
}

void CSkinLabel::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kFlashTimer) {
    // The phase flips every 500 ms, so a full cycle of the flash lasts about a second.
    m_bFlashPhase = !m_bFlashPhase;
    RedrawLabel();
  }
  Default();
}

void CSkinLabel::OnSysColorChange() {
  if (m_hSysBrush) ::DeleteObject(m_hSysBrush);
  // A brush keeps the colour it was made with, so the cached one is replaced when the system
  // colours change.
  m_hSysBrush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  RedrawLabel();
}

BOOL CSkinLabel::PreTranslateMessage(MSG* pMsg) {
  CreateControlToolTip(m_toolTip, this);
  // The tip sees messages before they are dispatched, because it needs the label's mouse messages
  // to decide when to appear.
  m_toolTip.RelayEvent(pMsg);
  return CStatic::PreTranslateMessage(pMsg);
}
