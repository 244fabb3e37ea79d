// CHtmlView: a window that shows web pages through the layer's web browser control. The browser's
// events reach the virtual members below, from the user-interface thread's message loop; the
// document-host hooks (context menu, accelerators) let a subclass replace the browser's own menu
// and keys. The page fills the view's window and is shown, hidden, moved and destroyed with it.
#pragma once

#include "core/Collections.h"
#include "core/String.h"
#include "ui/Wnd.h"
#include "web/WebBrowser.h"

namespace qvweb {
class CBrowserProxy;
}

class CHtmlView : public CWnd {
  DECLARE_DYNCREATE(CHtmlView)
 public:
  CHtmlView();
  ~CHtmlView() override;

  // A child window with the browser inside. pContext is not used.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;

  // Navigation.
  void Navigate2(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                 LPCSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
  void Refresh();
  void Refresh2(int nLevel);
  void Stop();
  void GoBack();
  void GoForward();
  void GoHome();
  // The document shown, its title, whether a page is loading.
  CString GetLocationURL() const;
  CString GetLocationName() const;
  BOOL GetBusy() const;
  void SetFullScreen(BOOL bNewValue);
  BOOL GetFullScreen() const;
  // The page's scroll bars (SB_HORZ, SB_VERT or SB_BOTH go together: the engine has one switch).
  void ShowScrollBar(int nBar, BOOL bShow = TRUE);
  // The last status text (the address of the link under the mouse).
  CString GetStatusText() const { return m_strStatusText; }
  // During OnBeforeNavigate2: the addresses of the documents that may have asked for the
  // navigation. One, the document shown, once it is there; while a load the program asked for
  // is on its way, also that load's address (the engine does not tell the moment its document
  // replaces the one before). Empty when the program asked (Navigate2), for a redirect, and for
  // a request from a frame inside the page. A page command ("play:", "app:") a web document
  // gives comes a moment after it was given, once the engine has said which document started
  // it: only the documents of that one's origin, none when a frame of another origin did; it
  // never loads, whatever the answer.
  const CStringArray& GetNavigationSources() const { return m_navigationSources; }
  // Set by the browser around OnBeforeNavigate2.
  static void SetNavigationSources(CHtmlView* pView, const CStringArray& sources);

  // The browser's events.
  virtual void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                                 LPCSTR lpszHeaders, BOOL* pbCancel);
  virtual void OnNavigateComplete2(LPCSTR strURL);
  virtual void OnDocumentComplete(LPCSTR lpszURL);
  // dwError: the HTTP status of an error answer, else the engine's (negative) network error.
  virtual void OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel);
  // A page asks for a new window. The layer opens none, whatever the answer.
  virtual void OnNewWindow2(LPDISPATCH* ppDisp, BOOL* Cancel);
  virtual void OnStatusTextChange(LPCSTR lpszText);
  virtual void OnTitleChange(LPCSTR lpszText);
  virtual void OnCommandStateChange(long nCommand, BOOL bEnable);
  virtual void OnProgressChange(long nProgress, long nProgressMax);
  virtual void OnDownloadBegin();
  virtual void OnDownloadComplete();

  // Document-host hooks. OnShowContextMenu: S_OK when the subclass showed its own menu (the
  // browser shows none), S_FALSE for the browser's. ppt is in screen coordinates.
  virtual HRESULT OnShowContextMenu(DWORD dwID, LPPOINT ppt, LPUNKNOWN pcmdtReserved, LPDISPATCH pdispReserved);
  // Every key message for the page first comes here: S_OK swallows it, S_FALSE lets the page have it.
  virtual HRESULT OnTranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID);

  // The browser's interface; NULL before Create and after OnDestroy.
  IWebBrowser2* m_pBrowserApp = nullptr;

 protected:
  // A view deletes itself when its window is gone.
  void PostNcDestroy() override;
  afx_msg void OnDestroy();
  // Lets go of the browser: its page goes, no more of its events arrive.
  void ReleaseBrowser();

  DECLARE_MESSAGE_MAP()

 private:
  friend class qvweb::CBrowserProxy;
  qvweb::CBrowserProxy* m_pControl = nullptr;
  CString m_strStatusText;
  CStringArray m_navigationSources;
};

// Holds the page views: a view made while they are held gets its window at once, its page (and
// with the first page, the web engine) only at the release, which makes the page of every view
// waiting, in the order the views were made. What a waiting view is asked to do is done then: its
// navigations load in turn; a question about its page, other than its address while it has no
// navigation asked, makes its page at once. So a window can go on the screen before the engine
// starts.
void AfxWebHoldPageViews(BOOL bHold);

// Folders whose files pages may open and load (file addresses); any other local file is refused
// by the engine, also as a picture or script of a page. Canonical paths, links resolved.
void AfxWebAllowLocalFolder(LPCSTR lpszFolder);
BOOL AfxWebIsLocalFileAllowed(LPCSTR lpszPathOrFileURL);
// Whether a local path or file address names a file inside the folder (or below it), once both
// are resolved; a file that does not exist yet counts by its folder. Anything but a plain local
// file address ("file:///..." or "file://localhost/...") is not.
BOOL AfxWebIsLocalFileUnder(LPCSTR lpszPathOrFileURL, LPCSTR lpszFolder);
