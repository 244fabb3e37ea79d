// The station browser on the generated catalogue (QV_BENCH_STATIONS, 100,000 by default), through its real windows
// offscreen: each figure is the query or the page move, both lists filled and both painted into
// a picture in memory, beside the same query and page read through the database layer alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "BrowserBench.h"
#include "BuildPaths.h"
#include "dao/Dao.h"
#include "database/ClientDBManager.h"
#include "database/DbTableId.h"
#include "database/StationRecordset.h"
#include "foundation/Constants.h"
#include "foundation/RegistryKey.h"
#include "resource.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListViewer.h"
#include "shell/TabPagesViewer.h"
#include "system/DataRoot.h"
#include "testing/BenchAnchors.h"
#include "testing/DatabaseCheck.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "testing/TestSupport.h"
#include "ui/Dialog.h"

namespace {

const int kStations = qvtest::BenchStations();

// A figure's label with the catalogue's size.
std::string Label(const std::string& what) { return what + " [" + qvtest::Grouped(kStations) + "]"; }
constexpr int kPage = 40;

// Both lists drawn once into pictures in memory.
void Paint(CStationListViewer& viewer) {
  qvtest::PaintWholeWindow(viewer.m_pLeftList, 5, 30);
  qvtest::PaintWholeWindow(viewer.m_pRightList, 5, 30);
}

// What the browser shows: its number of pages and the stations of the page, left list first.
std::string Shown(CStationListViewer& viewer) {
  std::string shown = std::to_string(viewer.m_nPageCount) + ":";
  for (CStationListCtrl* list : {viewer.m_pLeftList, viewer.m_pRightList})
    for (int i = 0; i < list->GetItemCount(); ++i) shown += list->GetItemText(i, 0).str() + " ";
  return shown + ";";
}

long PagesOf(long rows) { return rows == 0 ? 0 : (rows + kPage - 1) / kPage; }

// What the browser reads for a page, through the database layer only: the page's stations,
// in the form Shown gives them.
std::string ReadRows(CStationRecordset& set, long first, long pages) {
  std::string read = std::to_string(pages) + ":";
  set.SetAbsolutePosition(first);
  for (int k = 0; k < kPage && !set.IsEOF(); ++k) {
    read += set.GetStationSN().str() + " ";
    set.GetStationName();
    set.MoveNext();
  }
  return read + ";";
}

// Opens the statement, counts it and reads its first page into read; the caller owns the result.
CStationRecordset* OpenAndCount(CClientDBManager& manager, const CString& sql, std::string& read) {
  auto* set = static_cast<CStationRecordset*>(manager.OpenRecordset(DBT_STATION, sql));
  if (!set) std::exit(1);
  if (set->IsEOF()) {
    read += "0:;";
  } else {
    set->MoveLast();
    const long pages = PagesOf(set->GetRecordCount());
    set->MoveFirst();
    read += ReadRows(*set, 0, pages);
  }
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qvtest::CreateApplication(argc, argv);
  std::string key = GetDatabasePassword().str();
  std::string folder = AfxGetDataFolder("bench").str();
  std::printf("Generating %s stations...\n", qvtest::Grouped(kStations).c_str());
  qvtest::GenerateCatalogue(folder + "Quovantero.dll", key, QV_CHANNEL_SCHEMA_FILE, kStations);
  {
    CRegistryKey reg;
    reg.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY);
    reg.SetStringValue(folder.substr(0, folder.size() - 1).c_str(), "DB Path");
  }
  CClientDBManager manager(nullptr);
  if (!manager.LoadAllLookups()) return 1;
  qvtest::ResetPeakResident();
  const long long residentBefore = qvtest::ResidentBytes();
  const auto opening = std::chrono::steady_clock::now();
  // The open starts reading the folded names in the background; the figures below wait for it,
  // as a user who first types a moment after the start.
  double readMs = 0, readCpuMs = 0;
  const bool readAhead = qvtest::WaitForFoldedTextAhead(*manager.m_pDatabase, readMs, readCpuMs);
  const double readyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opening).count();
  const long long residentRead = qvtest::ResidentBytes(), residentPeak = qvtest::PeakResidentBytes();

  CBenchHost host;
  if (!host.Create(IDD_POPUP, nullptr)) return 1;
  host.MoveWindow(0, 0, 1000, 420);
  host.ShowWindow(SW_SHOW);
  CBenchViewer viewer(&manager);
  if (!viewer.Create(IDD_STATION_LIST_VIEWER, &host)) return 1;
  viewer.ShowWindow(SW_SHOW);
  qvtest::Pump();
  auto press = [&](UINT id) { viewer.SendMessage(WM_COMMAND, id, 0); };

  if (!readAhead) {
    std::printf("the folded names were not read in the background\n");
    return 1;
  }
  std::printf("%-58s %9.2f ms after the open (workers: %.2f ms, processor %.2f ms; resident memory %+.1f MB, at the "
              "most %+.1f MB)\n",
              Label("the folded names read in the background").c_str(), readyMs, readMs, readCpuMs,
              (residentRead - residentBefore) / 1048576.0, (residentPeak - residentBefore) / 1048576.0);
  std::printf("%-58s %12s %12s %8s   %s\n", "figure (best of the runs)", "browser", "database", "ratio", "goal");
  double ours = 0, anchor = 0;

  // A genre page: the query, both lists filled and painted.
  int genre = 0, genreAnchor = 0;
  std::string shown, read;
  std::tie(ours, anchor) = qvtest::TimeBoth(
      [&] {
        CString g;
        g.Format("%d", 1 + genre++ % 10);
        if (!viewer.LoadStations(4, g, "", 1, 3, "")) std::exit(1);
        Paint(viewer);
        shown += Shown(viewer);
      },
      [&] {
        CString g;
        g.Format("%d", 1 + genreAnchor++ % 10);
        std::unique_ptr<CStationRecordset> set(OpenAndCount(
            manager, "select * from station where ( GenreID='" + g +
                         "' and IsDeleted=0  ) ORDER BY QualityRank Asc, StatusCode Asc, StationName Asc",
            read));
      },
      15);
  qvtest::ExpectSameResult("genre page", shown, read);
  qvtest::ReportFigure(Label("genre page (about " + qvtest::Grouped(kStations / 15) + " rows, page 1)").c_str(), ours, anchor, "under 15 ms");

  // The next page and the last page of one open result.
  viewer.LoadStations(4, "3", "", 1, 3, "");
  shown.clear();
  read.clear();
  std::unique_ptr<CStationRecordset> set(OpenAndCount(manager, viewer.m_strStatement, read));
  const long pages = viewer.m_nPageCount;
  long next = 0;
  read.clear();
  std::tie(ours, anchor) = qvtest::TimeBoth(
      [&] {
        if (viewer.m_nCurrentPage >= viewer.m_nPageCount) press(IDC_PAGE_FIRST);
        press(IDC_PAGE_NEXT);
        Paint(viewer);
        shown += Shown(viewer);
      },
      [&] {
        if (next >= pages - 1) next = 0;
        read += ReadRows(*set, ++next * kPage, pages);
      },
      21);
  qvtest::ExpectSameResult("next page", shown, read);
  qvtest::ReportFigure(Label("next page").c_str(), ours, anchor, "under 15 ms");

  std::tie(ours, anchor) = qvtest::TimeBoth(
      [&] {
        press(IDC_PAGE_FIRST);
        press(IDC_PAGE_LAST);
        Paint(viewer);
        shown = Shown(viewer);
      },
      [&] {
        ReadRows(*set, 0, pages);
        read = ReadRows(*set, (pages - 1) * kPage, pages);
      },
      21);
  qvtest::ExpectSameResult("last page", shown, read);
  qvtest::ReportFigure(Label("first page, then the last page").c_str(), ours, anchor, "under 30 ms");
  set.reset();

  // A station search, shown as the browser's search result. The first one takes the folded names
  // read in the background; beside it the raw engine: the same statement on a connection of the
  // file without the folded index, whose LIKE reads every row.
  CDaoDatabase raw;
  raw.Open(manager.m_pDatabase->GetName(), FALSE, TRUE, CString(";PWD=") + key.c_str());
  // Each word's raw search is timed once (most of a second at a million stations).
  std::map<std::string, double> rawTimes;
  // Each search's rows as the browser found them, checked against the raw engine's count.
  auto expectRawCount = [&](const char* word, long rawRows) {
    const long rows = viewer.m_pResult ? viewer.m_pResult->GetRecordCount() : 0;
    qvtest::ExpectSameResult(("rows found for " + std::string(word)).c_str(), rows, rawRows);
  };
  auto rawSearch = [&](const char* word) {
    auto [it, added] = rawTimes.emplace(word, 0.0);
    if (added) {
      long rows = 0;
      it->second = qvtest::TimeMedian([&] {
        CDaoRecordset found(&raw);
        found.Open(dbOpenDynaset, CTabPagesViewer::BuildStationSearch(word), dbReadOnly);
        if (!found.IsEOF()) found.MoveLast();
        rows = found.GetRecordCount();
      }, 1);
      expectRawCount(word, rows);
    }
    return it->second;
  };
  ours = qvtest::TimeMedian([&] {
    if (!viewer.LoadStations(7, CTabPagesViewer::BuildStationSearch("retro"), "Search Result", 1, 0, "")) std::exit(1);
    Paint(viewer);
  }, 1);
  qvtest::ReportFigure(Label("the first search (names read in the background)").c_str(), ours, rawSearch("retro"),
                       "under 100 ms");
  const char* const words[] = {"jazz TV 1", "retro", "classic city", "weather"};
  size_t w = 0, wAnchor = 0;
  shown.clear();
  read.clear();
  std::tie(ours, anchor) = qvtest::TimeBoth(
      [&] {
        if (!viewer.LoadStations(7, CTabPagesViewer::BuildStationSearch(words[w++ % 4]), "Search Result", 1, 0, ""))
          std::exit(1);
        Paint(viewer);
        shown += Shown(viewer);
      },
      [&] {
        std::unique_ptr<CStationRecordset> found(
            OpenAndCount(manager, CTabPagesViewer::BuildStationSearch(words[wAnchor++ % 4]), read));
      },
      9);
  qvtest::ExpectSameResult("station search", shown, read);
  qvtest::ReportFigure(Label("station search to the results painted").c_str(), ours, anchor, "under 100 ms");
  // Each word alone, beside the raw engine.
  std::printf("  %-56s %12s %12s %12s\n", "word", "browser", "database", "raw engine");
  double common = 0, commonBare = 0;
  long commonPages = -1;
  for (const char* word : words) {
    std::tie(ours, anchor) = qvtest::TimeBoth(
        [&] {
          if (!viewer.LoadStations(7, CTabPagesViewer::BuildStationSearch(word), "Search Result", 1, 0, ""))
            std::exit(1);
          Paint(viewer);
        },
        [&] {
          std::string unused;
          std::unique_ptr<CStationRecordset> found(
              OpenAndCount(manager, CTabPagesViewer::BuildStationSearch(word), unused));
        },
        3);
    const double bare = rawSearch(word);
    std::printf("  %-56s %9.2f ms %9.2f ms %9.2f ms   %ld pages\n", ("\"" + std::string(word) + "\"").c_str(), ours,
                anchor, bare, (long)viewer.m_nPageCount);
    if (viewer.m_nPageCount > commonPages) {
      commonPages = viewer.m_nPageCount;
      common = ours;
      commonBare = bare;
    }
  }
  // The word with the most hits (one in about a sixth of the names) beside the raw engine's search.
  qvtest::ReportFigure(Label("a common word's search, beside the raw engine").c_str(), common, commonBare, "under 100 ms");
  // A search typed a moment after the file is opened, while the folded names are still read in
  // the background, as the channel database opens it; beside the raw engine's search on a file
  // opened as freshly, the same moment after. Rounds in turns, each on a connection of its own.
  {
    const CString connect = CString(";PWD=") + key.c_str();
    const auto delay = std::chrono::milliseconds(150);
    // The rowids found, in order, after the clock has stopped.
    auto searchOn = [&](CDaoDatabase& db, std::string& rows) {
      const auto t0 = std::chrono::steady_clock::now();
      CDaoRecordset set(&db);
      set.Open(dbOpenDynaset, CTabPagesViewer::BuildStationSearch("retro"), dbReadOnly);
      if (!set.IsEOF()) set.MoveLast();
      const long found = set.GetRecordCount();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      rows = std::to_string(found) + ":";
      for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) rows += set.GetFieldValue("StationSN").AsString().str() + " ";
      return ms;
    };
    std::string ourRows, rawRows;
    std::tie(ours, anchor) = qvtest::MedianOfRoundsInTurn(
        [&] {
          CDaoDatabase early;
          early.Open(manager.m_pDatabase->GetName(), FALSE, FALSE, connect);
          early.IndexFoldedText("Station", {"StationName", "UserComments"}, {"GenreID", "IsDeleted"});
          early.ReadFoldedTextAhead();
          std::this_thread::sleep_for(delay);
          std::string rows;
          const double ms = searchOn(early, rows);
          qvtest::ExpectSameResult("rows found while the names are read, round by round", rows,
                                   ourRows.empty() ? rows : ourRows);
          ourRows = rows;
          return ms;
        },
        [&] {
          CDaoDatabase bare;
          bare.Open(manager.m_pDatabase->GetName(), FALSE, TRUE, connect);
          std::this_thread::sleep_for(delay);
          return searchOn(bare, rawRows);
        },
        kStations >= 1000000 ? 5 : 9);
    qvtest::ExpectSameResult("rows found while the names are read", ourRows, rawRows);
    qvtest::ReportFigure(Label("a search while the names are read, beside the raw engine").c_str(), ours, anchor,
                         "no slower than the raw engine");
  }
  raw.Close();

  const size_t folded = manager.m_pDatabase->GetFoldedIndexBytes();
  std::printf("%-58s %9.1f MB (folded index %.1f MB, %.0f bytes a station)\n", Label("memory of the process").c_str(),
              qvtest::ResidentBytes() / 1048576.0, folded / 1048576.0, (double)folded / kStations);
  viewer.DestroyWindow();
  host.DestroyWindow();
  qvtest::DestroyApplication();
  return 0;
}
