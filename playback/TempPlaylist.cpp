#include "playback/TempPlaylist.h"

#include <cctype>

#include "foundation/BackgroundFetch.h"
#include "foundation/XmlWebDocument.h"
#include "media/MediaAddress.h"
#include "system/SpecialFolders.h"
#include "system/StdioFile.h"
#include "ui/Messages.h"

namespace tempplaylist {

namespace {

// A page larger than this is not a listing site's.
const int kMaxPageBytes = 1024 * 1024;
// The page's time-outs, in milliseconds.
const DWORD kPageConnectMs = 5000;
const DWORD kPageTotalMs = 10000;

}  // namespace

CString DownloadPage(const CString& strURL) {
  CXmlWebDocument doc;
  doc.SetTimeouts(kPageConnectMs, kPageConnectMs, kPageTotalMs);
  // The raw text counts whatever the result: a playlist or a stream page is no XML document.
  doc.LoadFromUrl(strURL);
  if (doc.m_strRawText.GetLength() > kMaxPageBytes) return CString();
  return doc.m_strRawText;
}

UINT_PTR StartPageFetch(CBackgroundFetch& fetch, HWND hWnd, const CString& strURL) {
  return fetch.Start(hWnd, WM_PLAYLIST_FETCHED, strURL, kPageConnectMs, kPageTotalMs);
}

BOOL TakePage(CBackgroundFetch& fetch, UINT_PTR nTicket, CString& strPage) {
  if (!fetch.TakeResult(nTicket, strPage)) return FALSE;
  if (strPage.GetLength() > kMaxPageBytes) strPage.Empty();
  return TRUE;
}

CString PageText(const CString& strPage) { return CString(qvmedia::DecodePlaylistText(strPage.str())); }

BOOL IsAsxPage(const CString& strText, const CString& strPageURL) {
  return qvmedia::SniffPlaylist(strText.str(), std::string(), strPageURL.str()) == qvmedia::PlaylistForm::kAsx;
}

CString NetworkAsx(const CString& strAsx, const CString& strPageURL, size_t* pnEntries) {
  return CString(qvmedia::WriteNetworkAsx(strAsx.str(), strPageURL.str(), pnEntries));
}

CString PathOf(const char* pszFileName) {
  char buffer[256] = {};
  DWORD n = GetTempPathA(255, buffer);
  CString path = (n == 0 || n >= 255) ? CString() : CString(buffer);
  path += pszFileName;
  path.Replace("\\", "\\\\");
  return path;
}

CString AddressOf(const CString& strPath) { return CString("file:\\\\") + strPath; }

STATIONPLAYREC StationToPlay(const STATIONPLAYREC& rec, const CString& strPlaylistAddress) {
  STATIONPLAYREC kept = rec;
  if (!strPlaylistAddress.IsEmpty()) {
    kept.strURL = strPlaylistAddress;
    kept.nLocal = 1;
  } else if (rec.nLocal) {
    kept.strURL = AddressOf(rec.strURL);
  }
  return kept;
}

BOOL Write(CStdioFile** ppFile, const CString& strPath, const CString& strText) {
  CString native = strPath;
  native.Replace("\\\\", "\\");
  // Marked before it exists, so that no reader ever takes it for the user's own: as it is
  // written, and as the control finds it at its address.
  qvmedia::MarkNetworkFile(native.str());
  qvmedia::MarkNetworkFile(qvmedia::ClassifyAddress(AddressOf(strPath)).url);
  try {
    CFile::Remove(native);
  } catch (CException* e) {
    e->Delete();
  }
  BOOL bWritten = FALSE;
  *ppFile = new CStdioFile();
  if ((*ppFile)->Open(native, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone | CFile::typeText)) {
    try {
      if (!strText.IsEmpty()) (*ppFile)->WriteString(strText);
      (*ppFile)->Close();
      bWritten = TRUE;
    } catch (CException* e) {
      // A full temporary folder.
      e->Delete();
      (*ppFile)->Abort();
    }
  }
  delete *ppFile;
  *ppFile = nullptr;
  return bWritten;
}

}  // namespace tempplaylist
