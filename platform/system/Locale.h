// Locale and user-interface language, from the environment (LC_ALL, LC_MESSAGES, LANG): a
// language tag such as "de_DE.UTF-8" becomes the matching language id; "C", "POSIX" or none
// means English (United States). The ANSI code page is UTF-8 (65001).
#pragma once

#include "core/String.h"

typedef DWORD LCTYPE;

#define LANG_ENGLISH 0x09
#define LANG_GERMAN 0x07
#define SUBLANG_ENGLISH_US 0x01
#define LANG_USER_DEFAULT MAKELANGID(0x00, 0x01)
#define LANG_SYSTEM_DEFAULT MAKELANGID(0x00, 0x02)
#define SORT_DEFAULT 0x0
#define LOCALE_USER_DEFAULT MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT)
#define LOCALE_SYSTEM_DEFAULT MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT)
#define LOCALE_NEUTRAL MAKELCID(MAKELANGID(0x00, 0x00), SORT_DEFAULT)

#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_ILANGUAGE 0x00000001u
#define LOCALE_SLANGUAGE 0x00000002u
#define LOCALE_SABBREVLANGNAME 0x00000003u
#define LOCALE_SNATIVELANGNAME 0x00000004u
#define LOCALE_ICOUNTRY 0x00000005u
#define LOCALE_SCOUNTRY 0x00000006u
#define LOCALE_SABBREVCTRYNAME 0x00000007u
#define LOCALE_SNATIVECTRYNAME 0x00000008u
#define LOCALE_IDEFAULTCODEPAGE 0x0000000Bu
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_SENGCOUNTRY 0x00001002u
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004u
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_SISO3166CTRYNAME 0x0000005Au

#define CP_ACP 0
#define CP_UTF8 65001

LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LCID GetThreadLocale();
UINT GetACP();

// The characters written, counting the NUL; with cchData 0 the size needed; 0 for an unknown
// language or item (ERROR_INVALID_PARAMETER) or a buffer too small (ERROR_INSUFFICIENT_BUFFER).
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);

// The language id of a tag ("de_DE.UTF-8", "pt-BR", "fr"); 0 when none is known.
LANGID AfxLanguageFromTag(LPCSTR lpszTag);
