// CHtmlCtrl: a web page as an ordinary child control of a dialog, made over a placeholder static
// of the template. It filters the addresses the program opens, refuses pop-up windows, shows the
// program's context menu instead of the browser's, swallows the browser's keys outside browser
// mode, and obeys two page commands from the program's own pages: "play:" + a station SN plays
// that station, "app:" + a command word runs a program command.
#pragma once

#include "core/Afx.h"
#include "web/HtmlView.h"

// The program's own web sites: a page of one of them (or of a sub-domain) is the program's.
inline constexpr const char* kAcceptedSites[3] = {"quovantero.com", "quovantero.net", "quovantero.tv"};
// The longest station SN a page may name.
inline constexpr int kMaxPageStationSN = 20;
// The longest "app:" command a page may give, in bytes: a longer one is cut (with an ellipsis)
// before it is run or shown.
inline constexpr int kMaxPageCommandBytes = 256;

class CHtmlCtrl : public CHtmlView {
  DECLARE_DYNCREATE(CHtmlCtrl)
 public:
  CHtmlCtrl();
  ~CHtmlCtrl() override;

  // Takes the place of the static nID of pParent: its rectangle and id, visible.
  BOOL CreateFromStatic(UINT nID, CWnd* pParent);
  // The owner's way to open every page: addresses the filter refuses are dropped silently.
  virtual void NavigateFiltered(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                                LPCSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
  virtual void SetFullScreen(BOOL bFullScreen);
  // The command after "app:", at most kMaxPageCommandBytes of it.
  virtual void OnAppCmd(LPCSTR lpszWhat);
  void SetBrowserMode(BOOL bBrowserMode) { m_bBrowserMode = bBrowserMode; }
  void ShowScrollBarOf(int nBar, BOOL bShow = TRUE);
  void SendCommand(UINT nID);

  // The filter, without the browser. An address is the program's own page when it is
  // "about:blank" exactly, an http or https address whose host is an accepted site or ends with
  // "." + one, or a file address of a file under the program's HelpFiles folder.
  static BOOL IsProgramPage(LPCSTR lpszURL);
  // Whether NavigateFiltered opens the address: a program page, or in browser mode any http or
  // https address; never "play:", "app:", "javascript:", "data:" or a file outside HelpFiles.
  static BOOL IsOpenable(LPCSTR lpszURL, BOOL bBrowserMode);
  // A station SN a page may name: letters and digits only, 1 to kMaxPageStationSN of them.
  static BOOL IsStationSN(LPCSTR lpszSN);

  // The browser's events and hooks.
  void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                         LPCSTR lpszHeaders, BOOL* pbCancel) override;
  void OnNavigateComplete2(LPCSTR strURL) override;
  void OnDocumentComplete(LPCSTR lpszURL) override {}
  void OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel) override;
  void OnNewWindow2(LPDISPATCH* ppDisp, BOOL* Cancel) override;
  void OnStatusTextChange(LPCSTR lpszText) override;
  void OnCommandStateChange(long nCommand, BOOL bEnable) override {}
  HRESULT OnShowContextMenu(DWORD dwID, LPPOINT ppt, LPUNKNOWN pcmdtReserved, LPDISPATCH pdispReserved) override;
  HRESULT OnTranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;

  // Set by the owner.
  CString m_strErrorPage;   // opened when a navigation fails
  CString m_strErrorParam;  // appended to the error page's address
  BOOL m_bBrowserMode = FALSE;

  BOOL m_bNavigate = TRUE;    // the address of the last navigation passed
  BOOL m_bRefreshed = FALSE;  // the one refresh after NavigateFiltered is done

 protected:
  // Commands are not routed; the control does not delete itself.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override { return TRUE; }
  void PostNcDestroy() override {}
  afx_msg void OnDestroy();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {}
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {}
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {}
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point) {}

  // Where the page commands go (the control bar's play request, the player screen's page host's
  // menu, the main window); virtual so that a dialog without the program's frame can take them.
  virtual BOOL PlayStationFromPage(const CString& strSN);
  virtual BOOL ShowHostContextMenu(CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bErrorShown = FALSE;        // the error page was opened for the last NavigateFiltered
  BOOL m_bOpeningErrorPage = FALSE;  // NavigateFiltered is opening the error page
};
