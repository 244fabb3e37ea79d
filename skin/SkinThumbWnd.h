// CSkinThumbWnd: a small child window that shows one frame of an image strip (normal, hover,
// pressed) and can hand its mouse messages on to its parent, so that a control under it keeps
// doing its own mouse work.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "ui/Wnd.h"

class CSkinImageStrip;

class CSkinThumbWnd : public CWnd {
 public:
  CSkinThumbWnd();
  ~CSkinThumbWnd() override;

  BOOL Create(DWORD dwStyle, CWnd* pParentWnd, UINT nID);
  // An owned strip of the bitmap cut into frames of that size; the window takes one frame's size
  // at (0, 0) and its shape, with the key colour cut away.
  void SetImage(UINT nBitmapID, int nFrameWidth, int nFrameHeight);
  // A strip that stays the caller's.
  void SetImageStrip(CSkinImageStrip* pStrip);

  void SetCursor(HCURSOR hCursor) { m_hCursor = hCursor; }
  void SetForward(BOOL bForward) { m_bForward = bForward; }
  void SetToggleMode(BOOL bToggle) { m_bToggleMode = bToggle; }
  void SetNotifyOnPress(BOOL bOnPress) { m_bNotifyOnPress = bOnPress; }
  int GetFrame() const { return m_nFrame; }
  BOOL IsLatched() const { return m_bLatched; }
  CSkinImageStrip* GetImage() const { return m_pImage; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseLeave();
  afx_msg void OnMouseHover(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

  int m_nFrame;
  CSkinImageStrip* m_pImage;
  HCURSOR m_hCursor;
  BOOL m_bLatched;
  BOOL m_bToggleMode;
  BOOL m_bForward;
  BOOL m_bTracking;
  BOOL m_bOwnsImage;
  BOOL m_bNotifyOnPress;

 private:
  int FrameCount() const;
  void Redraw();
  void NotifyParent();
  void ForwardToParent(UINT message, UINT nFlags, CPoint point);
  void FreeImage();
  void CutKeyColour(UINT nBitmapID);

  DECLARE_MESSAGE_MAP()
};
