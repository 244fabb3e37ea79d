// The hosts' work on a listing page of 1 MB, on the user-interface thread: the RealPlayer host's
// stream-page extraction and the Windows Media host's playlist rewrite, each beside a plain
// std::string search over the same page in the same run. The search is a floor, not the same work:
// one pass that finds every address. The rewrite's result is checked against the page's own count
// of stream references.
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>

#include "playback/RMViewer.h"
#include "playback/WMPViewer.h"
#include "testing/BenchAnchors.h"

namespace {

constexpr size_t kPageBytes = 1024 * 1024;

// A stream page as a listing site sends it: markup with a picture, a link back to the site and
// a stream address in every row, no rtsp address after the first rows.
const std::string& StreamPage() {
  static const std::string page = [] {
    std::string s = "<html><body>rtsp://a.example/live\n";
    for (int i = 0; s.size() < kPageBytes; ++i) {
      const std::string n = std::to_string(i);
      s += "<tr><td><img src=\"http://img.example/logo" + n + ".gif\"></td><td><a href=\"http://listing.quovantero"
           ".example/tv_stream?id=" + n + "\">Channel " + n + "</a></td><td>http://s" + n +
           ".example/live.rm</td></tr>\n";
    }
    s.resize(kPageBytes);
    return s;
  }();
  return page;
}

// A listing site's playlist: one filled entry after another, every other one empty.
const std::string& ListingPlaylist() {
  static const std::string page = [] {
    std::string s = "<ASX version=\"3.0\">\r\n<title>Listing</title>\r\n";
    for (int i = 0; s.size() < kPageBytes - 64; ++i) {
      s += i % 2 ? "<entry>\r\n</entry>\r\n"
                 : "<entry>\r\n  <title>x</title>\r\n  <ref href=\"http://s" + std::to_string(i) + ".example/tv\" />\r\n</entry>\r\n";
    }
    s += "</ASX>\r\n";
    return s;
  }();
  return page;
}

void StreamPageExtraction(benchmark::State& state) {
  const CString page(StreamPage().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(CRMViewer::ExtractPlaylist(page).GetLength());
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kPageBytes);
}

void ListingPlaylistRewrite(benchmark::State& state) {
  const CString page(ListingPlaylist().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(CWMPViewer::RewritePlaylist(page).GetLength());
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)ListingPlaylist().size());
}

// The anchor: every "://" of the page found with std::string::find, one pass.
void PlainSearch(benchmark::State& state) {
  const std::string& page = StreamPage();
  for (auto _ : state) {
    size_t n = 0;
    for (size_t at = page.find("://"); at != std::string::npos; at = page.find("://", at + 3)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kPageBytes);
}

BENCHMARK(StreamPageExtraction)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ListingPlaylistRewrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PlainSearch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The references a text names: every "href=", whatever its letters' case.
long long References(const std::string& text) {
  std::string lower(text);
  for (char& c : lower) c = (char)std::tolower((unsigned char)c);
  long long n = 0;
  for (size_t at = lower.find("href="); at != std::string::npos; at = lower.find("href=", at + 5)) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // Every filled entry's stream stays in the rewritten playlist.
  qvtest::ExpectSameResult("stream references kept by the rewrite",
                           References(CWMPViewer::RewritePlaylist(CString(ListingPlaylist().c_str())).str()),
                           References(ListingPlaylist()));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
