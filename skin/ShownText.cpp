#include "skin/ShownText.h"

namespace {

// A text this short is handed on as it is, unmeasured; longer ones are measured from a start of
// this length, twice as long each time.
constexpr int kFirstStart = 256;
constexpr char kEllipsis[] = "\xE2\x80\xA6";

}  // namespace

CString CutShownText(const CString& text, int nMaxBytes) {
  if (text.GetLength() <= nMaxBytes) return text;
  return text.Left(nMaxBytes) + kEllipsis;  // Left moves back to a character's start
}

CString FitShownText(CDC* pDC, const CString& text, const RECT& rc, UINT nFormat) {
  const int n = text.GetLength();
  if (n <= kFirstStart) return text;
  if (!pDC) return CutShownText(text);
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  const bool single = (nFormat & DT_SINGLELINE) != 0;
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  // Measured as the painter lays it out, without the ellipsis it would put at the end.
  const UINT measure = (nFormat | DT_CALCRECT) & ~(DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  for (int len = kFirstStart;; len *= 2) {
    if (len >= n) return text;
    if (len >= SHOWN_TEXT_MAX_BYTES) return CutShownText(text);
    CString start = text.Left(len);
    CRect r(0, 0, width, 0);
    pDC->DrawText(start, &r, measure);
    if (single ? r.Width() > width : r.Height() > height + tm.tmHeight) return start;
  }
}
