// CSkinButton: an owner-drawn push button shaped like the visible part of its normal picture,
// showing its normal, hover, pressed or disabled picture; hover follows the visible pixels only.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "ui/Button.h"
#include "ui/ToolTipCtrl.h"

class CSkinBitmap;

class CSkinButton : public CButton {
 public:
  CSkinButton();
  ~CSkinButton() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  virtual BOOL CreateFromResources(LPCTSTR lpszCaption, DWORD dwStyle, const UINT& nNormalID, const UINT& nHoverID,
                                   const UINT& nPressedID, const UINT& nDisabledID, const COLORREF& crKey,
                                   CWnd* pParentWnd, UINT nID, COLORREF crTolerance);
  virtual BOOL CreateFromFiles(LPCTSTR lpszCaption, DWORD dwStyle, LPCTSTR lpszNormal, LPCTSTR lpszHover,
                               LPCTSTR lpszPressed, LPCTSTR lpszDisabled, const COLORREF& crKey, CWnd* pParentWnd,
                               UINT nID, COLORREF crTolerance);
  virtual void EnableButton(BOOL bEnable);
  virtual void TrackHover(int x, int y);

  void ResetHover();
  void SetToolTipText(const CString* pText, BOOL bActivate);
  BOOL HitTestRegion(int x, int y) const;
  BOOL RealizeImagePalette();

  BOOL IsHover() const { return m_bHover; }
  BOOL IsHandCursor() const { return m_bHandCursor; }
  const CToolTipCtrl& GetToolTip() const { return m_toolTip; }

 protected:
  void PreSubclassWindow() override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

  // The region of hBitmap's visible pixels moved to start at (0, 0) becomes the button's shape
  // (a 16 x 16 square when there is none), and the window is made with the shape's size.
  BOOL CreateShaped(LPCTSTR lpszCaption, DWORD dwStyle, HBITMAP hShape, COLORREF crKey, COLORREF crTolerance,
                    CWnd* pParentWnd, UINT nID);
  void ShowHandCursor();
  static CSkinBitmap* Reload(CSkinBitmap*& pImage, UINT nID);
  static CSkinBitmap* ReloadFile(CSkinBitmap*& pImage, LPCTSTR lpszPath);

  CSkinBitmap* m_pNormal;
  CSkinBitmap* m_pHover;
  CSkinBitmap* m_pPressed;
  CSkinBitmap* m_pDisabled;
  BOOL m_bFirstDraw;
  HRGN m_hRegion;
  BOOL m_bHover;
  BOOL m_bCaptured;
  BOOL m_bHandCursor;
  CToolTipCtrl m_toolTip;

  DECLARE_MESSAGE_MAP()
};
