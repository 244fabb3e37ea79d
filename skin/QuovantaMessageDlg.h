// CQuovantaMessageDlg: the program's own modal message box on a skin, with an OK button, a close
// button and a small close button in its title; styles 1 to 5 tell the user to upgrade a media
// player and offer links to the download pages.
#pragma once

#include "skin/SkinButton.h"
#include "skin/SkinLabel.h"
#include "skin/SkinableDialog.h"

class CQuovantaMessageDlg : public CSkinableDialog {
  DECLARE_DYNAMIC(CQuovantaMessageDlg)
 public:
  // The position is y before x; it is used only when both are above 0.
  CQuovantaMessageDlg(CWnd* pParent, CString strText, int y, int x, int nStyle);
  ~CQuovantaMessageDlg() override;

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnMediaPlayerLink();
  afx_msg void OnRealPlayerLink();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg virtual void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

  CSkinLabel m_textLabel;
  CSkinLabel m_checkCaption;
  CSkinLabel m_mediaPlayerLink;
  CSkinLabel m_realPlayerLink;
  CSkinButton m_okButton;
  CSkinButton m_closeButton;
  CSkinButton m_titleCloseButton;
  CSkinButton m_checkOff;
  CSkinButton m_checkOn;
  CString m_strText;
  int m_nY;
  int m_nX;
  int m_nStyle;
  BOOL m_bConfirmed;

 private:
  void SetUpLink(CSkinLabel& link, UINT nTextID);
  void OpenPage(UINT nAddressID);

  DECLARE_MESSAGE_MAP()
};
