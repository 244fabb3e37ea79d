// The theme helper where the visual-styles library is missing, or present without the functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/UxThemeHelper.h"
#include "system/Module.h"
#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

std::vector<std::string> g_asked;
HMODULE FakeLibrary(LPCSTR name) {
  g_asked.emplace_back(name);
  // A library that loads but exports nothing the helper looks for.
  return reinterpret_cast<HMODULE>(AfxGetInstanceHandle());
}

TEST(UxThemeHelper, MissingLibraryOrFunctionsChangeNothing) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 10, 10, 120, 80, nullptr, nullptr));
  struct Case {
    const char* what;
    AFX_LIBRARY_LOADER loader;
  } cases[] = {{"no library", nullptr}, {"library without the functions", FakeLibrary}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_asked.clear();
    AfxSetLibraryLoader(c.loader);
    CUxThemeHelper::EnableDialogTexture(wnd.GetSafeHwnd());
    CUxThemeHelper::EnableDialogTexture(nullptr);
    CUxThemeHelper::SetThemingEnabled(TRUE);
    EXPECT_EQ(CUxThemeHelper::IsDialogTextureEnabled(wnd.GetSafeHwnd()), 0);
    EXPECT_TRUE(wnd.IsWindowVisible());
    // The library is asked for by name at every use.
    if (c.loader) { EXPECT_EQ(g_asked, std::vector<std::string>(4, "UxTheme.dll")); }
  }
  AfxSetLibraryLoader(nullptr);
  wnd.DestroyWindow();
}

}  // namespace
