// CADBannerViewer: a plain dialog that shows one banner page in a web page control inside a
// one-pixel border. It opens the banner through the page filter like every other page.
#pragma once

#include "core/Afx.h"
#include "skin/HtmlCtrl.h"
#include "ui/Dialog.h"

class CADBannerViewer : public CDialog {
  DECLARE_DYNAMIC(CADBannerViewer)
 public:
  explicit CADBannerViewer(CWnd* pParent = nullptr);
  ~CADBannerViewer() override;

  BOOL MoveBanner(int x, int y, int cx, int cy);
  BOOL SetBannerPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  BOOL ShowBanner();

  CHtmlCtrl m_browser;
  CString m_strBannerURL;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {}
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
};
