// Resource files: resource modules kept on disk, such as the satellite language files beside the
// program. A file holds a string table, a version block and (form 2) menus and dialog templates
// in a small binary form that tools/compile-satellite.py writes from a resource script. It is
// read as data and checked whole before any of it is used; nothing in it is ever run.
//
// The form (every number little-endian):
//   "QVRF"  u16 form version (1 or 2)  u16 language
//   u32 string count, then per string: u16 id, u32 byte count, the UTF-8 bytes (no NUL);
//     ids strictly ascending
//   13 x u32: the fixed version information (VS_FIXEDFILEINFO)
//   u16 node count, then the version nodes: u16 key size, the key; u8 kind (0 none, 1 text,
//     2 numbers); a text: u16 byte count and the bytes; numbers: u16 count and the u16 values;
//     u16 child count and the children (at most 4 levels)
//   form 2 only: the menus, then the dialogs (ReadMenus and ReadDialogs in ResourceFile.cpp give
//     their fields; a text there is u8 0 for none, or u8 1, u16 byte count and the bytes)
//   nothing after that.
#pragma once

#include <cstddef>

#include "system/Resources.h"

#define QV_RESOURCE_FILE_MAX_SIZE (1u << 20)
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif

// A resource module made from the file; FreeLibrary (or AfxFreeResourceModule) frees it. NULL
// when the file cannot be read (ERROR_FILE_NOT_FOUND) or is not a well-formed resource file
// (ERROR_BAD_FORMAT).
HINSTANCE AfxLoadResourceFile(LPCSTR lpszPath);

// Whether bytes are a well-formed resource file.
BOOL AfxIsValidResourceFile(const BYTE* pData, size_t cbData);
