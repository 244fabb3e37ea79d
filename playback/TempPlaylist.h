// The temporary playlist the Windows Media and RealPlayer hosts hand their control in place of a
// listing site's address: the page it is made from, its file in the user's temporary folder and
// the "file:\\" address of that file.
#pragma once

#include "core/Afx.h"
#include "playback/PlayTypes.h"

class CStdioFile;

namespace tempplaylist {

// The page's raw text whatever its status, "" when nothing arrived or it is larger than a
// listing site's page can be (the address is played as received then). The fetch blocks the
// user-interface thread, so it is bounded in time.
CString DownloadPage(const CString& strURL);
// The file's path in the user's temporary folder with every backslash doubled.
CString PathOf(const char* pszFileName);
// The address that hands the file at such a path (or any local path) to the control.
CString AddressOf(const CString& strPath);
// The station as the host keeps it: its URL the playlist's address (and local) when one was
// written, else the received address, a local path with the "file:\\" prefix.
STATIONPLAYREC StationToPlay(const STATIONPLAYREC& rec, const CString& strPlaylistAddress);
// Replaces the file at the path with one that holds the text (nothing when it is empty), through
// *ppFile while it is open. FALSE when it cannot be created or written.
BOOL Write(CStdioFile** ppFile, const CString& strPath, const CString& strText);

}  // namespace tempplaylist
