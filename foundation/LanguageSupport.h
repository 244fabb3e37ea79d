// CLanguageSupport: the languages of the satellite language files beside the program, the tray
// menu's language pop-up, the saved choice of language and the switch of the resource module to
// a satellite's texts.
#pragma once

#include <cstdarg>

#include "core/Afx.h"

class CCmdUI;

// The language pop-up's commands: LANGUAGE_MENU_FIRST_ID + the index of the language in the list.
#define LANGUAGE_MENU_FIRST_ID 0x6F00u
#define LANGUAGE_MENU_LAST_ID 0x6FFFu

class CLanguageSupport {
 public:
  CLanguageSupport();
  ~CLanguageSupport();
  CLanguageSupport(const CLanguageSupport&) = delete;
  CLanguageSupport& operator=(const CLanguageSupport&) = delete;

  // The language of the program file's own resources (also kept as the own language).
  LANGID ReadOwnLanguage();
  // The own language, read again while it is still 0.
  LANGID OwnLanguage();
  // The first language of a file's "\VarFileInfo\Translation" entry; 0 without one.
  static LANGID GetModuleLanguage(LPCSTR lpszPath);

  // Makes the chosen language's texts current: the program's own for the own language, else the
  // satellite file of the language. FALSE, with nothing changed, when there is none.
  BOOL LoadLanguage();
  // Back to the program's own resources.
  void UnloadLanguage();
  // The chosen language, then its primary language, then that with the default sublanguage.
  BOOL TryLanguage();
  // The saved choice, the user's and the system's languages, then the own language.
  BOOL LoadBestLanguage();

  // Rebuilds the list: the own language, then each satellite's language in the order found.
  void EnumLanguages();
  static CString GetLanguageName(LANGID wLanguage);

  // Rebuilds the list and makes the language pop-up the sub-menu of the updated menu item: item
  // i has the id LANGUAGE_MENU_FIRST_ID + i, and the chosen language's item the radio check.
  void CreateLanguageMenu(CCmdUI* pCmdUI, UINT nFirstID);
  // Saves the language of a pop-up item and reloads (bReload) or asks the user to restart.
  void OnLanguageCommand(UINT nID, BOOL bReload);

  static LANGID GetSystemUILanguage();
  static LANGID GetUserUILanguage();
  // FormatMessageA with its arguments passed on unchanged.
  static DWORD FormatSystemMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                   LPSTR lpBuffer, DWORD nSize, va_list* pArguments);

  // The satellite file of a language abbreviation: the program's path without its extension,
  // followed by the abbreviation and ".dll".
  static CString GetSatellitePath(LPCSTR lpszAbbreviation);

  CWordArray m_languages;     // rebuilt each time the menu opens
  LANGID m_ownLanguage;       // of the program file's own resources
  LANGID m_chosenLanguage;    // being tried or in use; 0 for none
  HINSTANCE m_hSatellite;     // NULL while the program's own resources are in use
};
