// CFlashViewer: the Flash host. For now the least the player screen calls: a child window from
// its template with the host's playing and full-screen flags and its two sizes; no movie plays.
#pragma once

#include "core/Afx.h"
#include "ui/Dialog.h"
#include "ui/SystemMetrics.h"

class CFlashViewer : public CDialog {
 public:
  // The normal area of the host in the player screen.
  static constexpr int kNormalWidth = 991;
  static constexpr int kNormalHeight = 429;

  CFlashViewer(CWnd* pParent = nullptr, int cx = kNormalWidth, int cy = kNormalHeight) : m_nWidth(cx), m_nHeight(cy) {}
  ~CFlashViewer() override = default;
  virtual void StopPlaying() { m_bPlaying = FALSE; }
  virtual void Play() {}
  virtual void PlayStation(CString strURL, CString strName, CString strSN, int nStatus) {}
  virtual void SetQuality(int nQuality) { m_nQuality = nQuality; }
  // Covers the whole screen.
  virtual void SetFullScreenSize() {
    RECT rc = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    MoveViewer(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  }
  virtual void SetNormalSize() { MoveViewer(0, 0, m_nWidth, m_nHeight); }
  virtual void MoveViewer(int x, int y, int cx, int cy) {
    if (GetSafeHwnd()) MoveWindow(x, y, cx, cy);
  }

  int m_nWidth;
  int m_nHeight;
  BOOL m_bPlaying = FALSE;
  BOOL m_bFullScreen = FALSE;
  int m_nQuality = -1;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
