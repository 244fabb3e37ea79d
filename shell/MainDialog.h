// CMainDialog: the hidden main dialog that owns the program's services. Only what the skin
// toolkit calls is here so far.
#pragma once

#include "skin/SkinableDialog.h"

class CMainDialog : public CSkinableDialog {
  DECLARE_DYNAMIC(CMainDialog)
 public:
  explicit CMainDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
  ~CMainDialog() override;

  // Shows the program, or minimises and hides it.
  void ShowMainWindow(BOOL bShow, BOOL bKeepTaskbar);
};
