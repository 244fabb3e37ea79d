/*
 * Keeps a list of tools, each with its text, and shows one tip at a time through Qt. Mouse
 * messages must be fed to RelayEvent: a move onto a new tool makes it the pending one and starts a
 * one-shot timer, whose Show looks the tool up and displays its text. Leaving the tool or pressing
 * a button goes through Pop, which stops the timer and hides the tip. m_strShown holds the text
 * last shown until the next Pop, and a non-empty value there counts as a tip on screen.
 */
#include "ui/ToolTipCtrl.h"

#include <QCursor>
#include <QFontMetrics>
#include <QStringList>
#include <QTimer>
#include <QToolTip>

#include "ui/PlainText.h"
#include "ui/WindowImpl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// A tip is one line; with a maximum width, lines wider than it break between words (a word wider
// than the maximum keeps a line of its own). The lines are plain text, so Qt wraps nothing more.
QString WrapTipText(const QString& text, int maxWidth) {
  if (maxWidth <= 0) return text;
  QFontMetrics fm(QToolTip::font());
  QStringList out;
  for (const QString& para : text.split('\n')) {
    if (fm.horizontalAdvance(para) <= maxWidth) {
      out << para;
      continue;
    }
    QString line;
    // Runs of spaces shrink to one in a line that is broken; a line that fits keeps them.
    for (const QString& word : para.split(' ', Qt::SkipEmptyParts)) {
      QString candidate = line.isEmpty() ? word : line + ' ' + word;
      // The empty test keeps a first word that is too wide from putting a blank line ahead of
      // itself.
      if (!line.isEmpty() && fm.horizontalAdvance(candidate) > maxWidth) {
        out << line;
        line = word;
      } else {
        line = candidate;
      }
    }
    out << line;
  }
  return out.join('\n');
}

}  // namespace

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() {
  Pop();
  // The timer has no Qt parent, so this object owns it; deleting it also ends the connection whose
  // lambda holds this.
  delete m_pTimer;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "tooltips_class32", nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr))
    return FALSE;
  m_pTimer = new QTimer;
  m_pTimer->setSingleShot(true);
  QObject::connect(m_pTimer, &QTimer::timeout, [this] { Show(); });
  return TRUE;
}

CToolTipCtrl::Tool* CToolTipCtrl::FindTool(HWND hwnd, UINT_PTR id) {
  for (Tool& t : m_tools)
    if (t.hwnd == hwnd && t.id == id) return &t;
  return nullptr;
}

const CToolTipCtrl::Tool* CToolTipCtrl::FindTool(HWND hwnd, UINT_PTR id) const {
  for (const Tool& t : m_tools)
    if (t.hwnd == hwnd && t.id == id) return &t;
  return nullptr;
}

// The first match in list order wins, so a whole-window tool hides the rectangles of that window
// added after it.
const CToolTipCtrl::Tool* CToolTipCtrl::ToolAt(HWND hwnd, POINT pt) const {
  for (const Tool& t : m_tools) {
    if (t.hwnd != hwnd) continue;
    if (t.wholeWindow || t.rect.PtInRect(pt)) return &t;
  }
  return nullptr;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!m_hWnd || !pWnd) return FALSE;
  // LPSTR_TEXTCALLBACK is a marker and not an address, so it must not be read as a string. It is
  // stored as empty text, which Show does not display.
  Tool t{pWnd->m_hWnd, nIDTool, lpRectTool ? CRect(lpRectTool) : CRect(), lpRectTool == nullptr,
         lpszText && lpszText != LPSTR_TEXTCALLBACK ? CString(lpszText) : CString()};
  // A window and id pair stays unique: adding it again replaces the tool.
  if (Tool* old = FindTool(t.hwnd, nIDTool))
    *old = t;
  else
    m_tools.push_back(t);
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  CString s;
  s.LoadString(nIDText);
  return AddTool(pWnd, s, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  if (!pWnd) return;
  for (auto it = m_tools.begin(); it != m_tools.end(); ++it)
    if (it->hwnd == pWnd->m_hWnd && it->id == nIDTool) {
      m_tools.erase(it);
      return;
    }
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  if (!pWnd) return;
  if (Tool* t = FindTool(pWnd->m_hWnd, nIDTool)) {
    t->text = lpszText;
    // The pending tool is still the one shown, so its tip is refreshed at once; any other tool's
    // text waits for its next Show.
    if (!m_strShown.IsEmpty() && m_hPendingWnd == t->hwnd && m_nPendingId == nIDTool) Show();
  }
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  CString s;
  s.LoadString(nIDText);
  UpdateTipText(s, pWnd, nIDTool);
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  const Tool* t = pWnd ? FindTool(pWnd->m_hWnd, nIDTool) : nullptr;
  str = t ? t->text : CString();
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  if (!pWnd || !lpRect) return;
  if (Tool* t = FindTool(pWnd->m_hWnd, nIDTool)) {
    t->rect = *lpRect;
    t->wholeWindow = false;
  }
}

int CToolTipCtrl::GetToolCount() const { return (int)m_tools.size(); }

void CToolTipCtrl::Activate(BOOL bActivate) {
  m_bActive = bActivate;
  if (!bActivate) Pop();
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg) {
  if (!lpMsg || !m_hWnd) return;
  switch (lpMsg->message) {
    case WM_MOUSEMOVE: {
      POINT pt{GET_X_LPARAM(lpMsg->lParam), GET_Y_LPARAM(lpMsg->lParam)};
      // While inactive, each move counts as being over no tool.
      const Tool* t = m_bActive ? ToolAt(lpMsg->hwnd, pt) : nullptr;
      if (!t) {
        Pop();
        m_hPendingWnd = nullptr;
        return;
      }
      // Moves within one tool do not restart the timer, so the delay runs from the moment of
      // entry.
      if (t->hwnd == m_hPendingWnd && t->id == m_nPendingId) return;
      Pop();
      m_hPendingWnd = t->hwnd;
      m_nPendingId = t->id;
      // Started only after Pop, which would stop it.
      if (m_pTimer) m_pTimer->start(std::max(1, m_nInitial));
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSELEAVE:
      Pop();
      // With no pending tool, the next move over the same tool starts the delay afresh.
      m_hPendingWnd = nullptr;
      return;
  }
}

void CToolTipCtrl::Show() {
  // Looked up by window and id, since the tool may have been deleted, or moved within the vector,
  // while the timer ran.
  const Tool* t = FindTool(m_hPendingWnd, m_nPendingId);
  if (!t || !m_bActive || t->text.IsEmpty()) return;
  QWidget* w = qvui::WidgetOf(t->hwnd);
  if (!w) return;
  m_strShown = t->text;
  QString text = WrapTipText(QString::fromUtf8(t->text.GetString()), m_nMaxWidth);
  QRect area = t->wholeWindow ? w->rect() : QRect(t->rect.left, t->rect.top, t->rect.Width(), t->rect.Height());
  qvui::ShowToolTip(QCursor::pos() + QPoint(0, 20), text, w, area, m_nAutoPop);
}

void CToolTipCtrl::Pop() {
  if (m_pTimer) m_pTimer->stop();
  // Qt's tip is shared by the whole application, so it is hidden only if this control has shown
  // one.
  if (!m_strShown.IsEmpty()) QToolTip::hideText();
  m_strShown.Empty();
}

CString CToolTipCtrl::GetShownText() const { return m_strShown; }

int CToolTipCtrl::SetMaxTipWidth(int iWidth) {
  int old = m_nMaxWidth;
  m_nMaxWidth = iWidth;
  return old;
}

void CToolTipCtrl::SetDelayTime(UINT nDelay) {
  m_nInitial = (int)nDelay;
  // A delay of 500 gives 5000 here, the same pair as the defaults.
  m_nAutoPop = (int)nDelay * 10;
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
  if (dwDuration == TTDT_INITIAL) m_nInitial = iTime;
  else if (dwDuration == TTDT_AUTOPOP) m_nAutoPop = iTime;
  else if (dwDuration == TTDT_AUTOMATIC) SetDelayTime((UINT)iTime);
}

// Asking for any other kind gives the initial delay.
int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const { return dwDuration == TTDT_AUTOPOP ? m_nAutoPop : m_nInitial; }

LRESULT CToolTipCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TTM_ACTIVATE: Activate((BOOL)wParam); return 0;
    case TTM_SETMAXTIPWIDTH: return SetMaxTipWidth((int)lParam);
    case TTM_GETMAXTIPWIDTH: return m_nMaxWidth;
    case TTM_SETDELAYTIME: SetDelayTime((DWORD)wParam, (int)(short)LOWORD(lParam)); return 0;
    case TTM_RELAYEVENT: RelayEvent(reinterpret_cast<LPMSG>(lParam)); return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}
