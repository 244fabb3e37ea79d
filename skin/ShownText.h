// What of a text a control shows. A station's name or a page's text can be of any length, and
// laying a text out costs time in proportion to its length, so a painter is handed only the start
// of a text that its rectangle can show.
#pragma once

#include "core/String.h"
#include "gdi/DC.h"

// No text is handed to a painter past this many bytes, however narrow its letters (a text of
// zero-width characters fits any line): the rest is cut, and the cut ends with an ellipsis.
constexpr int SHOWN_TEXT_MAX_BYTES = 16 * 1024;

// The text cut to at most nMaxBytes at the start of a character, with "…" after the cut; the
// text itself when it is not longer.
CString CutShownText(const CString& text, int nMaxBytes = SHOWN_TEXT_MAX_BYTES);

// What DrawText with these flags needs of the text to show it in the rectangle, in the DC's font:
// the text itself when it fits; otherwise a start of it that reaches past the rectangle (past its
// right edge on a single line, a line past its bottom on several), so that what shows, the
// painter's own ellipsis included, is what the whole text would show. Starts of growing length
// are measured, so the work is in proportion to what shows, not to the text.
CString FitShownText(CDC* pDC, const CString& text, const RECT& rc, UINT nFormat);
