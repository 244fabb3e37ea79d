// Text of any length, through the real windows offscreen. A station whose stored name is 8 MB
// (as an older program kept what a table update brought): its page listed, beside the same row
// read through the database layer alone; then the page painted, the pointer over its row, the row
// clicked (selected, with the focus) and the cell's tip asked, beside the same for a station named
// with 600 letters (more than a cell shows), whose cell must paint the same pixels. Then the
// favourites box for a station named with 128,000 letters and with 8,000 zero-width spaces, made,
// laid out, painted and closed, beside the box for a name of the same start and 600 bytes, which
// must show the same text.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BrowserBench.h"
#include "BuildPaths.h"
#include "dao/Dao.h"
#include "database/ClientDBManager.h"
#include "database/DbTableId.h"
#include "database/StationRecordset.h"
#include "foundation/Constants.h"
#include "foundation/MessageTexts.h"
#include "foundation/RegistryKey.h"
#include "resource.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListViewer.h"
#include "skin/QuovantaMessageDlg.h"
#include "skin/SkinLabel.h"
#include "system/DataRoot.h"
#include "testing/BenchAnchors.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "testing/TestSupport.h"
#include "ui/Dialog.h"

namespace {

constexpr int kStations = 1000;
const char* const kHugeSN = "SSN00000001";
const char* const kUsualSN = "SSN00000002";

CString StationStatement(const char* sn) { return CString("select * from station where StationSN='") + sn + "'"; }

// The station's page listed. Returns the row's name.
std::string ListStation(CStationListViewer& viewer, const char* sn) {
  if (!viewer.LoadStations(7, StationStatement(sn), "Search Result", 1, 0, "")) std::exit(1);
  if (viewer.m_pLeftList->GetItemCount() != 1) std::exit(1);
  return std::string(viewer.m_pLeftList->GetItemText(0, 1)) + ";";
}

// The same row read through the database layer alone, as the browser reads a page: the statement
// opened and counted, its first row read. Returns the start of the name that the row holds.
std::string ReadStation(CClientDBManager& manager, const char* sn, int nKept) {
  std::unique_ptr<CStationRecordset> set(
      static_cast<CStationRecordset*>(manager.OpenRecordset(DBT_STATION, StationStatement(sn))));
  if (!set || set->IsEOF()) std::exit(1);
  set->MoveLast();
  if (set->GetRecordCount() != 1) std::exit(1);
  set->MoveFirst();
  return std::string(set->GetStationName().Left(nKept)) + ";";
}

// The listed page as a user meets it: painted, the pointer over the name, the row clicked and the
// cell's tip asked. Returns the tip.
std::string ShowStation(CStationListViewer& viewer) {
  CStationListCtrl* list = viewer.m_pLeftList;
  qvtest::PaintWholeWindow(list, 5, 5);
  CRect row;
  list->GetItemRect(0, &row, LVIR_BOUNDS);
  const CPoint at(row.left + list->GetColumnWidth(0) + 40, row.top + 3);
  qvtest::MouseMove(list, at.x, row.bottom + 40);
  qvtest::MouseMove(list, at.x, at.y);
  qvtest::Pump();
  qvtest::MouseClick(list, at.x, at.y);
  qvtest::Pump();
  NMTTDISPINFO tip{};
  tip.hdr.hwndFrom = list->GetSafeHwnd();
  tip.hdr.idFrom = (UINT_PTR)list->OnToolHitTest(at, nullptr);
  tip.hdr.code = TTN_NEEDTEXT;
  list->SendMessage(WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
  return std::string(tip.szText) + ";";
}

// The station's name cell as painted, selected.
qvtest::Picture NameCell(CStationListViewer& viewer) {
  ShowStation(viewer);
  CStationListCtrl* list = viewer.m_pLeftList;
  CRect row;
  list->GetItemRect(0, &row, LVIR_BOUNDS);
  const int left = row.left + list->GetColumnWidth(0);
  qvtest::GrabbedWindow shot(list);
  return shot.Copy(left, row.top, list->GetColumnWidth(1), row.Height());
}

// The favourites box for a station of this name: made, laid out and painted, then closed. Returns
// the text its label shows.
std::string FavouritesBox(const std::string& name) {
  CQuovantaMessageDlg box(nullptr, MsgChannelAddedToGroup(name.c_str(), "Favourites"), 0, 0, 0);
  std::string shown;
  qvtest::ModalAnswers::RunWith([&](CWnd* dlg) {
    qvtest::Pump();
    shown = static_cast<CSkinLabel*>(dlg->GetDlgItem(IDC_MESSAGE_TEXT))->GetLabelText().str();
    qvtest::PaintWholeWindow(dlg, 5, 5);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_CLOSE, BN_CLICKED));
  });
  box.DoModal();
  return shown + ";";
}

}  // namespace

int main(int argc, char** argv) {
  // On the display make bench gives it (a box shapes its window), else offscreen.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qvtest::CreateApplication(argc, argv);
  const std::string key = GetDatabasePassword().str();
  const std::string folder = AfxGetDataFolder("bench").str();
  const std::string file = folder + "Quovantero.dll";
  qvtest::GenerateCatalogue(file, key, QV_CHANNEL_SCHEMA_FILE, kStations);
  {
    // Two stations alike but for their names, one of them 8 MB long.
    CDaoDatabase db;
    db.Open(file.c_str(), FALSE, FALSE, CString(";PWD=") + key.c_str());
    const std::string huge(8 * 1024 * 1024, 'n'), usual(600, 'n');
    for (const auto& [sn, name] : {std::pair{kHugeSN, &huge}, std::pair{kUsualSN, &usual}})
      db.Execute("UPDATE Station SET StationName=?, GenreID=1, QualityRank=1, StatusCode=1 WHERE StationSN=?",
                 dbFailOnError, CDaoParameters{COleVariant(name->c_str()), COleVariant(sn)});
    db.Close();
  }
  {
    CRegistryKey reg;
    reg.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY);
    reg.SetStringValue(folder.substr(0, folder.size() - 1).c_str(), "DB Path");
  }
  CClientDBManager manager(nullptr);
  if (!manager.LoadAllLookups()) return 1;

  // A browser for each station, side by side.
  CBenchHost host;
  if (!host.Create(IDD_POPUP, nullptr)) return 1;
  host.MoveWindow(0, 0, 2000, 420);
  host.ShowWindow(SW_SHOW);
  CBenchViewer hugeViewer(&manager), usualViewer(&manager);
  if (!hugeViewer.Create(IDD_STATION_LIST_VIEWER, &host) || !usualViewer.Create(IDD_STATION_LIST_VIEWER, &host)) return 1;
  hugeViewer.MoveWindow(0, 0, 1000, 420);
  usualViewer.MoveWindow(1000, 0, 1000, 420);
  hugeViewer.ShowWindow(SW_SHOW);
  usualViewer.ShowWindow(SW_SHOW);
  qvtest::Pump();

  std::printf("%-58s %12s %12s %8s   %s\n", "figure (best of the runs)", "long text", "anchor", "ratio", "goal");
  // The page listed beside the database's read of its row: the row holds the name's start and an
  // ellipsis.
  const std::string row = ListStation(hugeViewer, kHugeSN);
  const std::string ellipsis = "\xE2\x80\xA6;";
  if (row.size() < ellipsis.size() || row.compare(row.size() - ellipsis.size(), ellipsis.size(), ellipsis) != 0) {
    std::fprintf(stderr, "the row does not end in an ellipsis\n");
    return 1;
  }
  const int start = (int)(row.size() - ellipsis.size());
  std::string listed, read;
  auto [ours, anchor] =
      qvtest::TimeBoth([&] { listed += ListStation(hugeViewer, kHugeSN).substr(0, start) + ";"; },
                       [&] { read += ReadStation(manager, kHugeSN, start); }, 15);
  qvtest::ExpectSameResult("the start of the name the row holds", listed, read);
  qvtest::ReportFigure("an 8 MB name's page listed, beside its row read and counted", ours, anchor,
                       "as quick as the database layer");

  // The page painted and used: the cells show the same as for a 600-letter name.
  ListStation(usualViewer, kUsualSN);
  const qvtest::Picture hugeCell = NameCell(hugeViewer), usualCell = NameCell(usualViewer);
  if (hugeCell.IsNull()) return 1;
  qvtest::ExpectSameResult("pixels of the name cell that differ", hugeCell.CountChanged(usualCell), 0);
  qvtest::ExpectSameResult("the row's name", ListStation(hugeViewer, kHugeSN), ListStation(usualViewer, kUsualSN));
  std::string hugeShown, usualShown;
  std::tie(ours, anchor) = qvtest::TimeBoth([&] { hugeShown += ShowStation(hugeViewer); },
                                            [&] { usualShown += ShowStation(usualViewer); }, 15);
  qvtest::ExpectSameResult("the cell's tip", hugeShown, usualShown);
  qvtest::ReportFigure("an 8 MB name painted, hovered, clicked, its tip", ours, anchor,
                       "as quick as a 600-letter name");

  std::string zeroWidth;
  for (int i = 0; i < 8000; ++i) zeroWidth += "\xE2\x80\x8B";
  const struct {
    const char* label;
    std::string name;
  } names[] = {{"the favourites box, a name of 128,000 letters", std::string(128000, 'W')},
               {"the favourites box, a name of 8,000 zero-width spaces", zeroWidth}};
  for (const auto& n : names) {
    // Beside it a name of its first few hundred bytes, of which the box shows as much.
    const std::string start = n.name.substr(0, 600);
    std::string longShown, startShown;
    std::tie(ours, anchor) =
        qvtest::TimeBoth([&] { longShown += FavouritesBox(n.name); }, [&] { startShown += FavouritesBox(start); }, 9);
    qvtest::ExpectSameResult(n.label, longShown, startShown);
    qvtest::ReportFigure(n.label, ours, anchor, "as quick as a name of its start");
  }

  hugeViewer.DestroyWindow();
  usualViewer.DestroyWindow();
  host.DestroyWindow();
  qvtest::DestroyApplication();
  return 0;
}
