// Fixtures of the skin tests: skin pictures registered as bitmap resources, and dialogs made
// from templates written in the test and where their children lie.
#pragma once

#include <vector>

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "system/Resources.h"
#include "testing/ScreenTesting.h"

class CWnd;

namespace qvtest {

constexpr COLORREF kKey = 0x00FF00FF;

// A picture of w x h pixels in fill, with key-coloured cells where cut(x, y) is true; registered
// as bitmap resource id until the returned guard goes.
class RegisteredBitmap {
 public:
  RegisteredBitmap(UINT id, int w, int h, COLORREF fill, bool (*cut)(int x, int y) = nullptr);
  RegisteredBitmap(UINT id, int w, int h, const std::vector<COLORREF>& pixelsTopDown);
  ~RegisteredBitmap();
  RegisteredBitmap(const RegisteredBitmap&) = delete;
  RegisteredBitmap& operator=(const RegisteredBitmap&) = delete;

 private:
  UINT m_id;
};

// A pop-up dialog template (no caption, DS_SETFONT) of cx x cy dialog units holding the items.
struct DialogTemplate {
  AFX_DIALOG_TEMPLATE tmpl{};
  std::vector<AFX_DIALOG_ITEM> items;
  DialogTemplate(short cx, short cy, std::vector<AFX_DIALOG_ITEM> children = {});
};

AFX_DIALOG_ITEM ButtonItem(UINT id, short x, short y, short cx, short cy);
AFX_DIALOG_ITEM StaticItem(UINT id, LPCSTR text, DWORD style, short x, short y, short cx, short cy);

// Where child lies in dlg's client area.
CRect ChildRect(CWnd* dlg, CWnd* child);

}  // namespace qvtest
