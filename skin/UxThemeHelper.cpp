#include "skin/UxThemeHelper.h"

#include "system/Module.h"

namespace {

const char kLibrary[] = "UxTheme.dll";

typedef HRESULT (*EnableThemeDialogTextureFn)(HWND, DWORD);
typedef BOOL (*IsThemeDialogTextureEnabledFn)(HWND);
typedef HRESULT (*EnableThemingFn)(BOOL);

// Loads the library, hands the function to call (when it has one) and frees the library again;
// no handle is kept between calls.
template <class Fn, class Call>
void WithFunction(const char* name, Call call) {
  HMODULE hLib = ::LoadLibraryA(kLibrary);
  if (!hLib) return;
  if (FARPROC proc = ::GetProcAddress(hLib, name)) call(reinterpret_cast<Fn>(proc));
  ::FreeLibrary(hLib);
}

}  // namespace

void CUxThemeHelper::EnableDialogTexture(HWND hWnd) {
  WithFunction<EnableThemeDialogTextureFn>("EnableThemeDialogTexture",
                                           [hWnd](EnableThemeDialogTextureFn fn) { fn(hWnd, ETDT_ENABLETAB); });
}

BOOL CUxThemeHelper::IsDialogTextureEnabled(HWND hWnd) {
  BOOL result = 0;
  WithFunction<IsThemeDialogTextureEnabledFn>("IsThemeDialogTextureEnabled",
                                              [&](IsThemeDialogTextureEnabledFn fn) { result = fn(hWnd); });
  return result;
}

void CUxThemeHelper::SetThemingEnabled(BOOL bEnable) {
  WithFunction<EnableThemingFn>("EnableTheming", [bEnable](EnableThemingFn fn) { fn(bEnable); });
}
