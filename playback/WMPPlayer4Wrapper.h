// CWMPPlayer4Wrapper: the wrapper window of the Windows Media Player control, one member per
// dispatch property the program uses.
#pragma once

#include "core/Afx.h"
#include "media/Wmp.h"
#include "ui/Wnd.h"

class CWMPPlayer4Wrapper : public CWnd {
  DECLARE_DYNCREATE(CWMPPlayer4Wrapper)
 public:
  CWMPPlayer4Wrapper() = default;
  ~CWMPPlayer4Wrapper() override = default;

  static const CLSID& GetClsid() { return CLSID_WindowsMediaPlayer; }
  // Makes the control (by its class id) with the given style, rectangle, parent and id.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Sub-objects (each with a reference the caller releases; NULL when the control has none).
  LPDISPATCH get_controls();
  LPDISPATCH get_settings();
  LPDISPATCH get_currentMedia();
  LPDISPATCH get_network();
  LPDISPATCH get_mediaCollection();
  LPDISPATCH get_cdromCollection();
  LPDISPATCH get_error();

  void put_URL(LPCSTR newValue);
  long get_openState();
  long get_playState();
  BOOL get_fullScreen();
  void put_fullScreen(BOOL newValue);
  void put_enableContextMenu(BOOL newValue);
  void put_uiMode(LPCSTR newValue);
  void put_stretchToFit(BOOL newValue);

 protected:
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  DECLARE_MESSAGE_MAP()

  LPDISPATCH GetDispatchProperty(DISPID dispid);
};
