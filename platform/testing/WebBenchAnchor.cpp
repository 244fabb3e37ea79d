#include "testing/WebBenchAnchor.h"

#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "web/WebPageView.h"

namespace qvtest {

int RunBareWebView(const std::string& url, int x, int y, int cx, int cy) {
  // The layer's engine set-up (sandbox as root, no background requests) registers itself from the
  // object that holds the profile: this reference links it into every program with the anchor, so
  // the bare view's engine starts with the program's switches.
  volatile auto engineSetUp = &qvweb::Profile;
  (void)engineSetUp;
  if (!QApplication::instance()) return 1;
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

std::vector<pid_t> ProcessTree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      char* end = nullptr;
      long pid = std::strtol(e->d_name, &end, 10);
      if (pid <= 0 || *end) continue;
      char path[64];
      std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
      FILE* f = std::fopen(path, "r");
      if (!f) continue;
      char buf[512] = {};
      size_t n = std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
      buf[n] = 0;
      // The command name is in parentheses and may hold spaces: the fields start after the last ")".
      const char* close = std::strrchr(buf, ')');
      int ppid = 0;
      char state = 0;
      if (close && std::sscanf(close + 1, " %c %d", &state, &ppid) == 2) children.emplace(ppid, (pid_t)pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> tree{root};
  for (size_t i = 0; i < tree.size(); ++i) {
    auto range = children.equal_range(tree[i]);
    for (auto it = range.first; it != range.second; ++it) tree.push_back(it->second);
  }
  return tree;
}

long ProportionalKilobytes(const std::vector<pid_t>& pids) {
  long total = 0;
  for (pid_t pid : pids) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    FILE* f = std::fopen(path, "r");
    if (!f) continue;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      long kb = 0;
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
