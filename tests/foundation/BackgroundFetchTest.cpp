// A fetch on a worker thread told to a window by a posted message, against a loopback server.
#include "foundation/BackgroundFetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "helpers/HttpTestServer.h"
#include "testing/ModalAnswers.h"
#include "ui/Wnd.h"

namespace {

using qvtest::HttpResponse;
using qvtest::HttpTestServer;

// The fetch posts this to its window; WM_APP and above is the range Windows leaves to
// applications, so it cannot collide with system messages.
constexpr UINT kFetched = WM_APP + 71;
// Far beyond how long a test waits: a fetch that ends did so because it was dropped or answered.
constexpr DWORD kLongMs = 60000;

// Collects the ticket that each kFetched message carries in wParam, in order of arrival. The
// handler runs only while a test pumps messages on its own thread, so the vector needs no lock.
class CFetchWindow : public CWnd {
 public:
  std::vector<UINT_PTR> tickets;

 protected:
  afx_msg LRESULT OnFetched(WPARAM wParam, LPARAM) {
    tickets.push_back(wParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFetchWindow, CWnd)
  ON_MESSAGE(kFetched, OnFetched)
END_MESSAGE_MAP()

HttpResponse Held(const std::string& body) {
  // A held response stays with the server until Release(), which keeps a fetch under way for as
  // long as a test needs.
  HttpResponse r = HttpResponse::Text(body);
  r.hold = true;
  return r;
}

class BackgroundFetchTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_window.CreateEx(0, nullptr, "fetch", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)); }
  // A fetch local to a test body is destroyed before this runs, so the window outlives the fetches
  // that post to it.
  void TearDown() override { m_window.DestroyWindow(); }
  HttpTestServer m_server;
  CFetchWindow m_window;
};

TEST_F(BackgroundFetchTest, StartReturnsAtOnceAndTheTextArrivesByMessageWithItsLinesJoined) {
  m_server.Serve("/list", Held("line one\r\nline two\n"));
  CBackgroundFetch fetch;
  UINT_PTR ticket = fetch.Start(m_window.GetSafeHwnd(), kFetched, m_server.Url("/list").c_str(), kLongMs, kLongMs);
  ASSERT_NE(ticket, 0u);
  ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(5)));
  EXPECT_EQ(m_server.WaitingClients(), 1u) << "the server still holds its answer";
  EXPECT_TRUE(fetch.IsPending());
  // The text starts non-empty so that the check below shows a refused TakeResult clearing it.
  CString text = "x";
  EXPECT_FALSE(fetch.TakeResult(ticket, text)) << "nothing has arrived yet";
  EXPECT_TRUE(text.IsEmpty());

  m_server.Release();
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !m_window.tickets.empty(); }, 10000));
  ASSERT_EQ(m_window.tickets.size(), 1u);
  EXPECT_EQ(m_window.tickets[0], ticket);
  ASSERT_TRUE(fetch.TakeResult(ticket, text));
  // The line breaks go without a space in their place: "line one\r\nline two\n" ends as "line
  // oneline two".
  EXPECT_EQ(text, "line oneline two");
  EXPECT_FALSE(fetch.IsPending());
  EXPECT_FALSE(fetch.TakeResult(ticket, text)) << "a text is taken once";
}

TEST_F(BackgroundFetchTest, ANewerFetchDropsTheOneUnderWayWhoseMessageNeverComes) {
  m_server.Serve("/slow", Held("old"));
  m_server.Serve("/fast", HttpResponse::Text("new"));
  CBackgroundFetch fetch;
  UINT_PTR first = fetch.Start(m_window.GetSafeHwnd(), kFetched, m_server.Url("/slow").c_str(), kLongMs, kLongMs);
  // Waiting for the request makes sure the first fetch has reached the server before the second
  // replaces it.
  ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(5)));
  UINT_PTR second = fetch.Start(m_window.GetSafeHwnd(), kFetched, m_server.Url("/fast").c_str(), kLongMs, kLongMs);
  EXPECT_NE(first, second);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !m_window.tickets.empty(); }, 10000));
  // The dropped fetch has left the server, which never answered it.
  EXPECT_TRUE(qvtest::PumpUntil([&] { return m_server.WaitingClients() == 0; }, 10000));
  CString text;
  // The older ticket is refused although a result is ready, and the refusal must not use that
  // result up: the next line still takes it.
  EXPECT_FALSE(fetch.TakeResult(first, text));
  ASSERT_TRUE(fetch.TakeResult(second, text));
  EXPECT_EQ(text, "new");
  EXPECT_EQ(m_window.tickets, std::vector<UINT_PTR>{second});
}

TEST_F(BackgroundFetchTest, CancelAndTheEndDoNotWaitForAServerThatHoldsItsAnswer) {
  m_server.SetDefault(Held("late"));
  // Held by pointer so that the test chooses when the destructor runs, and on which thread.
  auto fetch = std::make_unique<CBackgroundFetch>();
  UINT_PTR ticket = fetch->Start(m_window.GetSafeHwnd(), kFetched, m_server.Url("/a").c_str(), kLongMs, kLongMs);
  ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(5)));
  fetch->Cancel();
  EXPECT_FALSE(fetch->IsPending());
  CString text;
  EXPECT_FALSE(fetch->TakeResult(ticket, text));
  fetch->Start(m_window.GetSafeHwnd(), kFetched, m_server.Url("/b").c_str(), kLongMs, kLongMs);
  // The server counts requests from its start, so 2 means the cancelled one and this one.
  ASSERT_TRUE(m_server.WaitForRequests(2, std::chrono::seconds(5)));
  // The end, with a fetch under way, returns while the server still holds both answers.
  auto end = std::async(std::launch::async, [&fetch] { fetch.reset(); });
  // The limit of 10 seconds lies well below the 60 of kLongMs, so a destructor that sat out the
  // fetch's own timeouts would fail here.
  EXPECT_EQ(end.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  end.wait();
  m_server.Release();
  // The condition is never true, so this pumps until its limit and gives a stray message time to
  // show up.
  qvtest::PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(m_window.tickets.empty()) << "a dropped fetch posts nothing";
}

}  // namespace
