// The maker's other desktop products, each known by a product code: where they are installed,
// starting them, bringing their window forward and starting them with the desktop session.
// Programs are started directly (never through a shell) and only from the paths looked up here
// or chosen by the user.
#pragma once

#include "core/Afx.h"

#define SIBLING_RADIO 80001
#define SIBLING_TUNER 80002
#define SIBLING_RECORDER 80003
#define SIBLING_LAUNCHER 80004
#define SIBLING_PHOTOS 80005
#define SIBLING_UNKNOWN 80006

// The message the maker's products answer to bring themselves forward.
#define WM_SIBLING_ACTIVATE 8888

// The product code of a short abbreviation (exact comparison); SIBLING_UNKNOWN for any other.
int SiblingCodeFromAbbreviation(CString strAbbreviation);
// The Program Files folder + "\Tessmark\" + the product's folder and executable.
CString GetDefaultSiblingExePath(int nCode);
// "ProgramLocation" of the product's key, else the default path.
CString GetSiblingExePath(int nCode);
// Writes "ProgramLocation" into the product's key, which must exist already.
BOOL SetSiblingLocation(int nCode, CString strPath);
BOOL IsSiblingInstalled(int nCode);
// The Run value named after the product, and the autostart entry that goes with it.
BOOL HasSiblingRunEntry(int nCode);
void SetSiblingRunEntry(CString strPath, int nCode);
void RemoveSiblingRunEntry(int nCode);
void ToggleSiblingAutostart(int nCode);
// The path the Run value starts ("" when there is none).
CString GetSiblingRunLocation(int nCode);
// Brings the product's main window forward when it is one of this program's own windows; the
// answer to WM_SIBLING_ACTIVATE for the products that take it, else 0.
LRESULT ActivateSiblingWindow(int nCode);
// The rectangle of that window; empty when there is none.
void GetSiblingWindowRect(RECT& rect, int nCode);
// Starts the product; asks for its executable when it is not where it should be.
BOOL LaunchSibling(int nCode);
