// The HTTP text fetch against loopback servers, and a fetch cancelled from another thread.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "foundation/XmlWebDocument.h"
#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "inet/WinInet.h"

namespace {

using qvtest::HttpResponse;
using qvtest::HttpTestServer;

// Runs each fetch test under short time-outs. These options are set without a handle, so they
// apply beyond a single request. The old values are therefore kept and put back after each test,
// or later tests would inherit them.
class XmlWebDocumentTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    qvtest::DataRootTest::SetUp();
    // The query takes the size of the buffer by pointer, and all three options are single DWORD
    // values.
    DWORD len = sizeof(DWORD);
    InternetQueryOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &m_receive, &len);
    InternetQueryOption(nullptr, INTERNET_OPTION_TOTAL_TIMEOUT, &m_total, &len);
    InternetQueryOption(nullptr, INTERNET_OPTION_MAX_RESPONSE_SIZE, &m_maxSize, &len);
    // Short limits let the stalled server case fail quickly.
    DWORD receive = 1000, total = 3000;
    InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
    InternetSetOption(nullptr, INTERNET_OPTION_TOTAL_TIMEOUT, &total, sizeof total);
  }
  void TearDown() override {
    InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &m_receive, sizeof m_receive);
    InternetSetOption(nullptr, INTERNET_OPTION_TOTAL_TIMEOUT, &m_total, sizeof m_total);
    // SetUp only reads this limit, but a test may lower it, so it is restored here for all of
    // them.
    InternetSetOption(nullptr, INTERNET_OPTION_MAX_RESPONSE_SIZE, &m_maxSize, sizeof m_maxSize);
    qvtest::DataRootTest::TearDown();
  }
  // Loads a document the later failures must leave readable.
  void LoadPrevious(CXmlWebDocument& doc) {
    m_server.Serve("/previous", HttpResponse::Text("<prev>kept</prev>", "text/xml"));
    ASSERT_TRUE(doc.LoadFromUrl(m_server.Url("/previous").c_str()));
  }
  static void ExpectPrevious(CXmlWebDocument& doc) {
    // An earlier check may have left the cursor on the root, and a search from there would look
    // only past it.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElement("prev"));
    EXPECT_STREQ(doc.GetCurrentText(), "kept");
  }

  // Each test gets a new fixture and with it a new server, so its request count starts at zero.
  HttpTestServer m_server;
  DWORD m_receive = 0, m_total = 0, m_maxSize = 0;
};

// The raw text is what arrived after the line breaks were removed. It is filled even when the
// parse then fails.
struct BodyCase {
  const char* name;
  HttpResponse response;
  bool result;
  const char* raw;
};

// Lines are joined with nothing in between, so a tag broken over two lines changes: "<ref", line
// break, "href='x'/>" becomes the single name "refhref" followed by ='x', which still counts as
// well formed. Error statuses fail before their body is taken, so the raw text stays empty even if
// the body is XML.
TEST_F(XmlWebDocumentTest, BodiesAndTheirResults) {
  const BodyCase cases[] = {
      {"lines joined without CR and LF", HttpResponse::Text("<a>\r\nx\ny</a>\r\n"), true, "<a>xy</a>"},
      {"carriage return inside a line", HttpResponse::Text("<a>one\rtwo</a>"), true, "<a>onetwo</a>"},
      {"words of two lines run together", HttpResponse::Text("<list><ref\r\nhref='x'/></list>"), true,
       "<list><refhref='x'/></list>"},
      {"an HTML page", HttpResponse::Text("<html>\n<head><meta charset=utf-8></head>\n<body>hi</body>\n</html>\n", "text/html"),
       false, "<html><head><meta charset=utf-8></head><body>hi</body></html>"},
      {"a playlist", HttpResponse::Text("[Reference]\r\nRef1=http://127.0.0.1/a\r\n"), false,
       "[Reference]Ref1=http://127.0.0.1/a"},
      {"an empty answer", HttpResponse::Text(""), false, ""},
      {"only line breaks", HttpResponse::Text("\r\n\r\n"), false, ""},
      {"an error status with XML", HttpResponse::Status(500, "<error>x</error>"), false, ""},
      {"not found", HttpResponse::Status(404, "<html>gone</html>"), false, ""},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_server.Serve("/doc", c.response);
    CXmlWebDocument doc;
    EXPECT_EQ(doc.LoadFromUrl(m_server.Url("/doc").c_str()), c.result ? TRUE : FALSE);
    EXPECT_STREQ(doc.m_strRawText, c.raw);
  }
}

TEST_F(XmlWebDocumentTest, ARedirectIsFollowed) {
  m_server.Serve("/new", HttpResponse::Text("<r v='2'/>"));
  m_server.Serve("/old", HttpResponse::Redirect("/new"));
  // The constructor that takes an address does the fetch itself, so the document can be searched
  // at once.
  CXmlWebDocument doc(m_server.Url("/old").c_str());
  ASSERT_TRUE(doc.FindElement("r"));
  EXPECT_STREQ(doc.GetCurrentAttribute("v"), "2");
}

// A failed fetch still shows in the raw text what arrived, but the parsed document remains the one
// loaded before.
TEST_F(XmlWebDocumentTest, FailuresKeepThePreviousDocument) {
  const int port = qvtest::RefusedPort();
  m_server.Serve("/stalled", HttpResponse::Stalled());
  HttpResponse cut = HttpResponse::Text("<a>\nline one\nline two\n</a>");
  // "<a>" and its line break are 4 bytes and "line one" with its break is 9 more, so 13 bytes end
  // exactly after a complete line. The second cut, at 15, lets two more letters through, and the
  // unfinished "li" is kept as well.
  cut.truncateAfter = 13;
  m_server.Serve("/cut", cut);
  cut.truncateAfter = 15;
  m_server.Serve("/cut-in-line", cut);
  HttpResponse endless = HttpResponse::Text("x\n");
  endless.endless = true;
  m_server.Serve("/endless", endless);
  // The endless body repeats an "x" and a line break. Of the 65536 bytes allowed, half are breaks
  // that get removed, which leaves 32768 letters.
  DWORD limit = 64 * 1024;
  InternetSetOption(nullptr, INTERNET_OPTION_MAX_RESPONSE_SIZE, &limit, sizeof limit);
  const struct {
    const char* name;
    std::string url;
    std::string raw;
  } cases[] = {
      {"refused port", "http://127.0.0.1:" + std::to_string(port) + "/x", ""},
      {"stalled server", m_server.Url("/stalled"), ""},
      {"cut body", m_server.Url("/cut"), "<a>line one"},
      {"cut in a line", m_server.Url("/cut-in-line"), "<a>line oneli"},
      {"other scheme", "file:///etc/hostname", ""},
      {"a body past the limit", m_server.Url("/endless"), std::string(limit / 2, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlWebDocument doc;
    LoadPrevious(doc);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(doc.LoadFromUrl(c.url.c_str()));
    // The bound is generous on purpose: it catches a fetch that hangs, not one that is a little
    // slow.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(doc.m_strRawText.str(), c.raw);
    ExpectPrevious(doc);
  }
}

// Equal addresses must not be answered from a cache, since the server has to see each report.
TEST_F(XmlWebDocumentTest, RepeatedRequestsAllReachTheServer) {
  m_server.Serve("/report", HttpResponse::Text(""));
  CXmlWebDocument doc;
  // The answer is empty, so each load fails. The results are ignored, because only the server's
  // record of requests matters here.
  for (int i = 0; i < 3; ++i) doc.LoadFromUrl(m_server.Url("/report?stationSN=SSN1&origin=1").c_str());
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.target, "/report?stationSN=SSN1&origin=1");
    EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
  }
}

// Each thread has its own document, so the fetches must not mix through anything shared. The small
// delay on both answers makes it likely that they overlap.
TEST_F(XmlWebDocumentTest, TwoThreadsFetchAtOnce) {
  HttpResponse a = HttpResponse::Text("<a>\r\n<n>first</n>\r\n</a>");
  a.delayMs = 20;
  HttpResponse b = HttpResponse::Text("<b><n>second</n></b>");
  b.delayMs = 20;
  m_server.Serve("/a", a);
  m_server.Serve("/b", b);
  std::atomic<int> good{0};
  auto worker = [&](const std::string& url, const char* root, const char* text) {
    CXmlWebDocument doc;
    for (int i = 0; i < 10; ++i) {
      doc.ResetPos();
      // A round counts only if every step succeeds and the text is the thread's own, so a mixed-up
      // answer shows as a total below 20.
      if (doc.LoadFromUrl(url.c_str()) && doc.FindElement(root) && doc.EnterElement() && doc.FindElement("n") &&
          doc.GetCurrentText() == text)
        ++good;
    }
  };
  // std::thread copies its arguments, so the temporary address string stays valid for the worker.
  std::thread t1(worker, m_server.Url("/a"), "a", "first");
  std::thread t2(worker, m_server.Url("/b"), "b", "second");
  t1.join();
  t2.join();
  EXPECT_EQ(good.load(), 20);
  EXPECT_EQ(m_server.RequestCount(), 20u);
}

// A fetch the server never finishes, stopped by a cancel from another thread: it fails like any
// other failure, and only the cancel can have ended it, since it returns while the server
// still holds the answer and its own time-outs are far longer than the wait.
TEST_F(XmlWebDocumentTest, ACancelFromAnotherThreadEndsAFetchTheServerHolds) {
  HttpResponse held = HttpResponse::Text("<late/>", "text/xml");
  held.hold = true;
  // The body is 4 + 8192 + 4 = 8200 bytes and goes out in pieces of 1024, so the fetch stalls with
  // most of it outstanding.
  HttpResponse trickle = HttpResponse::Text("<a>\n" + std::string(8192, 'x') + "</a>", "text/xml");
  trickle.bodyChunkSize = 1024;
  trickle.bodyChunkDelayMs = 600000;  // the first piece, then nothing for longer than any test
  const struct {
    const char* name;
    const char* path;
    HttpResponse response;
    bool held;
  } cases[] = {
      {"held before its status", "/held", held, true},
      {"stalled in the middle of its body", "/trickle", trickle, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_server.Serve(c.path, c.response);
    CXmlWebDocument doc;
    LoadPrevious(doc);
    // The fixture's short limits would end the fetch by themselves, and the test would then pass
    // without the cancel having any effect.
    doc.SetTimeouts(60000, 60000, 600000);
    const size_t before = m_server.RequestCount();
    std::future<BOOL> fetch = std::async(std::launch::async, [&] { return doc.LoadFromUrl(m_server.Url(c.path).c_str()); });
    // Waiting for the request makes sure that the cancel meets a running fetch and not one that
    // has yet to start.
    ASSERT_TRUE(m_server.WaitForRequests(before + 1, std::chrono::seconds(20)));
    if (c.held) EXPECT_EQ(m_server.WaitingClients(), 1u);
    doc.Cancel();
    // Only a hang is caught here: the server would hold the answer for minutes.
    const bool ended = fetch.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Stopping the server frees a fetch that ignored the cancel. Otherwise get() below would block
    // and the failure would not be reported.
    if (!ended) m_server.Stop();
    EXPECT_TRUE(ended) << "the cancel did not end the fetch";
    EXPECT_FALSE(fetch.get());
    // Checked only for the held answer. In the other case the first piece may already have
    // arrived.
    if (c.held) EXPECT_STREQ(doc.m_strRawText, "");
    ExpectPrevious(doc);
  }
}

// A cancel holds until it is lifted: it stops the fetch that follows it (before or after an
// earlier fetch, nothing reaches the server) and leaves the document as it was.
TEST_F(XmlWebDocumentTest, ACancelStopsTheFetchesThatFollowUntilItIsReset) {
  m_server.Serve("/next", HttpResponse::Text("<next/>", "text/xml"));
  for (bool fetchedFirst : {false, true}) {
    SCOPED_TRACE(fetchedFirst ? "cancelled after a fetch" : "cancelled before any fetch");
    CXmlWebDocument doc;
    if (fetchedFirst) LoadPrevious(doc);
    doc.Cancel();
    EXPECT_TRUE(doc.IsCancelled());
    // The cancel alone must not disturb a document that is already loaded.
    if (fetchedFirst) ExpectPrevious(doc);
    const size_t before = m_server.RequestCount();
    // Two attempts show that the first one does not use up the cancel.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(doc.LoadFromUrl(m_server.Url("/next").c_str()));
    EXPECT_EQ(m_server.RequestCount(), before) << "a cancelled fetch sends no request";
    if (fetchedFirst) ExpectPrevious(doc);
    doc.ResetCancel();
    EXPECT_FALSE(doc.IsCancelled());
    EXPECT_TRUE(doc.LoadFromUrl(m_server.Url("/next").c_str()));
    EXPECT_TRUE(doc.FindElement("next"));
    // The count rises by exactly one, for the fetch made after the reset.
    EXPECT_EQ(m_server.RequestCount(), before + 1);
  }
}

}  // namespace
