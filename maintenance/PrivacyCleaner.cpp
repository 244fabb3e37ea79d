#include "maintenance/PrivacyCleaner.h"

#include "system/SpecialFolders.h"

namespace {

// A folder the system gives, without the separator it ends with; empty when it has none.
CString SystemFolder(int nCsidl) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, nCsidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
  CString folder(path);
  while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
    folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

}  // namespace

CPrivacyCleaner::CPrivacyCleaner() {}

CPrivacyCleaner::~CPrivacyCleaner() { m_registryKey.Close(); }

CString CPrivacyCleaner::GetLocalAppDataFolder() { return SystemFolder(CSIDL_LOCAL_APPDATA); }
