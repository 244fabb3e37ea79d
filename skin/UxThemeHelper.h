// CUxThemeHelper: calls into the visual-styles library, looked up by name at each use, so the
// program runs the same where the library or a function of it is missing.
#pragma once

#include "core/Afx.h"

// EnableThemeDialogTexture's flags: the themed background of tab pages.
#define ETDT_DISABLE 0x00000001
#define ETDT_ENABLE 0x00000002
#define ETDT_USETABTEXTURE 0x00000004
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)

class CUxThemeHelper {
 public:
  virtual ~CUxThemeHelper() = default;

  static void EnableDialogTexture(HWND hWnd);
  static BOOL IsDialogTextureEnabled(HWND hWnd = nullptr);
  static void SetThemingEnabled(BOOL bEnable);
};
