// CSearchArea: the frame's small pop-up search box: a scope list ("Stations" and the video search
// sites of the catalogue), a text field and a go button. A search hides the box; "Stations"
// searches the channel database, a site scope opens the site's search for the text.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "skin/SkinButton.h"
#include "skin/SkinLabel.h"
#include "skin/SkinableDialog.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"

class CSearchArea : public CSkinableDialog {
  DECLARE_DYNAMIC(CSearchArea)
 public:
  // nValue is kept but read by nothing.
  CSearchArea(CWnd* pOwner, int nValue);
  ~CSearchArea() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  virtual void FillSearchScopes();
  virtual void DoSearch();
  CString GetSearchText();
  // The address of a site's search for the text: the site's address with the text percent-encoded
  // after it; empty when the site's address is not http or https.
  static CString BuildVideoSearchURL(const CString& strSiteURL, const CString& strText);

  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

  // Not called by the program.
  void ClearSearchText();
  void ShowSearchArea(BOOL bShow);
  void ShowTopmost();
  void ToggleTopmost();

  CWnd* m_pOwner;
  int m_nValue;
  CEdit m_searchField;
  CString m_strText;
  CSkinLabel m_label;
  CSkinButton m_goButton;
  CComboBox m_scopeList;
  CStringList m_scopeValues;
  CFont m_font;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override {}
  // Every mouse move shows the box normally; it cannot be dragged.
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);

 private:
  // Hands a search to the main window's frame (kind 0: the database).
  void SearchInFrame(const CString& strText, int nKind);
  void ShowSearchMessage();

  DECLARE_MESSAGE_MAP()
};
