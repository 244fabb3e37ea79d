// CSelectAllEdit: an edit whose first click selects its whole text; once it has the focus a
// click places the caret as usual.
#pragma once

#include "ui/Edit.h"

class CSelectAllEdit : public CEdit {
  DECLARE_DYNAMIC(CSelectAllEdit)
 public:
  CSelectAllEdit();

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()
};
