// CMessageDlg: a skinned window with a web page and a close button that slides up out of the
// bottom-right corner of the screen and back down. The slide runs on the window's own timer, two
// pixels a step, so the window is only ever moved by the user-interface thread.
#pragma once

#include "core/Afx.h"
#include "skin/HtmlCtrl.h"
#include "skin/SkinableDialog.h"

class CSkinButton;

class CMessageDlg : public CSkinableDialog {
  DECLARE_DYNAMIC(CMessageDlg)
 public:
  static constexpr int kWidth = 250;
  static constexpr int kHeight = 160;
  static constexpr int kRightMargin = 22;
  static constexpr int kBottomMargin = 31;
  static constexpr int kStep = 2;

  explicit CMessageDlg(CWnd* pParent = nullptr);
  ~CMessageDlg() override;

  // Starts sliding the window in (TRUE) or out (FALSE). FALSE while a slide runs or when the
  // window already is in the asked state.
  BOOL Show(BOOL bShow);
  // Keeps the page's address; nothing opens it.
  void SetURL(LPCSTR lpszURL) { m_strURL = lpszURL; }

  BOOL IsDisplayed() const { return m_bDisplayed; }
  BOOL IsSliding() const { return m_bSliding; }
  CPoint GetStartPos() const { return m_ptStart; }
  CPoint GetEndPos() const { return m_ptEnd; }
  const CString& GetURL() const { return m_strURL; }

  CString m_strURL;
  CHtmlCtrl m_htmlCtrl;
  CSkinButton* m_pCloseButton = nullptr;
  BOOL m_bDisplayed = FALSE;
  BOOL m_bSliding = FALSE;
  CPoint m_ptStart;
  CPoint m_ptEnd;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) {}
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void ComputePositions();
  // One step of the slide under way; the last one ends it.
  void SlideStep();
  BOOL m_bShowing = FALSE;  // the direction of the slide under way
  int m_nSlideY = 0;
};
