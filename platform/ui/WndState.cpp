/*
 * Answers and changes a window's state: visibility, enabling, styles, text, identity and its place
 * among other windows. The style bits in the QvWindow record are what the queries on visibility
 * and enabling read, and the setters bring the Qt widget into line with them. Text and fonts
 * travel as messages, so a control can answer in its own way. The parent field serves child
 * windows as parent and others as owner, and WS_CHILD decides which meaning applies.
 */
#include "ui/Wnd.h"

#include <QWindow>

#include "gdi/Gdi.h"
#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

// ---- state ------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || !w->widget) return FALSE;
  QWidget* wid = w->widget;
  // Previous visibility comes from the style bit, not the widget: a child can be marked visible
  // while its parent is hidden.
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  bool show = nCmdShow != SW_HIDE;
  if ((bool)wasVisible != show) Dispatch(w, WM_SHOWWINDOW, show, 0);
  // The WM_SHOWWINDOW handler may destroy the window; wid would then be unfit for use.
  if (w->destroyed) return wasVisible;
  if (!show) {
    w->style &= ~WS_VISIBLE;
    // A hidden window must not go on receiving all mouse input.
    if (g_capture == w->hwnd) ::ReleaseCapture();
    wid->hide();
    return wasVisible;
  }
  w->style |= WS_VISIBLE;
  if (IsTopLevel(w)) {
    bool noActivate = nCmdShow == SW_SHOWNA || nCmdShow == SW_SHOWNOACTIVATE || nCmdShow == SW_SHOWMINNOACTIVE;
    // Set on every show, so the attribute from an earlier show without activation doesn't linger.
    wid->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    if (QvWindow* owner = Lookup(w->parent)) {
      // A child given as the owner stands for its top-level window, which alone can own one.
      if (QWidget* ownerTop = owner->widget ? owner->widget->window() : nullptr) {
        // A widget has no windowHandle until its native window exists, and asking for winId
        // creates it. Without this on both sides the owner link could not be set before the first
        // show.
        wid->winId();
        ownerTop->winId();
        if (wid->windowHandle() && ownerTop->windowHandle())
          wid->windowHandle()->setTransientParent(ownerTop->windowHandle());
      }
    }
    switch (nCmdShow) {
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE: wid->showMinimized(); break;
      case SW_MAXIMIZE: wid->showMaximized(); break;
      case SW_RESTORE:
      case SW_SHOWNORMAL: wid->showNormal(); break;
      // Covers SW_SHOW and the variants that just avoid activation; they leave a minimized or
      // maximized state as it is.
      default: wid->show(); break;
    }
  } else {
    wid->show();
  }
  // Showing can change size or position, so handlers hear of it before ShowWindow returns.
  ReportGeometry(w);
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  // A child counts as visible if it and its ancestors up to the top-level window carry WS_VISIBLE.
  // The walk ends there, so a hidden owner doesn't make its pop-up invisible.
  for (QvWindow* p = w; p; p = (p->style & WS_CHILD) ? Lookup(p->parent) : nullptr) {
    if (!(p->style & WS_VISIBLE)) return FALSE;
    if (!(p->style & WS_CHILD)) break;
  }
  return TRUE;
}

BOOL CWnd::IsWindowEnabled() const {
  QvWindow* w = Lookup(m_hWnd);
  // Looks at the window's own bit; a disabled parent doesn't change the answer.
  return w && !(w->style & WS_DISABLED);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  // Nothing to do if the state is already as asked: a disabled window (1) with bEnable 0 compares
  // 1 with 1 and returns. This also spares handlers a WM_ENABLE without a change.
  if ((bool)wasDisabled == !bEnable) return wasDisabled;
  if (bEnable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (w->widget) {
    w->widget->setEnabled(bEnable != FALSE);
    w->widget->update();
  }
  if (!bEnable && g_capture == w->hwnd) ::ReleaseCapture();
  Dispatch(w, WM_ENABLE, bEnable, 0);
  // The return value tells whether the window was disabled before, not whether the call succeeded.
  return wasDisabled;
}

BOOL CWnd::IsIconic() const {
  QvWindow* w = Lookup(m_hWnd);
  return w && w->widget && w->widget->isMinimized();
}

BOOL CWnd::IsZoomed() const {
  QvWindow* w = Lookup(m_hWnd);
  return w && w->widget && w->widget->isMaximized();
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
  if (!pWnd) return FALSE;
  // Climbs from pWnd towards the top, so deeper descendants count too. A window isn't its own
  // child, and an owned pop-up isn't a child of its owner because the climb stops without
  // WS_CHILD.
  for (QvWindow* p = Lookup(pWnd->m_hWnd); p && (p->style & WS_CHILD); p = Lookup(p->parent))
    if (p->parent == m_hWnd) return TRUE;
  return FALSE;
}

void CWnd::SetWindowText(LPCSTR s) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s ? s : "")); }

int CWnd::GetWindowText(LPSTR buf, int nMaxCount) const {
  return (int)SendMessage(WM_GETTEXT, (WPARAM)nMaxCount, reinterpret_cast<LPARAM>(buf));
}

void CWnd::GetWindowText(CString& rString) const {
  int n = GetWindowTextLength();
  // One byte more for the terminator: "abc" has length 3, needs a buffer of 4, and the count
  // returned sets the length of the string.
  std::string buf((size_t)n + 1, '\0');
  int got = GetWindowText(&buf[0], n + 1);
  rString = CString(buf.data(), got);
}

int CWnd::GetWindowTextLength() const { return (int)SendMessage(WM_GETTEXTLENGTH, 0, 0); }

DWORD CWnd::GetStyle() const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? w->style : 0;
}

DWORD CWnd::GetExStyle() const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? w->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  DWORD old = w->style;
  // Removal comes before adding, so a bit named in both ends up set. With old 6, remove 2 and add
  // 1, the result is 5.
  DWORD now = (old & ~dwRemove) | dwAdd;
  if (now == old) return FALSE;
  // Visibility and enabling go through their own calls so that the widget follows.
  w->style = (now & ~(WS_VISIBLE | WS_DISABLED)) | (old & (WS_VISIBLE | WS_DISABLED));
  // Bits outside visibility and enabling are already stored at this point. EnableWindow and
  // ShowWindow compare against the old state, so setting their bits directly would make them see
  // no change.
  if ((now ^ old) & WS_DISABLED) EnableWindow(!(now & WS_DISABLED));
  if ((now ^ old) & WS_VISIBLE) ShowWindow((now & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
  // A static control without SS_NOTIFY lets mouse events through to what lies beneath it.
  if (w->kind == QvKind::Static && w->widget) w->widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(w->style & SS_NOTIFY));
  if (w->widget) w->widget->update();
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return FALSE;
  DWORD old = w->exStyle;
  w->exStyle = (old & ~dwRemove) | dwAdd;
  // Just a change of WS_EX_TOPMOST on a top-level window needs work on the widget; other extended
  // bits are merely stored.
  if (w->widget && IsTopLevel(w) && ((old ^ w->exStyle) & WS_EX_TOPMOST)) SetTopMost(w, w->exStyle & WS_EX_TOPMOST);
  return old != w->exStyle;
}

int CWnd::GetDlgCtrlID() const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? (int)w->id : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return 0;
  int old = (int)w->id;
  w->id = (UINT)nID;
  return old;
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

void CWnd::SetDlgItemText(int nID, LPCSTR s) {
  if (CWnd* p = GetDlgItem(nID)) p->SetWindowText(s);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Cleared first, so a missing control yields an empty string and length 0 instead of the
  // caller's old text.
  rString.Empty();
  if (CWnd* p = GetDlgItem(nID)) p->GetWindowText(rString);
  return rString.GetLength();
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  CString s;
  GetDlgItemText(nID, s);
  s.Trim();
  char* end = nullptr;
  long long v = bSigned ? std::strtoll(s, &end, 10) : (long long)std::strtoull(s, &end, 10);
  // The whole trimmed text must be a number: "12" passes, but "12a" stops at the a and fails. The
  // test for empty text is needed because there the end pointer also stands on the terminator.
  BOOL ok = !s.IsEmpty() && end && *end == 0;
  if (lpTrans) *lpTrans = ok;
  // A failure and a real 0 both return 0; lpTrans tells them apart. A signed "-5" comes back as
  // 0xFFFFFFFB, which the caller casts to int.
  return ok ? (UINT)v : 0;
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
  CString s;
  // The same bits read differently: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
  // otherwise.
  if (bSigned)
    s.Format("%d", (int)nValue);
  else
    s.Format("%u", nValue);
  SetDlgItemText(nID, s);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return (UINT)SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return nullptr;
  CWnd* old = GetParent();
  QvWindow* np = pWndNewParent ? Lookup(pWndNewParent->m_hWnd) : nullptr;
  // Leaves the old parent's list before joining the new one; otherwise the window would be listed
  // under both.
  if (QvWindow* op = Lookup(w->parent)) {
    auto& v = op->children;
    v.erase(std::remove(v.begin(), v.end(), w->hwnd), v.end());
  }
  w->parent = np ? np->hwnd : nullptr;
  if (np && (w->style & WS_CHILD)) {
    np->children.push_back(w->hwnd);
    if (w->widget && np->widget) {
      bool vis = !w->widget->isHidden();
      // Qt hides a widget and moves it when its parent changes, so geometry and visibility are
      // saved before and restored after.
      QRect g = w->widget->geometry();
      w->widget->setParent(np->widget);
      w->widget->setGeometry(g);
      if (vis || (w->style & WS_VISIBLE)) w->widget->show();
    }
  } else if (!np && w->widget && w->widget->parentWidget()) {
    // Without a parent the window is a top-level one where it stood on the screen, with no
    // frame of the window manager's (the program's windows draw their own).
    bool vis = !w->widget->isHidden();
    // The position is taken in screen coordinates while the old parent is still there to map from.
    QRect g(w->widget->mapToGlobal(QPoint(0, 0)), w->widget->size());
    w->widget->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w->widget->setGeometry(g);
    if (vis) w->widget->show();
  }
  return old;
}

CWnd* CWnd::GetOwner() const {
  QvWindow* w = Lookup(m_hWnd);
  return w ? FromHandle(w->parent) : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
  QvWindow* w = Lookup(m_hWnd);
  while (w && (w->style & WS_CHILD) && Lookup(w->parent)) w = Lookup(w->parent);
  return w ? FromHandle(w->hwnd) : nullptr;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return nullptr;
  // The first entry in the child list stands for the top of the order; siblings below follow the
  // same list.
  if (nCmd == GW_CHILD) return w->children.empty() ? nullptr : FromHandle(w->children.front());
  if (nCmd == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : FromHandle(w->parent);
  QvWindow* p = Lookup(w->parent);
  // Sibling queries need a parent's list, so a window that isn't a child gets null.
  if (!p || !(w->style & WS_CHILD)) return nullptr;
  auto& v = p->children;
  auto it = std::find(v.begin(), v.end(), w->hwnd);
  if (it == v.end()) return nullptr;
  switch (nCmd) {
    case GW_HWNDFIRST: return FromHandle(v.front());
    case GW_HWNDLAST: return FromHandle(v.back());
    case GW_HWNDNEXT: return (it + 1) == v.end() ? nullptr : FromHandle(*(it + 1));
    case GW_HWNDPREV: return it == v.begin() ? nullptr : FromHandle(*(it - 1));
  }
  return nullptr;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  QvWindow* w = Lookup(m_hWnd);
  if (!w || w->children.empty()) return nullptr;
  std::vector<HWND> stops;
  // Candidates are direct children that are tab stops, visible and enabled, in the order of the
  // child list. Controls nested deeper are not searched.
  for (HWND h : w->children) {
    QvWindow* c = Lookup(h);
    if (c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) stops.push_back(h);
  }
  if (stops.empty()) return nullptr;
  auto it = pWndCtl ? std::find(stops.begin(), stops.end(), pWndCtl->m_hWnd) : stops.end();
  // Without a current control, or with one that isn't a stop, the search starts at the near end:
  // the first stop going forward, the last going back.
  if (it == stops.end()) return FromHandle(bPrevious ? stops.back() : stops.front());
  if (bPrevious) return FromHandle(it == stops.begin() ? stops.back() : *(it - 1));
  // Wraps around: with stops A, B and C, the one after C is A, and going back from A gives C. A
  // single stop returns itself.
  return FromHandle((it + 1) == stops.end() ? stops.front() : *(it + 1));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  // A null pFont is sent as a null handle. The message carries a handle alone, not the CFont
  // object.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
  HFONT h = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  return h ? CFont::FromHandle(h) : nullptr;
}
