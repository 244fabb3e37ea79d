// CSkinLabel: a text label that draws itself, in its own font and colour, over a transparent,
// solid or gradient background; optionally a link that opens its text or notifies its parent.
// Every setter returns the label, so that a set-up reads as one chain.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "ui/Static.h"
#include "ui/ToolTipCtrl.h"

#ifndef SS_LEFTNOWORDWRAP
#define SS_LEFTNOWORDWRAP 0x0000000CL
#endif

// The WM_NOTIFY code a label in notify mode sends its parent on a click.
#define NM_SKINLABEL_CLICK 0x8200

class CSkinLabel : public CStatic {
 public:
  CSkinLabel();
  ~CSkinLabel() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  virtual CSkinLabel& SetBackground(COLORREF crColor, COLORREF crSecond, BOOL bGradient);
  virtual CSkinLabel& SetTextColor(COLORREF crText);
  virtual CSkinLabel& SetLabelText(const CString& strText);
  virtual CSkinLabel& SetBold(BOOL bBold);
  virtual CSkinLabel& SetFaceName(const CString& strFace, BYTE nCharSet);
  virtual CSkinLabel& SetUnderline(BOOL bUnderline);
  virtual CSkinLabel& SetItalic(BOOL bItalic);
  virtual CSkinLabel& SetPointSize(int nPoints);
  virtual CSkinLabel& SetHoverColor(BOOL bEnable, COLORREF crHover);
  virtual CSkinLabel& SetSunkenEdge(BOOL bSunken);
  virtual CSkinLabel& SetThinBorder(BOOL bBorder);
  virtual CSkinLabel& SetTransparentBackground(BOOL bTransparent);
  virtual CSkinLabel& StartTextFlash(BOOL bStart);
  virtual CSkinLabel& StartBackgroundFlash(BOOL bStart);
  virtual CSkinLabel& SetLinkMode(BOOL bLink, BOOL bNotify);
  virtual CSkinLabel& SetLinkCursor(HCURSOR hCursor);
  virtual CSkinLabel& SetRaisedText(BOOL bRaised, int nKind);
  virtual CSkinLabel& SetTextAngle(int nDegrees, BOOL bRotated);
  virtual CSkinLabel& SetRaisedTextColor(COLORREF crRaised);

  CSkinLabel& SetToolTipText(const CString* pText, BOOL bActivate);
  CString GetLabelText() const;
  void RebuildFont();
  void RequestMouseTracking(BOOL bHover, BOOL bLeave);
  void RedrawLabel();

  const LOGFONT& GetFontDescription() const { return m_lf; }
  COLORREF GetTextColor() const { return m_crText; }
  // The DrawText format the label's styles give its text.
  UINT GetTextFormat(const CString& strText) const;

 protected:
  void PreSubclassWindow() override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnSysColorChange();
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);

  COLORREF m_crText;
  COLORREF m_crRaised;
  HBRUSH m_hSysBrush;
  HBRUSH m_hOwnBrush;
  LOGFONT m_lf;
  CFont m_font;
  CString m_strText;
  BOOL m_bFlashPhase;
  BOOL m_bFlashRunning;
  BOOL m_bTransparent;
  BOOL m_bRaised;
  BOOL m_bNotify;
  BOOL m_bRotated;
  BOOL m_bHoverTracking;
  BOOL m_bHasOwnText;
  int m_nFlashKind;
  HCURSOR m_hLinkCursor;
  int m_nRaisedKind;
  BOOL m_bGradient;
  COLORREF m_crSecond;
  COLORREF m_crBackground;
  COLORREF m_crHover;
  COLORREF m_crSavedText;
  BOOL m_bHoverColoring;
  CToolTipCtrl m_toolTip;

 private:
  DECLARE_MESSAGE_MAP()
};
