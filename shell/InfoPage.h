// CInfoPage: the status page inside the player screen, shown instead of a player host while a
// station loads or after a stream failed. Three faces: loading (an animated picture and
// "Please Stand By.."), "Channel Unavailable" with the station's name, and a plain title and text.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "skin/AnimatedGifCtrl.h"
#include "skin/SkinLabel.h"
#include "skin/SkinableDialog.h"

class CInfoPage : public CSkinableDialog {
  DECLARE_DYNAMIC(CInfoPage)

 public:
  explicit CInfoPage(CWnd* pParent = nullptr);
  ~CInfoPage() override;

  virtual void SetStatus(CString strTitle, CString strText);

  CString m_strTitle;
  CSkinLabel m_titleLabel;
  CString m_strMessage;
  CSkinLabel m_messageLabel;
  CString m_strUnavailable;
  CSkinLabel m_unavailableLabel;
  CAnimatedGifCtrl m_loadingPicture;
  CFont m_font;

  // The skin bitmap the current face uses.
  UINT GetSkinId() const { return m_nSkinId; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {}
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) {}

 private:
  void ApplySkin(UINT nSkinId);
  void StopLoadingPicture();
  UINT m_nSkinId = 0;
  DECLARE_MESSAGE_MAP()
};
