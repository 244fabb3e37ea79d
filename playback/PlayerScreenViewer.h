// CPlayerScreenViewer: the player screen with its hosts. For now the least the shell and the
// frame call: a child window from its template that keeps the shown kind; nothing plays on it.
#pragma once

#include "core/Afx.h"
#include "playback/HTMLViewer.h"
#include "ui/Dialog.h"

class CPlayerScreenViewer : public CDialog {
 public:
  CPlayerScreenViewer() = default;
  ~CPlayerScreenViewer() override { delete m_pHTMLViewer; }
  BOOL CreateHTMLHost() {
    if (!m_pHTMLViewer) m_pHTMLViewer = NewHTMLViewer();
    return m_pHTMLViewer != nullptr;
  }
  virtual void NavigateHTML(int nKind, CString strURL) {}
  virtual void ShowPlayer(int nKind) { m_nShownKind = nKind; }
  virtual void ShowInfoPage() {}
  virtual void ShowLoadingNotice(CString strTitle, CString strName) {}
  void MoveViewer(int x, int y, int cx, int cy) {
    if (GetSafeHwnd()) MoveWindow(x, y, cx, cy);
  }
  virtual BOOL IsAnyPlaying() const { return FALSE; }
  virtual BOOL IsPlaying(int nKind) const { return FALSE; }
  // Whether the host of the kind can be shown.
  virtual BOOL HasMedia(int nKind) const { return FALSE; }
  int GetShownKind() const { return m_nShownKind; }
  virtual void SetCompactMode(BOOL bCompact) {}

  CHTMLViewer* m_pHTMLViewer = nullptr;
  // -1 is the home page.
  int m_nShownKind = -1;

 protected:
  virtual CHTMLViewer* NewHTMLViewer() { return new CHTMLViewer(); }
  void OnOK() override {}
  void OnCancel() override {}
};
