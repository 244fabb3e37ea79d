// The main dialog's report sender at the program's end: a request on its way is cancelled, not
// waited for.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "helpers/HttpTestServer.h"
#include "shell/MainDialog.h"
#include "shell/ShellTestSupport.h"

namespace {

class StationReportSenderTest : public qvtest::ProgramTest {
 protected:
  void TearDown() override {
    unsetenv("QUOVANTERO_UPDATE_HOST");
    qvtest::ProgramTest::TearDown();
  }
};

// The connectivity request goes through the sender; the server holds its answer far longer
// than the test. The dialog's end comes back while the server still holds it, and a watch
// lets the answer go after 10 s so that a hang fails instead of holding the test.
TEST_F(StationReportSenderTest, TheMainDialogsEndCancelsTheRequestOnItsWay) {
  qvtest::HttpTestServer server;
  qvtest::HttpResponse held = qvtest::HttpResponse::Text("ok");
  held.hold = true;
  server.SetDefault(held);
  std::string host = server.Url("/").substr(std::string("http://").size());
  host.pop_back();
  setenv("QUOVANTERO_UPDATE_HOST", host.c_str(), 1);
  auto main = std::make_unique<CMainDialog>(nullptr, 0, 1);
  main->IsInternetConnected();
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(20)));
  ASSERT_EQ(server.WaitingClients(), 1u);

  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool released = false;
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (ended.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) return;
    released = true;
    server.Release();
  });
  main.reset();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_all();
  watch.join();
  EXPECT_FALSE(released) << "the end waited for the server's answer";
  EXPECT_EQ(server.RequestCount(), 1u);
}

}  // namespace
