// CPlayerScreenViewer: the player screen with its hosts. For now the least the shell and the
// frame call: a child window from its template that keeps the shown kind and what plays.
#pragma once

#include "core/Afx.h"
#include "playback/HTMLViewer.h"
#include "ui/Dialog.h"

class CPlayerScreenViewer : public CDialog {
 public:
  CPlayerScreenViewer() = default;
  ~CPlayerScreenViewer() override { delete m_pHTMLViewer; }
  BOOL CreateHTMLHost() {
    if (!m_pHTMLViewer) m_pHTMLViewer = new CHTMLViewer();
    return TRUE;
  }
  void NavigateHTML(int nKind, CString strURL) {}
  void ShowPlayer(int nKind) {
    m_nShownKind = nKind;
    m_bInfoPageShown = FALSE;
  }
  void ShowInfoPage() { m_bInfoPageShown = TRUE; }
  void ShowLoadingNotice(CString strTitle, CString strName) {
    m_strNoticeTitle = strTitle;
    m_strNoticeName = strName;
  }
  void MoveViewer(int x, int y, int cx, int cy) {
    if (GetSafeHwnd()) MoveWindow(x, y, cx, cy);
  }
  BOOL IsAnyPlaying() const { return m_nPlayingKind != -1; }
  BOOL IsPlaying(int nKind) const { return m_nPlayingKind != -1 && m_nPlayingKind == nKind; }
  // Whether the host of the kind can be shown.
  BOOL HasMedia(int nKind) const { return m_bHasMedia; }
  int GetShownKind() const { return m_nShownKind; }
  void SetCompactMode(BOOL bCompact) { m_bCompactMode = bCompact; }

  CHTMLViewer* m_pHTMLViewer = nullptr;
  CString m_strNoticeTitle;
  CString m_strNoticeName;
  // -1 is the home page.
  int m_nShownKind = -1;
  // The kind that plays, -1 when nothing plays.
  int m_nPlayingKind = -1;
  BOOL m_bHasMedia = TRUE;
  BOOL m_bInfoPageShown = FALSE;
  BOOL m_bCompactMode = FALSE;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
