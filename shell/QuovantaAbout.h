// CQuovantaAbout: the program's about box on a skin: name and version, build, copyright, rights
// and a link to the support page, closed with its OK or close button.
#pragma once

#include "core/Afx.h"
#include "skin/SkinButton.h"
#include "skin/SkinLabel.h"
#include "skin/SkinableDialog.h"

class CQuovantaAbout : public CSkinableDialog {
  DECLARE_DYNAMIC(CQuovantaAbout)
 public:
  explicit CQuovantaAbout(CWnd* pParent);
  ~CQuovantaAbout() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // "1996-<year of the time in local time>.  "; the year is 0 when the time has no local form.
  static CString FormatYears(CTime time);

  // Opens a new mail to the support address; its line is hidden, so nothing offers it.
  afx_msg void OnMail();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  CSkinLabel m_titleLabel;
  CSkinLabel m_buildLabel;
  CSkinLabel m_copyrightLabel;
  CSkinLabel m_yearsLabel;
  CSkinLabel m_rightsLabel;
  CSkinLabel m_supportCaption;
  CSkinLabel m_supportLink;
  CSkinButton m_okButton;
  CSkinButton m_closeButton;
  CString m_strVersion;
  CString m_strYears;

  DECLARE_MESSAGE_MAP()
};
