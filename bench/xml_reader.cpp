// The XML reader on a 10 MB table-update answer, beside pugixml on the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "foundation/XmlDocument.h"
#include "testing/BenchAnchors.h"

namespace {

const char* const kFields[] = {"stationSN", "categorySN", "genreID", "stationTypeSN", "playerTypeSN",
                               "languageID", "countryID", "stationName", "webURL", "streamURL",
                               "city", "state", "bandwidth", "qualityRank", "userComments",
                               "isUserDefined", "isDeleted", "DeleteAt", "LongStreamURL", "RetryCount",
                               "StatusCode"};

// An answer of the update server: root with version and interval, one Update per station.
const std::string& Answer() {
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<StationUpdate version=\"512\" autoUpdateFreq=\"3600\">\r\n";
    for (int i = 0; s.size() < 10u * 1024 * 1024; ++i) {
      const std::string n = std::to_string(i);
      s += "<Update>\r\n<Station>\r\n";
      for (const char* f : kFields) {
        std::string v;
        if (std::string(f) == "stationSN") v = "SSN" + n;
        else if (std::string(f) == "stationName") v = "Station " + n + " &amp; Friends";
        else if (std::string(f).find("URL") != std::string::npos) v = "http://127.0.0.1/stream/" + n + "?q=1&amp;r=2";
        else v = std::to_string(i % 97);
        s += std::string("<") + f + ">" + v + "</" + f + ">\r\n";
      }
      s += "</Station>\r\n<ModifyType>" + std::to_string(i % 2) + "</ModifyType>\r\n</Update>\r\n";
    }
    s += "</StationUpdate>\r\n";
    return s;
  }();
  return text;
}

void ReaderParse(benchmark::State& state) {
  const std::string& text = Answer();
  CXmlDocument doc;
  doc.ParseText(text.c_str());  // warm-up: the first run pays for fresh pages
  for (auto _ : state) {
    if (!doc.ParseText(text.c_str())) state.SkipWithError("not well-formed");
    benchmark::DoNotOptimize(doc.GetElementCount());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void PugixmlParse(benchmark::State& state) {
  const std::string& text = Answer();
  pugi::xml_document doc;
  for (auto _ : state) {
    if (!doc.load_buffer(text.data(), text.size())) state.SkipWithError("not well-formed");
    benchmark::DoNotOptimize(doc.first_child());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

// Parses the answer and reads every field of every row, as the table updater does: the length
// of all the text read, decoded.
size_t ReaderReadAll(CXmlDocument& doc, const std::string& text) {
  size_t total = 0;
  doc.ResetPos();
  doc.ParseText(text.c_str());
  doc.FindElement();
  doc.EnterElement();
  while (doc.FindElement("Update")) {
    doc.EnterElement();
    if (doc.FindElement("Station")) {
      doc.EnterElement();
      for (const char* f : kFields)
        if (doc.FindElement(f)) total += (size_t)doc.GetCurrentText().GetLength();
      doc.LeaveElement();
    }
    if (doc.FindElement("ModifyType")) total += (size_t)doc.GetCurrentText().GetLength();
    doc.LeaveElement();
  }
  return total;
}

size_t PugixmlReadAll(pugi::xml_document& doc, const std::string& text) {
  size_t total = 0;
  doc.load_buffer(text.data(), text.size());
  for (pugi::xml_node update : doc.first_child().children("Update")) {
    pugi::xml_node station = update.child("Station");
    for (const char* f : kFields) total += std::strlen(station.child(f).child_value());
    total += std::strlen(update.child("ModifyType").child_value());
  }
  return total;
}

void ReaderParseAndRead(benchmark::State& state) {
  const std::string& text = Answer();
  CXmlDocument doc;
  doc.ParseText(text.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(ReaderReadAll(doc, text));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void PugixmlParseAndRead(benchmark::State& state) {
  const std::string& text = Answer();
  pugi::xml_document doc;
  for (auto _ : state) benchmark::DoNotOptimize(PugixmlReadAll(doc, text));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

BENCHMARK(ReaderParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PugixmlParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReaderParseAndRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PugixmlParseAndRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each run's time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) m_times[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char* label, const char* ours, const char* anchor) {
    if (!m_times.count(ours) || !m_times.count(anchor) || m_times[ours] <= 0) return;
    std::printf("%s: the reader runs at %.2f x pugixml's speed\n", label, m_times[anchor] / m_times[ours]);
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  // Keep freed memory in the process: pugixml frees its pages at every load, and without this
  // the run would time the kernel handing out fresh pages rather than the parser.
  mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  benchmark::Initialize(&argc, argv);
  std::printf("table-update answer: %.1f MB\n", Answer().size() / (1024.0 * 1024.0));
  {
    // Both read the same text: the same number of decoded bytes.
    CXmlDocument ours;
    pugi::xml_document anchor;
    qvtest::ExpectSameResult("decoded text of every row", (long long)ReaderReadAll(ours, Answer()),
                             (long long)PugixmlReadAll(anchor, Answer()));
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Not the same work: pugixml decodes every text as it parses, the reader only when a text is read.
  reporter.PrintRatio("parse only (the reader decodes nothing yet, pugixml everything)", "ReaderParse",
                      "PugixmlParse");
  reporter.PrintRatio("parse and read every row", "ReaderParseAndRead", "PugixmlParseAndRead");
  benchmark::Shutdown();
  return 0;
}
