// The web browser control of the layer, as a view hosts it: the browser interface (navigation,
// refresh, stop, full screen, location), the navigation flags and refresh levels, and the codes
// of the document-host hooks. The engine behind it is the layer's business (HtmlView.cpp).
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "dao/DaoDefs.h"
#include "media/OleControl.h"

// Flags of Navigate2.
enum BrowserNavConstants : DWORD {
  navOpenInNewWindow = 0x01,
  navNoHistory = 0x02,
  navNoReadFromCache = 0x04,
  navNoWriteToCache = 0x08,
  navAllowAutosearch = 0x10,
  navBrowserBar = 0x20,
  navHyperlink = 0x40,
};

// Levels of Refresh2.
enum RefreshConstants : int {
  REFRESH_NORMAL = 0,
  REFRESH_IFEXPIRED = 1,
  REFRESH_COMPLETELY = 3,
};

// Scroll bars.
#ifndef SB_HORZ
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#endif

// Menu ids of the document-host ShowContextMenu hook.
#define CONTEXT_MENU_DEFAULT 0
#define CONTEXT_MENU_IMAGE 1
#define CONTEXT_MENU_CONTROL 2
#define CONTEXT_MENU_TABLE 3
#define CONTEXT_MENU_TEXTSELECT 4
#define CONTEXT_MENU_ANCHOR 5

// The browser. One per view; Release() of the view's reference ends the engine's page.
struct IWebBrowser2 : IDispatch {
  // Opens an address: an absolute URL, "about:blank", or a local path (made a file address).
  // pvPostData, when given, is sent as the body of a POST.
  virtual HRESULT Navigate2(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                            const void* pvPostData, DWORD dwPostDataLen) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT Refresh2(int nLevel) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GoBack() = 0;
  virtual HRESULT GoForward() = 0;
  virtual HRESULT GoHome() = 0;
  virtual HRESULT put_FullScreen(VARIANT_BOOL bFullScreen) = 0;
  virtual HRESULT get_FullScreen(VARIANT_BOOL* pbFullScreen) = 0;
  virtual HRESULT put_Silent(VARIANT_BOOL bSilent) = 0;
  virtual HRESULT get_Busy(VARIANT_BOOL* pbBusy) = 0;
  // The document shown (its address and title); empty before the first page.
  virtual HRESULT get_LocationURL(CString* pstrURL) = 0;
  virtual HRESULT get_LocationName(CString* pstrName) = 0;
};

extern const IID IID_IWebBrowser2;
