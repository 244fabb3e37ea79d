#include "skin/QuovantaMessageDlg.h"

#include <algorithm>
#include <vector>

#include "foundation/FreeHelpers.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "skin/ShownText.h"
#include "skin/SkinBitmap.h"
#include "ui/ClientDC.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"
#include "ui/WinApp.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kSmallWidth = 350, kSmallHeight = 180;
constexpr int kLargeWidth = 430, kLargeHeight = 235;
// Texts longer than this get the larger text box.
constexpr int kShortTextLength = 120;

bool LargeSkin(int style) { return style >= 1 && style <= 9; }
bool UpgradeStyle(int style) { return style >= 1 && style <= 5; }

bool Blank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// No line the box breaks holds more than this: far more than a line of visible letters, so only
// a word of letters without width (which fits any line) meets it.
constexpr int kMaxLineBytes = 1024;

// Breaks the long words of a text for a label of a given width, measuring in the DC's font.
class CWordBreaker {
 public:
  CWordBreaker(CDC& dc, const CString& text, int nWidth) : m_dc(dc), m_text(text), m_nWidth(nWidth) {}

  // The word text[i, end) as lines that fit, appended to out; at most nLines line ends are added.
  // Returns the line ends added.
  int Break(int i, int end, int nLines, CString& out) {
    // The starts of the word's characters, and its end.
    m_starts.clear();
    for (int k = i; k < end; ++k)
      if (((unsigned char)m_text[k] & 0xC0) != 0x80) m_starts.push_back(k);
    m_starts.push_back(end);
    const int chars = (int)m_starts.size() - 1;
    int first = 0, added = 0;
    while (first < chars) {
      // The rest of the word is measured whole only when a line could hold it.
      if (Bytes(first, chars) <= kMaxLineBytes && Fits(first, chars)) break;
      if (added == nLines) return added;
      const int fit = LongestFit(first, chars);
      int cut = fit;
      for (int k = fit; k > first + (fit - first) / 2; --k) {
        const char c = m_text[m_starts[k] - 1];
        if (c == '\\' || c == '/') {
          cut = k;
          break;
        }
      }
      out += m_text.Mid(m_starts[first], Bytes(first, cut)) + "\r\n";
      ++added;
      first = cut;
    }
    out += m_text.Mid(m_starts[first], Bytes(first, chars));
    return added;
  }

 private:
  int Bytes(int from, int to) const { return m_starts[to] - m_starts[from]; }
  bool Fits(int from, int to) const {
    return m_dc.GetTextExtent(m_text.GetString() + m_starts[from], Bytes(from, to)).cx <= m_nWidth;
  }
  // The most characters from first on (at least one, at most kMaxLineBytes of them) that fit:
  // lengths that double until one does not fit, then halving between the last two, so no start
  // much longer than a line is measured.
  int LongestFit(int first, int chars) const {
    int limit = first + 1;
    while (limit < chars && Bytes(first, limit + 1) <= kMaxLineBytes) ++limit;
    int good = first + 1, bad = limit + 1;
    for (int n = 1; good < limit;) {
      n *= 2;
      const int k = std::min(limit, first + n);
      if (!Fits(first, k)) {
        bad = k;
        break;
      }
      good = k;
    }
    while (bad - good > 1) {
      const int mid = good + (bad - good) / 2;
      (Fits(first, mid) ? good : bad) = mid;
    }
    return good;
  }

  CDC& m_dc;
  const CString& m_text;
  const int m_nWidth;
  std::vector<int> m_starts;
};

// The text with every word wider than the label (a file's path, an address) broken into lines
// that fit, after a path separator where one is near, so that the label shows all of it rather
// than its start and an ellipsis. A line is found by measuring starts of a word not much longer
// than it, so the work grows with the text, not with its square; once the lines fill the label,
// the rest (which could not show) is left out.
CString BreakLongWords(CSkinLabel& label, const CString& whole) {
  CRect rc;
  label.GetClientRect(&rc);
  if (rc.Width() <= 0) return whole;
  const CString text = CutShownText(whole);
  CClientDC dc(&label);
  CFont font;
  LOGFONT lf = label.GetFontDescription();
  font.CreateFontIndirect(&lf);
  CFont* old = dc.SelectObject(&font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  // The lines that show, and one more, so that the label still knows that more follows.
  const int maxLines = rc.Height() / std::max<int>(1, tm.tmHeight) + 1;
  CWordBreaker breaker(dc, text, rc.Width());
  CString out;
  const int n = text.GetLength();
  int lines = 0;
  for (int i = 0; i < n && lines < maxLines;) {
    if (Blank(text[i])) {
      lines += text[i] == '\n';
      out += text[i++];
      continue;
    }
    int end = i;
    while (end < n && !Blank(text[end])) ++end;
    lines += breaker.Break(i, end, maxLines - lines, out);
    i = end;
  }
  dc.SelectObject(old);
  return out;
}

void Place(CWnd& wnd, int x, int y) { wnd.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }
void Place(CWnd& wnd, int x, int y, int cx, int cy) { wnd.SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER); }

}  // namespace

IMPLEMENT_DYNAMIC(CQuovantaMessageDlg, CSkinableDialog)

BEGIN_MESSAGE_MAP(CQuovantaMessageDlg, CSkinableDialog)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_STN_CLICKED(IDC_MEDIA_PLAYER_LINK, OnMediaPlayerLink)
  ON_STN_CLICKED(IDC_REAL_PLAYER_LINK, OnRealPlayerLink)
END_MESSAGE_MAP()

CQuovantaMessageDlg::CQuovantaMessageDlg(CWnd* pParent, CString strText, int y, int x, int nStyle)
    : CSkinableDialog(IDD_QUOVANTA_MESSAGE, pParent),
      m_strText(std::move(strText)),
      m_nY(y),
      m_nX(x),
      m_nStyle(nStyle),
      m_bConfirmed(FALSE) {}

CQuovantaMessageDlg::~CQuovantaMessageDlg() = default;

void CQuovantaMessageDlg::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MESSAGE_TEXT, m_textLabel);
  DDX_Control(pDX, IDC_DONT_PROMPT_CAPTION, m_checkCaption);
  DDX_Control(pDX, IDC_MEDIA_PLAYER_LINK, m_mediaPlayerLink);
  DDX_Control(pDX, IDC_REAL_PLAYER_LINK, m_realPlayerLink);
}

void CQuovantaMessageDlg::SetUpLink(CSkinLabel& link, UINT nTextID) {
  link.SetTransparentBackground(TRUE)
      .SetFaceName("Verdana", DEFAULT_CHARSET)
      .SetLinkMode(TRUE, TRUE)
      .SetUnderline(TRUE)
      .SetLinkCursor(::LoadCursor(nullptr, IDC_HAND))
      .SetTextColor(kWhite)
      .SetPointSize(9);
  if (nTextID) link.SetLabelText(LoadText(nTextID));
}

BOOL CQuovantaMessageDlg::OnInitDialog() {
  CSkinableDialog::OnInitDialog();

  const BOOL large = LargeSkin(m_nStyle);
  SetSkin(large ? IDB_MESSAGE_LARGE : IDB_MESSAGE_SMALL, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  if (m_nX > 0 && m_nY > 0)
    SetWindowPos(nullptr, m_nX, m_nY, large ? kLargeWidth : kSmallWidth, large ? kLargeHeight : kSmallHeight,
                 SWP_NOZORDER);

  m_okButton.CreateFromResources("", kButtonStyle, IDB_OK_NORMAL, IDB_OK_HOVER, IDB_OK_PRESSED, IDB_OK_NORMAL,
                                 SKIN_TRANSPARENT_COLOR, this, IDC_MESSAGE_OK, SKIN_COLOR_TOLERANCE);
  m_closeButton.CreateFromResources("", kButtonStyle, IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED,
                                    IDB_CLOSE_NORMAL, SKIN_TRANSPARENT_COLOR, this, IDC_MESSAGE_CLOSE,
                                    SKIN_COLOR_TOLERANCE);
  m_titleCloseButton.CreateFromResources("", kButtonStyle, IDB_TITLE_CLOSE, IDB_TITLE_CLOSE_HOVER,
                                         IDB_TITLE_CLOSE_PRESSED, IDB_TITLE_CLOSE, SKIN_TRANSPARENT_COLOR, this,
                                         IDC_MESSAGE_CLOSE, SKIN_COLOR_TOLERANCE);
  m_okButton.ShowWindow(SW_SHOW);
  m_closeButton.ShowWindow(SW_SHOW);
  m_titleCloseButton.ShowWindow(SW_SHOW);
  Place(m_okButton, 87, 190);
  Place(m_closeButton, 205, 190);

  m_mediaPlayerLink.ShowWindow(SW_HIDE);
  m_realPlayerLink.ShowWindow(SW_HIDE);
  SetUpLink(m_mediaPlayerLink, 0);
  SetUpLink(m_realPlayerLink, 0);

  m_textLabel.SetTransparentBackground(TRUE)
      .SetFaceName("Verdana", DEFAULT_CHARSET)
      .SetTextColor(kWhite)
      .SetPointSize(9);
  Place(m_textLabel, 50, 45, 320, 42);

  // The "do not prompt" check box: made and placed, but nothing shows it or reads it.
  m_checkOff.CreateFromResources("", kButtonStyle, IDB_CHECK_OFF, IDB_CHECK_OFF, IDB_CHECK_OFF, IDB_CHECK_OFF,
                                 SKIN_TRANSPARENT_COLOR, this, IDC_DONT_PROMPT_OFF, SKIN_COLOR_TOLERANCE);
  m_checkOn.CreateFromResources("", kButtonStyle, IDB_CHECK_ON, IDB_CHECK_ON, IDB_CHECK_ON, IDB_CHECK_ON,
                                SKIN_TRANSPARENT_COLOR, this, IDC_DONT_PROMPT_ON, SKIN_COLOR_TOLERANCE);
  Place(m_checkOff, 35, 119);
  Place(m_checkOn, 35, 119);
  m_checkOff.ShowWindow(SW_HIDE);
  m_checkOn.ShowWindow(SW_HIDE);
  m_checkCaption.SetTransparentBackground(TRUE)
      .SetFaceName("Verdana", DEFAULT_CHARSET)
      .SetPointSize(9)
      .SetTextColor(kWhite)
      .SetLabelText(LoadText(IDS_DONT_PROMPT_AGAIN));
  Place(m_checkCaption, 58, 118, 240, 18);
  m_checkCaption.ShowWindow(SW_HIDE);

  if (UpgradeStyle(m_nStyle)) {
    UINT text = m_nStyle <= 2 ? IDS_UPGRADE_MEDIA_PLAYER : m_nStyle == 3 ? IDS_UPGRADE_REAL_PLAYER
                                                                          : IDS_UPGRADE_MEDIA_PLAYERS;
    m_textLabel.SetLabelText(LoadText(text));
    const BOOL both = m_nStyle >= 4;
    if (m_nStyle != 3) {
      Place(m_mediaPlayerLink, both ? 90 : 75, both ? 96 : 118, 320, 23);
      m_mediaPlayerLink.SetLabelText(LoadText(IDS_MEDIA_PLAYER_LINK));
      m_mediaPlayerLink.ShowWindow(SW_SHOW);
    }
    if (m_nStyle >= 3) {
      Place(m_realPlayerLink, both ? 90 : 75, both ? 139 : 118, 320, 23);
      m_realPlayerLink.SetLabelText(LoadText(IDS_REAL_PLAYER_LINK));
      m_realPlayerLink.ShowWindow(SW_SHOW);
    }
  } else {
    if (m_strText.GetLength() > kShortTextLength) Place(m_textLabel, 45, 48, 280, 100);
    else Place(m_textLabel, 59, 61, 250, 60);
    m_textLabel.SetLabelText(BreakLongWords(m_textLabel, m_strText));
    if (m_nStyle == 10) {
      Place(m_okButton, 141, 146);
      m_closeButton.ShowWindow(SW_HIDE);
    } else {
      Place(m_okButton, 87, 146);
      Place(m_closeButton, 205, 146);
    }
  }
  Place(m_titleCloseButton, 323, 5);
  return TRUE;
}

BOOL CQuovantaMessageDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const HWND hWnd = m_hWnd;
  if (id == IDC_MESSAGE_OK && HIWORD(wParam) == BN_CLICKED) {
    m_bConfirmed = TRUE;
    if (m_nStyle == 1 || m_nStyle == 2 || m_nStyle == 4 || m_nStyle == 5) OnMediaPlayerLink();
    if (m_nStyle == 3 || m_nStyle == 4 || m_nStyle == 5) OnRealPlayerLink();
    OnOK();
  } else if (id == IDC_MESSAGE_CLOSE && HIWORD(wParam) == BN_CLICKED) {
    OnCancel();
  }
  if (!::IsWindow(hWnd)) return TRUE;
  return CSkinableDialog::OnCommand(wParam, lParam);
}

void CQuovantaMessageDlg::OnOK() {
  // Enter alone never confirms the box.
  if (m_bConfirmed) CSkinableDialog::OnOK();
  else CSkinableDialog::OnCancel();
}

void CQuovantaMessageDlg::OnCancel() { CSkinableDialog::OnCancel(); }

void CQuovantaMessageDlg::OpenPage(UINT nAddressID) {
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  ShellOpen(LoadText(nAddressID));
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  CWnd* pMain = AfxGetMainWnd();
  if (pMain && pMain->IsKindOf(RUNTIME_CLASS(CMainDialog)))
    static_cast<CMainDialog*>(pMain)->ShowMainWindow(FALSE, FALSE);
}

void CQuovantaMessageDlg::OnMediaPlayerLink() {
  OpenPage(m_nStyle == 1 || m_nStyle == 4 ? IDS_MEDIA_PLAYER_DOWNLOAD_NOXP : IDS_MEDIA_PLAYER_DOWNLOAD);
  if (m_nStyle == 1 || m_nStyle == 2) CSkinableDialog::OnOK();
}

void CQuovantaMessageDlg::OnRealPlayerLink() {
  OpenPage(IDS_REAL_PLAYER_DOWNLOAD);
  if (m_nStyle == 3) CSkinableDialog::OnOK();
}

void CQuovantaMessageDlg::OnMouseMove(UINT nFlags, CPoint point) { CSkinableDialog::OnMouseMove(nFlags, point); }

// The plain labels let presses through to the box, as statics do; a press on one of them still
// starts no drag, so only the bare surface moves the box.
void CQuovantaMessageDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  for (CSkinLabel* label : {&m_textLabel, &m_checkCaption, &m_mediaPlayerLink, &m_realPlayerLink}) {
    if (!label->m_hWnd || !label->IsWindowVisible()) continue;
    CRect rc;
    label->GetWindowRect(&rc);
    ScreenToClient(&rc);
    if (rc.PtInRect(point)) return;
  }
  CSkinableDialog::OnLButtonDown(nFlags, point);
}
