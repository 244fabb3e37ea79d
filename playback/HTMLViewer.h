// CHTMLViewer: the player screen's host for web pages. Three browser controls, one shown at a
// time: the main page (the home page, online or the local help page), the transfer page (a local
// page that takes a station parameter) and the web page (a page station or a video search). While
// nothing plays it re-checks the connection now and then and falls back to the local pages when
// the machine is offline.
#pragma once

#include "core/Afx.h"
#include "skin/HtmlCtrl.h"
#include "skin/SkinableDialog.h"

// The connection re-check while idle.
#define IDT_HTML_CONNECTION 113
#define HTML_CONNECTION_PERIOD 500000

class CHTMLViewer : public CSkinableDialog {
  DECLARE_DYNAMIC(CHTMLViewer)

 public:
  // The size is kept, not used.
  CHTMLViewer(CWnd* pParent = nullptr, int cx = 0, int cy = 0);
  ~CHTMLViewer() override;

  BOOL OnInitDialog() override;
  // The error pages of the three controls; an empty address takes the local page.
  virtual void SetPageURLs(CString strMainPage, CString strTransferPage);
  virtual BOOL ShowMainPage();
  // 3 the web page, 4 the transfer page, any other kind the main page.
  virtual void ShowPage(int nKind);
  // 3 the web page (the parameter "VIDEOSEARCH" opens it in browser mode), 4 the transfer page
  // (the address followed by the parameter), any other kind the main page.
  virtual void NavigatePage(int nKind, CString strAddress, CString strParameter);
  // Kinds 3 and 4: whether the transfer page is shown; other kinds: whether the main page is.
  virtual BOOL IsPageShown(int nKind) const;
  virtual void ResizePages(BOOL bCompact);
  virtual void SetNowPlayingName(CString strName);
  // The host's context menu at the cursor, or at a point of the screen; the controls ask for it
  // instead of the browser's.
  void ShowContextMenu();
  virtual void ShowContextMenu(CPoint ptScreen);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  // Not called by the program: going offline after the main page was loaded falls back to the
  // local pages at once.
  void SetOnline(BOOL bOnline);

  // Not called by the program.
  void MoveAndRedraw(int x, int y, int cx, int cy);
  void SetSilent(BOOL bSilent);
  void SetBrowserHeight(long nHeight);
  void SetBrowserWidth(long nWidth);

  // A page of the program folder as an address: "file://" followed by the folder and the page,
  // every backslash a slash.
  static CString LocalPageAddress(const CString& strAppFolder, const CString& strPage);
  // The three local pages (main, transfer, error) of this program.
  CString GetLocalPage(UINT nPageID);

  CHtmlCtrl m_webPage;
  CHtmlCtrl m_transferPage;
  CHtmlCtrl m_mainPage;
  int m_nWidth;
  int m_nHeight;
  BOOL m_bMainPageLoaded = FALSE;
  BOOL m_bMainPageShown = FALSE;
  BOOL m_bTransferPageShown = FALSE;
  BOOL m_bWebPageHasContent = FALSE;
  BOOL m_bWebPageShown = FALSE;
  BOOL m_bOnline = FALSE;
  BOOL m_bTimerBusy = FALSE;
  BOOL m_bVideoSearchMode = FALSE;
  CString m_strNowPlayingName;
  CString m_strWebPageOpened;  // the address last opened in the web page

 protected:
  void DoDataExchange(CDataExchange* pDX) override {}
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) {}
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {}
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {}

  // Every page is opened through the control's filter.
  virtual void OpenPage(CHtmlCtrl& page, const CString& strAddress);
  // The address the web page shows ("" before its first page).
  virtual CString GetWebPageLocation();

  // What the host reaches through the application's main window; each does nothing (or gives
  // the empty answer) while its part is missing.
  virtual BOOL IsInternetConnected();
  // The home page link and the program folder (with its trailing separator).
  virtual CString GetHomePageURL();
  virtual CString GetAppFolder();
  virtual BOOL IsAnyPlaying();
  virtual void ShowPlayer(int nKind);
  virtual void ShowLoadingNotice(CString strTitle, CString strText, int nFlag);
  virtual void SendControlBarCommand(UINT nID);
  virtual void SetAlwaysOnTop(BOOL bOn);
  // The option "valueThirteen" (always on top).
  virtual int GetAlwaysOnTopOption();
  virtual void OpenHelpFile();

  DECLARE_MESSAGE_MAP()
};
