// CRMPlayerWrapper: the wrapper window of the RealPlayer control, one member per dispatch id the
// program was built against. The control covers the whole host and takes the mouse, so the
// wrapper filters the picture's button messages itself: a right press opens the player's context
// menu, a left double click enters full screen, the other presses are swallowed.
#pragma once

#include "core/Afx.h"
#include "media/Rm.h"
#include "ui/Wnd.h"

class CRMPlayerWrapper : public CWnd {
  DECLARE_DYNCREATE(CRMPlayerWrapper)
 public:
  CRMPlayerWrapper();
  ~CRMPlayerWrapper() override;

  static const CLSID& GetClsid() { return CLSID_RealPlayer; }
  // Makes the control (by its class id) with the given style, rectangle, parent and id.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The station of the current play, for the menu's texts and its Add command.
  void SetStationInfo(CString strSN, CString strName);

  // The dispatch members, by id.
  void SetSource(LPCSTR lpszNewValue);     // 102 (property put)
  void ResetControl();                     // 201
  void DoStop();                           // 202
  BOOL CanPlay();                          // 205
  BOOL CanStop();                          // 206
  void SetCaption(LPCSTR lpszText);        // 215
  short GetVolume();                       // 226
  void SetVolume(short nVolume);           // 227
  BOOL GetMute();                          // 228
  void SetMute(BOOL bMute);                // 229
  void SetSwitch231(BOOL bOn);             // 231
  long GetBandwidth();                     // 243
  void SetSwitch245(BOOL bOn);             // 245
  void DoPlay();                           // 257
  void DoPause();                          // 258
  long GetPlayState();                     // 260
  long GetClipWidth();                     // 265
  long GetClipHeight();                    // 266
  BOOL CanPause();                         // 267
  BOOL HasPicture();                       // 268
  void LeaveFullScreen();                  // 289
  BOOL GetFullScreen();                    // 292
  void EnterFullScreen();                  // 293
  void SetSwitch295(BOOL bOn);             // 295
  void SetSwitch307(BOOL bOn);             // 307
  long GetMaxBandwidth();                  // 319
  void SetSwitch326(BOOL bOn);             // 326
  long GetErrorIndicator();                // 334
  void SetSwitch338(BOOL bOn);             // 338
  void SetSwitch343(BOOL bOn);             // 343
  void SetSwitch353(BOOL bOn);             // 353

  CString m_strSN;
  CString m_strName;
  BOOL m_bMenuOpen;

 protected:
  // The context menu at the pointer; its choices go to the control bar, the frame and the
  // station browser.
  void ShowContextMenu();
  // What the menu reaches through the application's main window; each does nothing while its
  // part is missing.
  virtual void SendControlBarCommand(UINT nID);
  virtual void SetAlwaysOnTop(BOOL bOn);
  // The channel editor for the station this control plays.
  virtual void ViewStationDetails(CString strSN);
  virtual int AddToFavourites(int nGroup, CString strSN);
  virtual int GetAlwaysOnTopOption();

  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  DECLARE_MESSAGE_MAP()

 private:
  void CallSwitch(DISPID dispid, BOOL bOn);
  long CallLong(DISPID dispid);
  BOOL CallBool(DISPID dispid);
  void CallVoid(DISPID dispid);
};
