// CQuicktime1: the wrapper window of the QuickTime control: its dispatch methods, one member
// each. No QuickTime engine stands behind the control's class id here, so its window is a plain
// control window: the methods reach nothing and the reads give 0.
#pragma once

#include "core/Afx.h"
#include "core/Guid.h"
#include "media/OleControl.h"
#include "ui/Wnd.h"

// {02BF25D5-8C17-4B23-BC80-D3488ABDDC6B}
extern const CLSID CLSID_QuickTimeControl;

// The control's dispatch ids.
#define DISPID_QT_PLAY 257
#define DISPID_QT_STOP 258
#define DISPID_QT_REWIND 259
#define DISPID_QT_SET_VOLUME 269
#define DISPID_QT_GET_VOLUME 270
#define DISPID_QT_GET_TIME 285
#define DISPID_QT_SET_TIME 286

class CQuicktime1 : public CWnd {
  DECLARE_DYNCREATE(CQuicktime1)
 public:
  CQuicktime1() = default;
  ~CQuicktime1() override = default;

  static const CLSID& GetClsid() { return CLSID_QuickTimeControl; }
  // Makes the control by its class id; FALSE where no control of that class is installed.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;

  void Play();
  void Stop();
  void Rewind();
  void SetVolume(long lVolume);
  long GetVolume();
  long GetTime();
  void SetTime(long lTime);

 private:
  void CallMethod(DISPID dispid);
  long CallLongResult(DISPID dispid);
  void CallLongArgument(DISPID dispid, long lValue);
};
