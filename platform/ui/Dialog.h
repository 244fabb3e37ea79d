// CDialog: a dialog from a template of the resource script, modeless (Create) or modal (DoModal).
#pragma once

#include "system/Resources.h"
#include "ui/Wnd.h"

class CFont;

// The dialog font's base units: a dialog unit is a quarter of 6 pixels across and an eighth of
// 13 pixels down.
#define AFX_DIALOG_BASE_UNIT_X 6
#define AFX_DIALOG_BASE_UNIT_Y 13

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless: the dialog is made, initialised, and shown when its template says WS_VISIBLE.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL CreateIndirect(const AFX_DIALOG_TEMPLATE* pTemplate, CWnd* pParentWnd = nullptr);
  // Modal: runs its own loop until EndDialog and returns the result given there (-1 when the
  // dialog could not be made or the loop ended with WM_QUIT).
  virtual INT_PTR DoModal();
  BOOL InitModalIndirect(const AFX_DIALOG_TEMPLATE* pTemplate, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void MapDialogRect(LPRECT lpRect) const;
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;

  UINT m_nIDHelp = 0;
  LPCSTR m_lpszTemplateName = nullptr;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;
  const AFX_DIALOG_TEMPLATE* m_lpDialogTemplate = nullptr;

 protected:
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  const AFX_DIALOG_TEMPLATE* FindTemplate() const;
  BOOL CreateFromTemplate(const AFX_DIALOG_TEMPLATE* pTemplate, CWnd* pOwner);
  static void LoadStaticPicture(CWnd* pCtl, const AFX_DIALOG_ITEM& item);

  int m_nModalResult = -1;
  BOOL m_bInModal = FALSE;
  BOOL m_bModalEnded = FALSE;
  CFont* m_pDialogFont = nullptr;

  DECLARE_MESSAGE_MAP()
};

// Dialog units to pixels with the dialog font's base units.
int AfxDialogUnitsToPixelsX(int dlu);
int AfxDialogUnitsToPixelsY(int dlu);
// A dialog template of the current resource module (then the program's own); NULL when none.
const AFX_DIALOG_TEMPLATE* AfxFindDialogTemplate(LPCSTR lpszTemplateName);
