// CPopupDlg: a plain captioned dialog that will show a web page over its whole client area. For
// now the least the frame's CreatePopup needs: the window from its template, kept on Enter and
// hidden on Escape.
#pragma once

#include "core/Afx.h"
#include "ui/Dialog.h"

class CPopupDlg : public CDialog {
  DECLARE_DYNAMIC(CPopupDlg)
 public:
  explicit CPopupDlg(CWnd* pParent = nullptr);
  ~CPopupDlg() override;

 protected:
  void OnOK() override {}
  void OnCancel() override;
};
