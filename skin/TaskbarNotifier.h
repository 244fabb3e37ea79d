// CTaskbarNotifier: a small skinned pop-up that slides out of the edge of the work area where the
// desktop's panel is, stays a while and slides back; or appears at once at a fixed point. Its
// shape and background come from a bitmap with one colour cut away; a click posts
// WM_NOTIFIER_CLICKED to its parent.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "ui/Wnd.h"

// Posted to the notifier's parent on a button release over it, wParam and lParam 0.
#define WM_NOTIFIER_CLICKED (WM_USER + 123)

class CTaskbarNotifier : public CWnd {
  DECLARE_DYNAMIC(CTaskbarNotifier)
 public:
  enum { IDT_APPEARING = 1, IDT_WAITING = 2, IDT_DISAPPEARING = 3 };
  enum { HIDDEN = 0, APPEARING = 1, STAYING = 2, DISAPPEARING = 3 };
  enum { FROM_TOP = 1, FROM_LEFT = 2, FROM_RIGHT = 3, FROM_BOTTOM = 4, AT_FIXED_POINT = 5 };

  CTaskbarNotifier();
  ~CTaskbarNotifier() override;

  BOOL Create(CWnd* pWndParent);
  // Loads the skin from the resource module; when no component is -1, that colour is cut away.
  BOOL SetSkin(UINT nBitmapID, short red = -1, short green = -1, short blue = -1);
  BOOL SetSkinFromFile(LPCTSTR szFileName, short red = -1, short green = -1, short blue = -1);
  void SetTextColor(COLORREF crNormalTextColor, COLORREF crSelectedTextColor);
  // nSize in tenths of a point; styles: bit 0 bold, bit 1 italic, bit 2 underline.
  void SetTextFont(LPCTSTR szFont, int nSize, int nNormalStyle, int nSelectedStyle);
  void SetTextRect(RECT rcText);
  void Show(LPCTSTR szCaption, DWORD dwTimeToShow = 500, DWORD dwTimeToStay = 3000,
            DWORD dwTimeToHide = 500, int nIncrement = 1);
  void Hide();

  // The state (HIDDEN ... DISAPPEARING), the side it slides from (FROM_TOP ... AT_FIXED_POINT) and
  // the timer periods of the slide.
  int GetState() const { return m_nAnimStatus; }
  int GetDirection() const { return m_nTaskbarPlacement; }
  DWORD GetAppearInterval() const { return m_dwShowEvents; }
  DWORD GetDisappearInterval() const { return m_dwHideEvents; }
  BOOL IsHovering() const { return m_bMouseIsOver; }

  // Written directly by the owner: appear at once at (m_nFixedPointX, m_nFixedPointY).
  BOOL m_bFixedPoint;
  int m_nFixedPointX;
  int m_nFixedPointY;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnMouseLeave();
  afx_msg void OnMouseHover(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);

 private:
  BOOL ApplySkin(short red, short green, short blue);
  void PlaceWindow();

  CWnd* m_pWndParent;
  CFont m_myNormalFont;
  CFont m_mySelectedFont;
  COLORREF m_crNormalTextColor;
  COLORREF m_crSelectedTextColor;
  HCURSOR m_hCursor;
  CBitmap m_biSkinBackground;
  HRGN m_hSkinRegion;
  CRect m_rcText;
  int m_nSkinWidth;
  int m_nSkinHeight;
  CString m_strCaption;
  BOOL m_bMouseIsOver;
  int m_nAnimStatus;
  DWORD m_dwTimeToShow;
  DWORD m_dwTimeToStay;
  DWORD m_dwTimeToHide;
  DWORD m_dwShowEvents;
  DWORD m_dwHideEvents;
  int m_nStartPosX;
  int m_nStartPosY;
  int m_nCurrentPosX;
  int m_nCurrentPosY;
  int m_nTaskbarPlacement;
  int m_nIncrement;

  DECLARE_MESSAGE_MAP()
};
