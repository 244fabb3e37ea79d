// CSkinSliderCtrl: a track bar drawn from bitmaps. The channel before the thumb shows one
// picture and the channel after it another; the thumb is a CSkinThumbWnd child that hands its
// mouse messages back, so the track bar underneath still does the dragging. A tip shows the
// position as a percentage. Whenever its position changes, or a press may start a drag, the
// parent is sent WM_SKINSLIDER_MOVING (wParam the id, lParam the window), so an owner that polls
// the position need poll only while it can move.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "skin/SkinThumbWnd.h"
#include "ui/SliderCtrl.h"
#include "ui/ToolTipCtrl.h"

class CSkinImageStrip;

#define WM_SKINSLIDER_MOVING (WM_APP + 120)

// The system's hand cursor; NULL when there is none.
HCURSOR LoadHandCursor();

class CSkinSliderCtrl : public CSliderCtrl {
 public:
  CSkinSliderCtrl();
  ~CSkinSliderCtrl() override;

  // Both pictures as owned single-frame strips; the slider takes the before-thumb picture's size.
  void SetChannelImages(UINT nAfterThumbID, UINT nBeforeThumbID);
  // Strips that stay the caller's; the slider takes the before-thumb strip's frame size.
  void SetChannelStrips(CSkinImageStrip* pAfterThumb, CSkinImageStrip* pBeforeThumb);
  // The thumb window with its strip, and the position tip. Nothing when there is a thumb already
  // or the id is 0.
  void CreateThumb(UINT nThumbID, int nFrameWidth, int nFrameHeight);
  // The same without a picture of its own, placed at the rectangle.
  void CreateThumbFromRect(const RECT& rect);
  void UpdatePositionTip();
  HWND GetThumbWindow() const { return m_thumb.m_hWnd; }

  CSkinThumbWnd& GetThumb() { return m_thumb; }
  void SetCursor(HCURSOR hCursor) { m_hCursor = hCursor; }
  void SetThumbOffset(int nOffset) { m_nThumbOffset = nOffset; }
  int GetThumbOffset() const { return m_nThumbOffset; }
  CToolTipCtrl& GetToolTip() { return m_toolTip; }
  // Where the thumb window goes, in client coordinates.
  CRect GetSkinThumbRect() const;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);

  CSkinThumbWnd m_thumb;
  CSkinImageStrip* m_pBeforeThumb;
  CSkinImageStrip* m_pAfterThumb;
  HCURSOR m_hCursor;
  BOOL m_bOwnsImages;
  int m_nThumbOffset;
  CToolTipCtrl m_toolTip;

 private:
  void FreeImages();
  void SizeTo(const CSkinImageStrip* pStrip);
  BOOL MakeThumbWindow();
  void DrawChannel(CDC* pDC, BOOL bMoveThumb);

  DECLARE_MESSAGE_MAP()
};
