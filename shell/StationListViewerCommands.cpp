// The browser's commands on single stations: status, favourites, removal and the channel editor.
#include "shell/StationListViewer.h"

int CStationListViewer::UpdateStationStatus(CString strSN, int nStatus) { return 0; }

int CStationListViewer::AddToFavourites(int nGroup, CString strSN) { return 0; }

void CStationListViewer::RemoveFromAllFavourites(CString strSN) {}

void CStationListViewer::RemoveStation(CStationListCtrl* pList, int nRow) {}

void CStationListViewer::ViewModifyDetails() {}

void CStationListViewer::AddNewChannel() {}

void CStationListViewer::SetNowPlayingSN(CString strSN) { m_strCurrentSN = strSN; }

void CStationListViewer::PlaySelected(CString strSN, CString strUnused) {}

void CStationListViewer::CheckAll() {}

void CStationListViewer::SetHistoryFlag(int nHistoryID) {}
