/*
 * Gives a benchmark its reference view and sums memory figures that the kernel reports under
 * /proc.
 */
#include "testing/WebBenchAnchor.h"

#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>

#include "web/WebModule.h"

namespace qvtest {

int RunBareWebView(const std::string& url, int x, int y, int cx, int cy) {
  if (!QApplication::instance()) return 1;
  // Its pages are drawn as the program's are.
  qvweb::WebModule();
  // Declared before the view, so it is destroyed after it: the page is the view's child, and a
  // page must not outlive its profile.
  QWebEngineProfile profile;  // no storage name: off the record
  QWebEngineView view;
  view.setWindowFlag(Qt::FramelessWindowHint);
  auto* page = new QWebEnginePage(&profile, &view);
  view.setPage(page);
  view.setGeometry(x, y, cx, cy);
  view.show();
  view.load(QUrl(QString::fromStdString(url)));
  return QApplication::exec();
}

long ProportionalKilobytes(const std::vector<pid_t>& pids) {
  long total = 0;
  for (pid_t pid : pids) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    FILE* f = std::fopen(path, "r");
    // A process that has ended, or whose file cannot be read, adds nothing.
    if (!f) continue;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      long kb = 0;
      // The colon in the pattern keeps lines such as "Pss_Anon:" from matching.
      if (std::sscanf(line, "Pss: %ld kB", &kb) == 1) {
        total += kb;
        break;
      }
    }
    std::fclose(f);
  }
  return total;
}

}  // namespace qvtest
