// Where modal questions (dialogs run with DoModal, message boxes, pop-up menus) may be answered
// without a person: the test seam in platform/testing installs a hook; the program never does.
#pragma once

#include <vector>

#include "core/String.h"
#include "ui/Messages.h"

class CWnd;

enum AfxModalKind { AfxModalDialog = 0, AfxModalMessageBox = 1, AfxModalMenu = 2, AfxModalFileDialog = 3 };

struct AFX_MODAL_MENU_ITEM {
  UINT nID;
  CString strText;
  UINT nFlags;
  int nLevel;
};

struct AFX_MODAL_REQUEST {
  AfxModalKind kind;
  CWnd* pWnd;            // the dialog (already initialised and shown), or the owner of a box or menu
  UINT nTemplateID;      // dialogs
  CString strClassName;  // dialogs: the run-time class of the object
  CString strText;       // boxes: the text; dialogs: the window text; file dialogs: the file name
  CString strCaption;    // boxes; file dialogs: the title
  UINT nType;            // boxes: the MB_ style; menus: the TPM_ flags; file dialogs: the OFN_ flags
  std::vector<AFX_MODAL_MENU_ITEM> items;  // menus: every item, sub-menus one level deeper
  CString strFilter;      // file dialogs: the filter in its "text|pattern||" form
  CString strInitialDir;  // file dialogs: the folder it starts in
  BOOL bOpenFileDialog;   // file dialogs: open (TRUE) or save
  CString* pstrChosenPath;  // file dialogs: where an answer puts the chosen path
};

// Returns TRUE and sets *pResult to answer the question at once; FALSE lets it run (a dialog's
// loop, a real box or menu).
typedef BOOL (*AFX_MODAL_ANSWER_HOOK)(const AFX_MODAL_REQUEST& request, INT_PTR* pResult);
void AfxSetModalAnswerHook(AFX_MODAL_ANSWER_HOOK hook);
BOOL AfxAskModalAnswerHook(const AFX_MODAL_REQUEST& request, INT_PTR* pResult);
