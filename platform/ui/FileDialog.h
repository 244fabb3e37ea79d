// CFileDialog: the desktop's dialog for choosing a file to open or a name to save under, run
// modally with DoModal. The filter is the "text|pattern|text|pattern||" form, several patterns
// of one entry separated by ";".
#pragma once

#include "ui/Dialog.h"

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_EXPLORER 0x00080000u

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;  // the filter in its "text|pattern||" form
  DWORD nFilterIndex;  // 1 for the first entry of the filter
  LPCSTR lpstrFile;    // the file name it starts with
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;   // NULL: the dialog's own title
  DWORD Flags;
  LPCSTR lpstrDefExt;  // added to a name saved without an extension
};
typedef OPENFILENAMEA OPENFILENAME;

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  ~CFileDialog() override;

  // IDOK when a file was chosen, else IDCANCEL.
  INT_PTR DoModal() override;
  // The chosen file's full path, its name, and its extension without the dot.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;

  // Title, start folder, flags and filter index may be changed before DoModal; the texts they
  // point to must outlive it.
  OPENFILENAME m_ofn;

 protected:
  BOOL m_bOpenFileDialog;
  CString m_strDefExt;
  CString m_strFileName;
  CString m_strFilter;
  CString m_strPathName;
};
