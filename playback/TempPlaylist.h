// The temporary playlist the Windows Media and RealPlayer hosts hand their control in place of a
// listing site's address: the page it is made from, its file in the user's temporary folder and
// the "file:\\" address of that file.
#pragma once

#include <string>

#include "core/Afx.h"
#include "playback/PlayTypes.h"

class CBackgroundFetch;
class CStdioFile;

namespace tempplaylist {

// The page's raw text whatever its status, "" when nothing arrived or it is larger than a
// listing site's page can be (the address is played as received then). Bounded in time: it
// blocks its caller, a host without a window.
CString DownloadPage(const CString& strURL);
// The same page fetched on a worker of the fetch, so that the user-interface thread goes on
// meanwhile: hWnd is posted WM_PLAYLIST_FETCHED with the returned ticket when it has arrived (0:
// no worker started, nothing is posted).
UINT_PTR StartPageFetch(CBackgroundFetch& fetch, HWND hWnd, const CString& strURL);
// That page, bounded as DownloadPage's; FALSE for a ticket the fetch has dropped or replaced.
BOOL TakePage(CBackgroundFetch& fetch, UINT_PTR nTicket, CString& strPage);
// The file's path in the user's temporary folder with every backslash doubled.
CString PathOf(const char* pszFileName);
// The address that hands the file at such a path (or any local path) to the control.
CString AddressOf(const CString& strPath);
// The station as the host keeps it: its URL the playlist's address (and local) when one was
// written, else the received address, a local path with the "file:\\" prefix.
STATIONPLAYREC StationToPlay(const STATIONPLAYREC& rec, const CString& strPlaylistAddress);
// The page's text as UTF-8: a byte-order mark goes (UTF-16 is converted, or only loses its mark
// when the fetch already dropped its zero bytes).
CString PageText(const CString& strPage);
// Whether the page, fetched from the address, is an ASX playlist (not media, nor a playlist of
// another form, which the control reads at the address itself).
BOOL IsAsxPage(const CString& strText, const CString& strPageURL);
// A fresh ASX of what the reader takes of the text, with the network's rule: its title, its
// entries with their parameters and their references made absolute against the page's address
// and its BASE elements, none to a local file; nothing of the text is copied. *pnEntries is the
// number of references written ("" when none).
CString NetworkAsx(const CString& strAsx, const CString& strPageURL, size_t* pnEntries);
// Replaces the file at the path with one that holds the text from the network (nothing when it
// is empty), through *ppFile while it is open; the file is marked to be read under the network's
// rule wherever it is read. FALSE when it cannot be created or written.
BOOL Write(CStdioFile** ppFile, const CString& strPath, const CString& strText);

}  // namespace tempplaylist
