// CSliderCtrl: a track bar moved through the track-bar messages, dragged with the mouse and
// stepped by pages, lines and keys, reporting to its parent with WM_HSCROLL (WM_VSCROLL when
// vertical) and the TB_ codes.
//
// Geometry: the native thumb is kThumbLength pixels along the bar and the client's whole depth
// across it. The channel is the client inset by half a thumb at each end; the thumb's centre is
// channel start + (pos - min) * channel length / (max - min), integer division. So the thumb
// starts at the client's edge at the minimum and ends at the far edge at the maximum.
#pragma once

#include "gdi/GdiTypes.h"
#include "ui/Wnd.h"

#define TRACKBAR_CLASS "msctls_trackbar32"
#define TBS_HORZ 0x0000
#define TBS_VERT 0x0002
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  static constexpr int kThumbLength = 10;

  CSliderCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetPos() const;
  void SetPos(int nPos);
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void GetRange(int& nMin, int& nMax) const;
  int SetLineSize(int nSize);
  int GetLineSize() const;
  int SetPageSize(int nSize);
  int GetPageSize() const;
  void GetThumbRect(LPRECT lprc) const;
  void GetChannelRect(LPRECT lprc) const;

  // The state lives with the object, so a subclassed template control keeps what it is sent.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static constexpr UINT_PTR kRepeatTimer = 0x7E51;
  bool Vertical() const;
  int Length() const;
  int Clamp(int pos) const;
  int Page() const;
  CRect ThumbRect() const;
  int PosFromPoint(int along) const;
  // Moves to pos (clamped); TRUE when it changed.
  bool Move(int pos);
  void Notify(int code, int pos = 0);
  void PageTowardsPress();
  void Paint();

  int m_nMin = 0;
  int m_nMax = 100;
  int m_nPos = 0;
  int m_nLine = 1;
  int m_nPage = -1;  // -1: a fifth of the range
  bool m_bDragging = false;
  bool m_bPaging = false;
  int m_nGrabOffset = 0;
  int m_nPressAlong = 0;
};
