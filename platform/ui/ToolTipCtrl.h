// CToolTipCtrl: tips shown over tools (a window, or a rectangle of it) after the mouse rests.
#pragma once

#include <vector>

#include "core/String.h"
#include "ui/Wnd.h"

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
#define LPSTR_TEXTCALLBACK ((LPSTR)-1L)
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXT TTN_NEEDTEXTA

// A tool as a window describes it from its hit test.
struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};
typedef TOOLINFOA TOOLINFO;

// TTN_NEEDTEXT: the owner fills szText, or points lpszText at its text.
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
typedef NMTTDISPINFOA NMTTDISPINFO;
typedef NMTTDISPINFOA TOOLTIPTEXTA;
typedef TOOLTIPTEXTA TOOLTIPTEXT;

class QTimer;

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  CToolTipCtrl();
  ~CToolTipCtrl() override;

  // The tip window belongs to pParentWnd (its owner) and starts active.
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  int GetToolCount() const;
  void Activate(BOOL bActivate);
  BOOL IsActive() const { return m_bActive; }
  // Mouse messages of the tools' windows come here (from their PreTranslateMessage).
  void RelayEvent(LPMSG lpMsg);
  int SetMaxTipWidth(int iWidth);
  int GetMaxTipWidth() const { return m_nMaxWidth; }
  void SetDelayTime(UINT nDelay);
  void SetDelayTime(DWORD dwDuration, int iTime);
  int GetDelayTime(DWORD dwDuration) const;
  void Pop();
  // The text on screen now ("" when no tip shows).
  CString GetShownText() const;

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Tool {
    HWND hwnd;
    UINT_PTR id;
    CRect rect;
    bool wholeWindow;
    CString text;
  };
  Tool* FindTool(HWND hwnd, UINT_PTR id);
  const Tool* FindTool(HWND hwnd, UINT_PTR id) const;
  const Tool* ToolAt(HWND hwnd, POINT pt) const;
  void Show();

  std::vector<Tool> m_tools;
  BOOL m_bActive = TRUE;
  int m_nMaxWidth = -1;
  int m_nInitial = 500;
  int m_nAutoPop = 5000;
  QTimer* m_pTimer = nullptr;
  HWND m_hPendingWnd = nullptr;
  UINT_PTR m_nPendingId = 0;
  CString m_strShown;
};
