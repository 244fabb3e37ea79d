// CShockwaveFlash: the wrapper window of the Shockwave Flash control, one member per property
// and method of the control's dispatch interface. What the control answers, and the failure value
// of the members its player cannot carry out, are in media/FlashControl.h.
#pragma once

#include "core/Afx.h"
#include "media/FlashControl.h"
#include "ui/Wnd.h"

// Lets the program drive a Flash movie through typed C++ calls instead of raw dispatch ids. An
// object starts without a window; Create makes the control, and after that the public members pass
// values to it or read them back. The protected helpers are divided by the kind of value they
// carry, and each takes the dispatch id of the member to reach. The class declares no data
// members, so what a getter answers is not cached here.
class CShockwaveFlash : public CWnd {
  DECLARE_DYNCREATE(CShockwaveFlash)
 public:
  // The runtime class made by DECLARE_DYNCREATE builds objects through this constructor, so it
  // must stay callable without arguments. It makes no window; that is Create's work.
  CShockwaveFlash() = default;
  ~CShockwaveFlash() override = default;

  static const CLSID& GetClsid() { return CLSID_ShockwaveFlash; }
  // Makes the control (by its class id) with the given style, rectangle, parent and id.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;

  // Properties. Without a window a number reads -1, a yes/no FALSE and a text empty.
  long GetReadyState();
  // A -1 here means that there is no window, so it must not be taken for a count or used in
  // arithmetic on frames.
  long GetTotalFrames();
  // FALSE is also the answer without a window; a caller that must tell the two apart has to test
  // the window handle first.
  BOOL GetPlaying();
  void SetPlaying(BOOL bPlaying);
  long GetQuality();
  void SetQuality(long nQuality);
  long GetScaleMode();
  void SetScaleMode(long nMode);
  long GetAlignMode();
  void SetAlignMode(long nMode);
  long GetBackgroundColor();
  void SetBackgroundColor(long nColor);
  BOOL GetLoop();
  void SetLoop(BOOL bLoop);
  CString GetMovie();
  void SetMovie(LPCSTR lpszMovie);
  long GetFrameNum();
  void SetFrameNum(long nFrame);
  CString GetWMode();
  void SetWMode(LPCSTR lpszMode);
  CString GetSAlign();
  void SetSAlign(LPCSTR lpszAlign);
  BOOL GetMenu();
  void SetMenu(BOOL bMenu);
  CString GetBase();
  void SetBase(LPCSTR lpszBase);
  CString GetScale();
  void SetScale(LPCSTR lpszScale);
  BOOL GetDeviceFont();
  void SetDeviceFont(BOOL bDeviceFont);
  BOOL GetEmbedMovie();
  void SetEmbedMovie(BOOL bEmbed);
  CString GetBGColor();
  void SetBGColor(LPCSTR lpszColor);
  // Quality as text, where GetQuality gives a number; the two are separate members of the control
  // with different types.
  CString GetQuality2();
  void SetQuality2(LPCSTR lpszQuality);
  CString GetSWRemote();
  void SetSWRemote(LPCSTR lpszRemote);
  CString GetFlashVars();
  void SetFlashVars(LPCSTR lpszVars);
  CString GetAllowScriptAccess();
  void SetAllowScriptAccess(LPCSTR lpszAccess);
  CString GetMovieData();
  void SetMovieData(LPCSTR lpszData);
  // Passes a bare interface pointer, a kind of value for which none of the protected helpers has a
  // form.
  LPUNKNOWN GetInlineData();
  void SetInlineData(LPUNKNOWN pData);
  BOOL GetSeamlessTabbing();
  void SetSeamlessTabbing(BOOL bSeamless);
  BOOL GetProfile();
  void SetProfile(BOOL bProfile);
  CString GetProfileAddress();
  void SetProfileAddress(LPCSTR lpszAddress);
  long GetProfilePort();
  void SetProfilePort(long nPort);
  CString GetAllowNetworking();
  void SetAllowNetworking(LPCSTR lpszNetworking);
  // A text and not a BOOL: an answer such as "false" is a non-empty string, so test its content
  // and not whether it is empty.
  CString GetAllowFullScreen();
  void SetAllowFullScreen(LPCSTR lpszFullScreen);

  // Methods.
  void SetZoomRect(long left, long top, long right, long bottom);
  void Zoom(long factor);
  void Pan(long x, long y, long mode);
  void Play();
  void Stop();
  void Back();
  void Forward();
  void Rewind();
  void StopPlay();
  void GotoFrame(long FrameNum);
  long CurrentFrame();
  BOOL IsPlaying();
  long PercentLoaded();
  BOOL FrameLoaded(long FrameNum);
  long FlashVersion();
  void LoadMovie(long layer, LPCSTR url);
  void TGotoFrame(LPCSTR target, long FrameNum);
  void TGotoLabel(LPCSTR target, LPCSTR label);
  long TCurrentFrame(LPCSTR target);
  CString TCurrentLabel(LPCSTR target);
  void TPlay(LPCSTR target);
  void TStopPlay(LPCSTR target);
  void SetVariable(LPCSTR name, LPCSTR value);
  CString GetVariable(LPCSTR name);
  void TSetProperty(LPCSTR target, long property, LPCSTR value);
  CString TGetProperty(LPCSTR target, long property);
  void TCallFrame(LPCSTR target, long FrameNum);
  void TCallLabel(LPCSTR target, LPCSTR label);
  void TSetPropertyNum(LPCSTR target, long property, double value);
  double TGetPropertyNum(LPCSTR target, long property);
  double TGetPropertyAsNumber(LPCSTR target, long property);
  void EnforceLocalSecurity();
  CString CallFunction(LPCSTR request);
  void SetReturnValue(LPCSTR returnValue);
  void DisableLocalSecurity();

 protected:
  // The flags default to a property read; DISPATCH_METHOD in their place lets a method with a long
  // result use the same helper.
  long GetLong(DISPID dispid, WORD wFlags = DISPATCH_PROPERTYGET);
  CString GetText(DISPID dispid);
  void PutLong(DISPID dispid, long nValue);
  // Separate from PutLong because Automation's boolean is a 16-bit type whose true is -1, while
  // TRUE in a BOOL is 1.
  void PutBool(DISPID dispid, BOOL bValue);
  void PutText(DISPID dispid, LPCSTR lpszValue);
  void Invoke0(DISPID dispid);
  void InvokeText(DISPID dispid, LPCSTR lpszText);
};
