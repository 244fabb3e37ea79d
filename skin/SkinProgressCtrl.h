// CSkinProgressCtrl: a progress bar that draws itself as a shaded, three-dimensional bar in a
// chosen colour on the button face, double-buffered; with an indeterminate (marquee) mode and
// a bitmap mode besides the plain one.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "ui/ProgressCtrl.h"

// Every channel of at least nStep less nStep; a smaller channel unchanged.
COLORREF DarkenColor(COLORREF crColor, int nStep);

class CSkinProgressCtrl : public CProgressCtrl {
 public:
  CSkinProgressCtrl();
  ~CSkinProgressCtrl() override;

  void SetBarColor(COLORREF crColor);
  COLORREF GetBarColor() const { return m_crBase; }
  void SetKeepTransparentStyle(BOOL bKeep) { m_bKeepTransparent = bKeep; }
  void SetIndeterminate(BOOL bOn);
  BOOL IsIndeterminate() const { return m_bMarquee; }
  COLORREF GetShadowColor() const { return m_crShadow; }
  void LoadBarBitmap(UINT nID);
  void SetPlainMode(int nPlain) { m_bPlain = nPlain; }
  void SetBlockDelay(int nDelay) { m_nBlockDelay = nDelay; }
  void SetTightBlocks(int nTight) { m_bTightBlocks = nTight; }

  // The shades the bar is drawn in: lighter 1 to 3 (3 fills the bar), darker 1 and 2.
  COLORREF GetLighterColor(int n) const { return n == 1 ? m_crLighter1 : n == 2 ? m_crLighter2 : m_crLighter3; }
  COLORREF GetDarkerColor(int n) const { return n == 1 ? m_crDarker1 : m_crDarker2; }
  int GetLastBarEnd() const { return m_nLastBarEnd; }

 protected:
  void PreSubclassWindow() override;

  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

  int m_nLastBarEnd;
  int m_nBlockCounter;
  BITMAP m_barBitmapInfo;
  BOOL m_bPlain;
  BOOL m_bKeepTransparent;
  int m_nBlockDelay;
  BOOL m_bDelayBeforeDrawing;
  BOOL m_bRevealPending;
  BOOL m_bTightBlocks;
  CBitmap m_barBitmap;
  int m_nMarqueePos;
  BOOL m_bMarquee;
  CPen m_penBase, m_penLighter1, m_penLighter2, m_penDarker1, m_penDarker2, m_penDarkShadow, m_penMidShadow,
      m_penShadow;
  COLORREF m_crBase;
  COLORREF m_crLighter1, m_crLighter2, m_crLighter3;
  COLORREF m_crDarker1, m_crDarker2;
  COLORREF m_crDarkShadow;
  COLORREF m_crMidShadow;
  COLORREF m_crShadow;

 private:
  void MakeShades();
  void DrawHorizontalEdges(CDC* pDC, const CRect& bar);
  void DrawVerticalEdges(CDC* pDC, const CRect& bar);
  void DrawMarquee(CDC* pDC, const CRect& rc);
  void Line(CDC* pDC, CPen& pen, std::initializer_list<POINT> points);
  void Dot(CDC* pDC, COLORREF cr, int x, int y);

  DECLARE_MESSAGE_MAP()
};
