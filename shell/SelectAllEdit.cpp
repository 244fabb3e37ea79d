/*
 * Selects the whole text on the focusing click and skips the base handler there, whose caret
 * placement would undo the selection.
 */
#include "shell/SelectAllEdit.h"

IMPLEMENT_DYNAMIC(CSelectAllEdit, CEdit)

BEGIN_MESSAGE_MAP(CSelectAllEdit, CEdit)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSelectAllEdit::CSelectAllEdit() = default;

void CSelectAllEdit::OnLButtonDown(UINT nFlags, CPoint point) {
  if (::GetFocus() == m_hWnd) {
    CEdit::OnLButtonDown(nFlags, point);
    return;
  }
  SetFocus();
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_SCROLLCARET);
}
