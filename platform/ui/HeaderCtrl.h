// CHeaderCtrl: the column header of a list view in report mode.
#pragma once

#include "ui/Wnd.h"

#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ITEMCLICK HDN_ITEMCLICKA
#define HDN_BEGINTRACK HDN_BEGINTRACKA

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  CHeaderCtrl() = default;
  int GetItemCount() const;
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
  // Columns can be resized by the user unless this is off.
  void EnableResize(BOOL bEnable);
};
