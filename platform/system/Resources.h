// Resources: the tables the resource compiler generates from the resource script, looked up by
// id the way the program expects, and the "current resource module" they are read from.
//
// A resource module is the program's own (the tables compiled into the program register
// themselves with AfxRegisterResourceTable) or another one created from tables of its own, such
// as a satellite language file. AfxGetResourceHandle/AfxSetResourceHandle switch between them;
// string loading (CString::LoadString) reads from the current one only. A further module
// answers only for the resource types it holds: a type it has nothing of (the icons and
// pictures of a language file) is looked up in the program's own module, its version block never.
#pragma once

#include <memory>

#include "core/String.h"

// Resource names and types: a small number through MAKEINTRESOURCE, or a text.
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#endif

#define RT_CURSOR MAKEINTRESOURCE(1)
#ifndef RT_BITMAP
#define RT_BITMAP MAKEINTRESOURCE(2)
#endif
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_DLGINIT MAKEINTRESOURCE(240)
#define RT_TOOLBAR MAKEINTRESOURCE(241)
#define RT_HTML MAKEINTRESOURCE(23)
#define RT_MANIFEST MAKEINTRESOURCE(24)

#define LANG_NEUTRAL 0x00
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02

// ---- The tables the compiler writes -------------------------------------------------------

struct AFX_STRING_ENTRY {
  UINT nID;
  LPCSTR pszText;  // UTF-8, escapes already resolved
};

// A control of a dialog template (DIALOG/DIALOGEX statements, every control form reduced to
// the generic CONTROL form with its class and styles worked out).
struct AFX_DIALOG_ITEM {
  LPCSTR pszClass;     // "BUTTON", "STATIC", "EDIT", "COMBOBOX", ... or a registered class
  LPCSTR pszText;      // the text, or NULL when the control names a resource by number
  UINT nTextResID;     // that number (an ICON or bitmap STATIC), else 0
  UINT nID;
  DWORD dwStyle;
  DWORD dwExStyle;
  short x, y, cx, cy;  // dialog units
  DWORD dwHelpID;
};

struct AFX_DIALOG_TEMPLATE {
  BOOL bExtended;  // DIALOGEX
  short x, y, cx, cy;
  DWORD dwStyle;
  DWORD dwExStyle;
  LPCSTR pszCaption;
  LPCSTR pszFontFace;  // NULL without a FONT statement
  WORD wPointSize;
  WORD wWeight;
  BYTE bItalic;
  BYTE bCharSet;
  LPCSTR pszMenu;   // a named menu, or NULL
  UINT nMenuID;     // a menu by number, or 0
  LPCSTR pszClass;  // CLASS statement, or NULL
  const AFX_DIALOG_ITEM* pItems;
  UINT nItems;
};

// A menu as a flat list in order: a POPUP item (MF_POPUP) is followed by its items one level
// deeper; a level ends where an item of a lower level comes.
struct AFX_MENU_ITEM {
  LPCSTR pszText;  // NULL for a separator
  UINT nID;
  UINT nFlags;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, ... as written
  UINT nLevel;
};

struct AFX_MENU_TEMPLATE {
  const AFX_MENU_ITEM* pItems;
  UINT nItems;
};

// A node of the version block: a BLOCK (children) or a VALUE (text or a list of numbers).
struct AFX_VERSION_NODE {
  LPCSTR pszKey;
  LPCSTR pszText;      // a text value, or NULL
  const WORD* pWords;  // a list of numbers (the Translation value), or NULL
  UINT nWords;
  const AFX_VERSION_NODE* pChildren;
  UINT nChildren;
};

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VS_FFI_FILEFLAGSMASK 0x0000003Fu
#define VS_FF_DEBUG 0x1u
#define VS_FF_PRERELEASE 0x2u
#define VS_FF_PATCHED 0x4u
#define VS_FF_PRIVATEBUILD 0x8u
#define VS_FF_INFOINFERRED 0x10u
#define VS_FF_SPECIALBUILD 0x20u
#define VOS_NT_WINDOWS32 0x00040004u
#define VOS__WINDOWS32 0x00000004u
#define VFT_APP 0x1u
#define VFT_DLL 0x2u
#define VFT2_UNKNOWN 0x0u

struct AFX_VERSION_INFO {
  VS_FIXEDFILEINFO fixed;
  const AFX_VERSION_NODE* pBlocks;  // StringFileInfo, VarFileInfo
  UINT nBlocks;
};

// One resource. Files named by the script (BITMAP, ICON, CURSOR, custom types such as "GIF")
// and raw data blocks are embedded as bytes; templates and the version block are structured.
struct AFX_RESOURCE_ENTRY {
  WORD wTypeID;          // the numeric type (RT_*), or 0 for a named type
  LPCSTR pszTypeName;    // a named type ("GIF"), else NULL
  WORD wNameID;          // the numeric name, or 0 for a named resource
  LPCSTR pszName;        // a named resource, else NULL
  LANGID wLanguage;
  const BYTE* pData;     // raw bytes, or NULL
  DWORD cbData;
  const void* pStructured;  // AFX_DIALOG_TEMPLATE, AFX_MENU_TEMPLATE or AFX_VERSION_INFO, or NULL
};

struct AFX_RESOURCE_TABLE {
  LANGID wLanguage;  // the script's LANGUAGE
  const AFX_STRING_ENTRY* pStrings;  // sorted by id
  UINT nStrings;
  const AFX_RESOURCE_ENTRY* pEntries;
  UINT nEntries;
};

// Adds tables to the program's own module (the generated code calls it from a static object).
bool AfxRegisterResourceTable(const AFX_RESOURCE_TABLE* pTable);

// ---- Resource modules ---------------------------------------------------------------------

// The program's own module; its file is the program file.
HINSTANCE AfxGetProgramResourceModule();
// A further module with its own tables, named after a file (which need not exist). Freed with
// AfxFreeResourceModule (or FreeLibrary); a freed module that is current gives way to the
// program's own.
HINSTANCE AfxCreateResourceModule(LPCSTR lpszPath, const AFX_RESOURCE_TABLE* pTable);
// The same for tables whose storage pOwner holds: it is released when the module is freed.
HINSTANCE AfxCreateResourceModule(LPCSTR lpszPath, const AFX_RESOURCE_TABLE* pTable,
                                  std::shared_ptr<const void> pOwner);
BOOL AfxFreeResourceModule(HINSTANCE hModule);
// Gives the program's own module another file path ("" or NULL: the program file again). Only the
// tests' program-folder seam calls it, so that each test can have a program folder of its own.
void AfxSetProgramModulePath(LPCSTR lpszPath);
// The file of a module ("" for an unknown handle); the module whose file has that path or file
// name (NULL when none).
CString AfxGetResourceModulePath(HINSTANCE hModule);
HINSTANCE AfxFindResourceModule(LPCSTR lpszPathOrName);
// The module resources and strings are read from (the program's own at start).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// ---- Lookup -------------------------------------------------------------------------------

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);
// The entry behind a found resource, for the structured forms.
const AFX_RESOURCE_ENTRY* AfxGetResourceEntry(HRSRC hResInfo);
// Finds in the current resource module, as the class library does.
HRSRC AfxFindResourceHandle(LPCSTR lpName, LPCSTR lpType);

// A string of a module (NULL when absent); LoadStringA copies it as the system call does
// (cut to nBufferMax - 1 bytes, never splitting a UTF-8 sequence; 0 when absent).
LPCSTR AfxFindStringResource(HINSTANCE hInstance, UINT uID);
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// A text of the layer's own (system/LayerStrings.h): the current resource module's (a language
// file's), else the program's, else the English one given; "%1" and "%2" take the inserts, in
// one pass, so that an insert's own "%2" stays as it is. Any thread.
CString AfxLoadLayerText(UINT nID, LPCSTR lpszEnglish, LPCSTR lpsz1 = nullptr, LPCSTR lpsz2 = nullptr);
