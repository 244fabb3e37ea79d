/*
 * Both overloads end in the current message-box handler; the id version loads its text first.
 */
#include "system/MessageBox.h"

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) { return AfxGetMessageBoxHandler()(lpszText, nType); }

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
  CString text;
  text.LoadString(nIDPrompt);
  return AfxMessageBox(text, nType, 0);
}
