// What the benchmarks that start the real program share: a child in a process group of its own,
// and the data root of the run with a copy of the bundled channel database.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "BuildPaths.h"
#include "foundation/AppSettings.h"
#include "testing/ProcessTree.h"
#include "testing/TestSupport.h"

namespace qvbench {

// A child in a process group of its own, so that it ends with every process it started.
inline pid_t Spawn(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Ends the child: asked first when ask (the program has an exit path of its own), then its
// whole group; returns once the child is reaped.
inline void End(pid_t pid, bool ask = true) {
  if (ask) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Ends what still runs of an ended child's process tree (as qvtest::ProcessTree gave it; its root,
// the child, is reaped and left out) and waits until the system has taken it all down (at most
// 2 s), then a moment more: that work would otherwise slow whatever starts next.
inline void EndTree(const std::vector<pid_t>& tree) {
  if (tree.empty()) return;
  const std::set<pid_t> all(tree.begin() + 1, tree.end());
  qvtest::KillAlive(all);
  for (int i = 0; i < 100 && !qvtest::AllGone(all); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// The program's data root under scratch (its children inherit it), never the user's, holding a
// copy of the bundled database; its update server a closed port, so no start reaches out of the
// machine; not a first run (that asks a question before anything else). FALSE without the copy.
inline bool PrepareProgramRoot(const std::string& scratch, std::error_code& ec) {
  setenv("QUOVANTERO_ROOT", (scratch + "/data").c_str(), 1);
  setenv("QUOVANTERO_UPDATE_HOST", "127.0.0.1:9", 1);
  unsetenv("QUOVANTERO_DB_PASSWORD");
  qvtest::ResetPlatformState();
  std::filesystem::create_directories(scratch + "/data/common");
  // Private, as the program makes its own: a root open to others would be closed, and said so.
  for (const char* folder : {"/data", "/data/common"})
    std::filesystem::permissions(scratch + folder, std::filesystem::perms::owner_all, ec);
  std::filesystem::copy_file(QV_BINARY_DIR "/Quovantero.dll", scratch + "/data/common/Quovantero.dll", ec);
  if (ec) return false;
  CAppSettings().SetFirstRun(FALSE);
  return true;
}

// Runs the registered benchmarks with the program's data root in a scratch folder of its own
// ("/tmp/qvbench-NAME.XXXXXX"), then report() with their figures; the folder goes afterwards.
// The bench's exit status.
inline int RunInProgramRoot(int& argc, char** argv, const char* name, const std::function<void()>& report) {
  std::string pattern = std::string("/tmp/qvbench-") + name + ".XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  const std::string scratch = pattern;
  std::error_code ec;
  int rc = 0;
  if (!PrepareProgramRoot(scratch, ec)) {
    std::fprintf(stderr, "no bundled database: %s\n", ec.message().c_str());
    rc = 1;
  } else {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) rc = 1;
    else benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (rc == 0) report();
  }
  std::filesystem::remove_all(scratch, ec);
  return rc;
}

}  // namespace qvbench
