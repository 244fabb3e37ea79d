// CPopupDlg: a plain captioned dialog whose whole client area is a web page. Enter is ignored and
// Escape hides the window, so the dialog is kept for the next page.
#pragma once

#include "core/Afx.h"
#include "skin/HtmlCtrl.h"
#include "ui/Dialog.h"

class CPopupDlg : public CDialog {
  DECLARE_DYNAMIC(CPopupDlg)
 public:
  // The frame and caption around the page area.
  static constexpr int kFrameWidth = 8;
  static constexpr int kFrameHeight = 27;

  explicit CPopupDlg(CWnd* pParent = nullptr);
  ~CPopupDlg() override;

  // Keeps the address and opens it through the page filter.
  void Navigate(LPCSTR lpszURL);
  // Opens the kept address again.
  void Reload();
  // The window at (x, y) around a page area of cx x cy; the page inside a one-pixel border.
  void Layout(int x, int y, int cx, int cy);
  void SetPosAndLayout(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  // Shows the window at (x, y) keeping its size, or hides it.
  void ShowAt(int x, int y, BOOL bShow);

  CString m_strURL;
  CHtmlCtrl m_htmlCtrl;
  CSize m_sizeOuter;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
};
