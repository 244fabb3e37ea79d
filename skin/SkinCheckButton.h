// CSkinCheckButton: a skin button with a checked state and pictures of its own (the frame's
// tab buttons); only its owner checks it, a release outside its visible pixels unchecks it.
#pragma once

#include "skin/SkinButton.h"

// Draws and behaves like its base class until one of the check creators has filled its own four
// pictures.
class CSkinCheckButton : public CSkinButton {
 public:
  CSkinCheckButton();
  ~CSkinCheckButton() override;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // Fills only the base class's pictures, so SetCheck changes the state and cursor but not the
  // look.
  virtual BOOL CreatePlainButton(LPCTSTR lpszCaption, DWORD dwStyle, const UINT& nNormalID, const UINT& nHoverID,
                                 const UINT& nPressedID, const UINT& nDisabledID, const COLORREF& crKey,
                                 CWnd* pParentWnd, UINT nID);
  virtual BOOL CreatePlainButtonFromFiles(LPCTSTR lpszCaption, DWORD dwStyle, LPCTSTR lpszNormal,
                                          LPCTSTR lpszHover, LPCTSTR lpszPressed, LPCTSTR lpszDisabled,
                                          const COLORREF& crKey, CWnd* pParentWnd, UINT nID);
  // The shape comes from the nNormalID picture, and nDisabledID goes into the base class's
  // m_pDisabled.
  virtual BOOL CreateCheckButton(LPCTSTR lpszCaption, DWORD dwStyle, UINT nNormalID, UINT nHoverID,
                                 UINT nCheckedID, UINT nFourthID, UINT nDisabledID, COLORREF crKey,
                                 CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateCheckButtonFromFiles(LPCTSTR lpszCaption, DWORD dwStyle, LPCTSTR lpszNormal,
                                          LPCTSTR lpszHover, LPCTSTR lpszChecked, LPCTSTR lpszFourth,
                                          LPCTSTR lpszDisabled, COLORREF crKey, CWnd* pParentWnd, UINT nID);

  void SetCheck(BOOL bCheck);
  BOOL GetCheck() const { return m_bChecked; }
  // Takes client coordinates and returns after the handlers have run.
  void SimulateClick(UINT nFlags, int x, int y);
  void ClearPressState();

  // Stays TRUE after a release inside until the next press, a release outside, SetCheck(FALSE) or
  // ClearPressState.
  BOOL IsReleasedInside() const { return m_bReleasedInside; }
  // Not a live button state: a release inside the shape leaves it TRUE.
  BOOL IsPressed() const { return m_bPressed; }

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

  // This picture and the three below are owned here and deleted by the destructor.
  CSkinBitmap* m_pChecked;
  CSkinBitmap* m_pCheckNormal;
  // Loaded and kept; no state shows it.
  CSkinBitmap* m_pFourth;
  CSkinBitmap* m_pCheckHover;
  BOOL m_bChecked;
  BOOL m_bReleasedInside;
  BOOL m_bPressed;
  // Position and flags of the last press or simulated click; ClearPressState sends the flags again
  // with its move.
  int m_nClickX;
  int m_nClickY;
  UINT m_nClickFlags;

  DECLARE_MESSAGE_MAP()
};
