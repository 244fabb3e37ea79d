// CShockwaveFlash: the wrapper window of the Shockwave Flash control, one member per property
// and method of the control's dispatch interface that the program knows.
#pragma once

#include "core/Afx.h"
#include "media/FlashControl.h"
#include "ui/Wnd.h"

class CShockwaveFlash : public CWnd {
  DECLARE_DYNCREATE(CShockwaveFlash)
 public:
  CShockwaveFlash() = default;
  ~CShockwaveFlash() override = default;

  static const CLSID& GetClsid() { return CLSID_ShockwaveFlash; }
  // Makes the control (by its class id) with the given style, rectangle, parent and id.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;

  // Properties. The reads give -1 when the control has no window.
  long GetReadyState();
  long GetTotalFrames();
  BOOL GetPlaying();
  void SetPlaying(BOOL bPlaying);
  long GetQuality();
  void SetQuality(long nQuality);
  BOOL GetLoop();
  void SetLoop(BOOL bLoop);
  CString GetMovie();
  void SetMovie(LPCSTR lpszMovie);
  long GetFrameNum();
  void SetFrameNum(long nFrame);
  long GetBackgroundColor();
  void SetBackgroundColor(long nColor);
  CString GetFlashVars();
  void SetFlashVars(LPCSTR lpszVars);

  // Methods.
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

 protected:
  long GetLong(DISPID dispid, WORD wFlags);
  void Invoke0(DISPID dispid);
};
