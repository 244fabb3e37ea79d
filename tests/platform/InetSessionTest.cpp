// The internet layer against a loopback server: statuses, redirects, time-outs, cut bodies,
// the line reader and what the requests carry.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <chrono>
#include <memory>
#include <string>

#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "inet/Afxinet.h"

namespace {

using qvtest::HttpResponse;
using qvtest::HttpTestServer;

using qvtest::RefusedPort;

// Short time-outs for every session a test opens, restored afterwards.
class InetTest : public qvtest::DataRootTest {
 protected:
  // Reads the defaults through the null handle before shortening them, since TearDown needs the
  // old values to put back.
  void SetUp() override {
    qvtest::DataRootTest::SetUp();
    DWORD len = sizeof(DWORD);
    InternetQueryOption(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, &m_connect, &len);
    InternetQueryOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &m_receive, &len);
    InternetQueryOption(nullptr, INTERNET_OPTION_TOTAL_TIMEOUT, &m_total, &len);
    SetTimeouts(2000, 1000, 3000);
  }
  // Runs even after a failed assertion in the test body, and m_connect, m_receive and m_total are
  // written in SetUp alone, so a test may call SetTimeouts freely.
  void TearDown() override {
    SetTimeouts(m_connect, m_receive, m_total);
    qvtest::DataRootTest::TearDown();
  }
  // Sets the defaults, in milliseconds; the tests call it before they create a session.
  static void SetTimeouts(DWORD connect, DWORD receive, DWORD total) {
    InternetSetOption(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOption(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
    InternetSetOption(nullptr, INTERNET_OPTION_TOTAL_TIMEOUT, &total, sizeof total);
  }

  // The whole body read in blocks of 1,023 bytes; the error number when a call threw.
  static DWORD Fetch(const std::string& url, std::string* body = nullptr, DWORD dwFlags = INTERNET_FLAG_TRANSFER_BINARY,
                     DWORD* status = nullptr, DWORD dwMaxSize = INTERNET_DEFAULT_MAX_RESPONSE_SIZE) {
    // Declared outside the try and before the file, so the file is gone before the session is
    // destroyed.
    CInternetSession session;
    session.SetOption(INTERNET_OPTION_MAX_RESPONSE_SIZE, dwMaxSize);
    try {
      std::unique_ptr<CInternetFile> file(session.OpenURL(url.c_str(), 1, dwFlags));
      // The cast relies on an HTTP address; for other schemes OpenURL is expected to throw before
      // it is reached.
      if (status) static_cast<CHttpFile*>(file.get())->QueryInfoStatusCode(*status);
      char buf[1023];
      UINT n;
      // Read returns 0 at the end of the body and throws on a failure, so what was appended
      // earlier stays in body for the caller to check.
      while ((n = file->Read(buf, sizeof buf)) > 0)
        if (body) body->append(buf, n);
      return 0;
    } catch (CInternetException* e) {
      const DWORD err = e->m_dwError;
      // For a refused status no file comes back, so the code has to be taken from the exception.
      if (status) *status = e->m_dwStatusCode;
      e->Delete();
      return err;
    }
  }

  // gtest builds a new fixture for each test, so a server's request count starts afresh.
  HttpTestServer m_server;

 private:
  DWORD m_connect = 0, m_receive = 0, m_total = 0;
};

TEST_F(InetTest, StatusOtherThan2xxIsAFailure) {
  const struct {
    int status;
    DWORD error;
  } cases[] = {
      {200, 0}, {201, 0}, {204, 0}, {304, ERROR_INTERNET_HTTP_STATUS}, {301, ERROR_INTERNET_HTTP_STATUS},
      {404, ERROR_INTERNET_HTTP_STATUS}, {500, ERROR_INTERNET_HTTP_STATUS}, {503, ERROR_INTERNET_HTTP_STATUS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string path = "/s" + std::to_string(c.status);
    // HTTP allows no body with 204 and 304, so these are served empty.
    m_server.Serve(path, HttpResponse::Status(c.status, c.status == 204 || c.status == 304 ? "" : "<r>body</r>"));
    DWORD status = 0;
    std::string body;
    EXPECT_EQ(Fetch(m_server.Url(path), &body, INTERNET_FLAG_TRANSFER_BINARY, &status), c.error);
    EXPECT_EQ(status, (DWORD)c.status);
    // On a failing status nothing is read, so even the 404 that was served with a body leaves this
    // empty.
    EXPECT_EQ(body, c.error || c.status == 204 ? "" : "<r>body</r>");
  }
}

TEST_F(InetTest, BinaryBodyArrivesWhole) {
  std::string bytes;
  // The factor is odd, so 256 consecutive values of i yield each byte value once, zero, CR and LF
  // among them; text handling would damage the body.
  for (unsigned i = 0; i < 300000; ++i) bytes += (char)((i * 7919u) & 0xFF);
  const std::string path = Root() + "/blob.bin";
  qvtest::WriteFile(path, bytes);
  m_server.ServeFile("/blob.bin", path);
  std::string body;
  ASSERT_EQ(Fetch(m_server.Url("/blob.bin"), &body), 0u);
  EXPECT_EQ(body, bytes);
}

TEST_F(InetTest, RedirectsAreFollowedWithinLimits) {
  m_server.Serve("/target", HttpResponse::Text("arrived"));
  m_server.Serve("/moved", HttpResponse::Redirect("/target"));
  // Two hops: an absolute address to /moved, then a relative one to /target.
  m_server.Serve("/moved-twice", HttpResponse::Redirect(m_server.Url("/moved"), 301));
  m_server.Serve("/loop", HttpResponse::Redirect("/loop"));
  m_server.Serve("/to-file", HttpResponse::Redirect("file:///etc/hostname"));

  std::string body;
  EXPECT_EQ(Fetch(m_server.Url("/moved-twice"), &body), 0u);
  EXPECT_EQ(body, "arrived");
  {
    CInternetSession session;
    std::unique_ptr<CInternetFile> file(session.OpenURL(m_server.Url("/moved").c_str()));
    EXPECT_STREQ(static_cast<CHttpFile*>(file.get())->GetEffectiveURL(), m_server.Url("/target").c_str());
  }
  EXPECT_EQ(Fetch(m_server.Url("/loop")), (DWORD)ERROR_HTTP_REDIRECT_FAILED);
  EXPECT_EQ(Fetch(m_server.Url("/to-file")), (DWORD)ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  // With redirects switched off the 3xx is the final answer, and so a status failure.
  EXPECT_EQ(Fetch(m_server.Url("/moved"), nullptr, INTERNET_FLAG_NO_AUTO_REDIRECT), (DWORD)ERROR_INTERNET_HTTP_STATUS);
}

TEST_F(InetTest, OnlyHttpAndHttpsAddressesAreOpened) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "/etc/hostname", ""}) {
    SCOPED_TRACE(url);
    const DWORD err = Fetch(url);
    // Two of the addresses have no scheme at all, so either code is accepted.
    EXPECT_TRUE(err == ERROR_INTERNET_UNRECOGNIZED_SCHEME || err == ERROR_INTERNET_INVALID_URL) << err;
  }
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(InetTest, UnreachableAndSilentServersFail) {
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(RefusedPort()) + "/"), (DWORD)ERROR_INTERNET_CANNOT_CONNECT);

  // A server that takes the request and never answers, and one that stops in the middle of its body.
  m_server.Serve("/stalled", HttpResponse::Stalled());
  HttpResponse drip = HttpResponse::Text(std::string(64, 'x'));
  drip.bodyChunkSize = 16;
  // The first 16 bytes may arrive, then a minute of silence follows, far beyond the 1 s receive
  // and 3 s total time-outs.
  drip.bodyChunkDelayMs = 60000;
  m_server.Serve("/drip", drip);
  for (const char* path : {"/stalled", "/drip"}) {
    SCOPED_TRACE(path);
    const auto start = std::chrono::steady_clock::now();
    std::string body;
    EXPECT_EQ(Fetch(m_server.Url(path), &body), (DWORD)ERROR_INTERNET_TIMEOUT);
    // Well above the time-outs and below the 60 s pause, so a pass shows that the client gave up
    // by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

TEST_F(InetTest, TheTotalTimeOutEndsASlowButSteadyAnswer) {
  // The receive time-out is 5 s and the gaps last 0.2 s, so it should not fire. 400 bytes in tens
  // take about 40 * 0.2 = 8 s, which leaves the total of 1.5 s to end the transfer.
  SetTimeouts(2000, 5000, 1500);
  HttpResponse slow = HttpResponse::Text(std::string(400, 'x'));
  slow.bodyChunkSize = 10;
  slow.bodyChunkDelayMs = 200;
  m_server.Serve("/slow", slow);
  EXPECT_EQ(Fetch(m_server.Url("/slow")), (DWORD)ERROR_INTERNET_TIMEOUT);
}

TEST_F(InetTest, ACutBodyFailsAfterWhatArrived) {
  HttpResponse cut = HttpResponse::Text(std::string(5000, 'y'));
  cut.truncateAfter = 3000;
  m_server.Serve("/cut", cut);
  std::string body;
  EXPECT_EQ(Fetch(m_server.Url("/cut"), &body), (DWORD)ERROR_INTERNET_CONNECTION_ABORTED);
  EXPECT_EQ(body, std::string(3000, 'y'));
}

// The line readers hand out the part of a line that arrived before the failure, then throw.
TEST_F(InetTest, ALineCutByAFailureKeepsWhatArrived) {
  HttpResponse cut = HttpResponse::Text("one\ntwo\nthr" + std::string(5000, 'e') + "\n");
  // The first 11 bytes are two whole lines of 4, line feeds included, and the first 3 letters of
  // the long one.
  cut.truncateAfter = 11;
  m_server.Serve("/cut", cut);
  const struct {
    const char* name;
    bool fixedBuffer;
  } readers[] = {{"CString lines", false}, {"lines into a buffer", true}};
  for (const auto& r : readers) {
    SCOPED_TRACE(r.name);
    CInternetSession session;
    std::unique_ptr<CInternetFile> file(session.OpenURL(m_server.Url("/cut").c_str()));
    // Kept outside the try so that the lines read survive the exception.
    std::string lines;
    DWORD error = 0;
    try {
      char buf[64];
      CString line;
      while (r.fixedBuffer ? file->ReadString(buf, sizeof buf) != nullptr : file->ReadString(line) != FALSE)
        lines += "[" + (r.fixedBuffer ? std::string(buf) : line.str()) + "]";
    } catch (CInternetException* e) {
      error = e->m_dwError;
      e->Delete();
    }
    // The buffer overload keeps the line feed, the CString overload drops it.
    EXPECT_EQ(lines, r.fixedBuffer ? "[one\n][two\n][thr]" : "[one][two][thr]");
    EXPECT_EQ(error, (DWORD)ERROR_INTERNET_CONNECTION_ABORTED);
  }
}

// Every body is bounded by its request's limit, counted after decoding; past it the reader gets
// the bytes up to the limit and then the failure, never a shortened body as a success.
TEST_F(InetTest, ABodyPastItsLimitFails) {
  const DWORD kLimit = 1 << 20;
  // n counts the decoded bytes; what travels is the far smaller compressed form.
  const auto gzip = [](size_t n) {
    HttpResponse r = HttpResponse::Text(qvtest::GzipOfRepeats('z', n));
    r.headers.emplace_back("Content-Encoding", "gzip");
    return r;
  };
  HttpResponse endless = HttpResponse::Text(std::string(4096, 'z'));
  endless.endless = true;
  // An announced length past the limit fails before a byte is handed out. The endless body and the
  // compressed ones that are too long show it only while they are read, so they fail after exactly
  // 1,048,576 bytes.
  const struct {
    const char* name;
    HttpResponse response;
    DWORD error;
    size_t bytes;  // of the body read
  } cases[] = {
      {"a body of the limit", HttpResponse::Text(std::string(kLimit, 'z')), 0, kLimit},
      {"an announced length past the limit", HttpResponse::Text(std::string(kLimit + 1, 'z')),
       ERROR_INTERNET_RESPONSE_TOO_LARGE, 0},
      {"an endless body", endless, ERROR_INTERNET_RESPONSE_TOO_LARGE, kLimit},
      {"gzip of the limit", gzip(kLimit), 0, kLimit},
      {"gzip one byte past the limit", gzip(kLimit + 1), ERROR_INTERNET_RESPONSE_TOO_LARGE, kLimit},
      {"a gzip bomb", gzip((size_t)64 << 20), ERROR_INTERNET_RESPONSE_TOO_LARGE, kLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_server.Serve("/big", c.response);
    std::string body;
    EXPECT_EQ(Fetch(m_server.Url("/big"), &body, INTERNET_FLAG_TRANSFER_BINARY, nullptr, kLimit), c.error);
    EXPECT_EQ(body.size(), c.bytes);
    EXPECT_EQ(body.find_first_not_of('z'), std::string::npos);
  }

  // No limit reaches 2 GB, so that no length of a body can turn negative.
  CInternetSession session;
  DWORD value = 0;
  // The call succeeds and the value is lowered to 2^31 - 1 instead of being refused.
  EXPECT_TRUE(session.SetOption(INTERNET_OPTION_MAX_RESPONSE_SIZE, 0xFFFFFFFFu));
  EXPECT_TRUE(session.QueryOption(INTERNET_OPTION_MAX_RESPONSE_SIZE, value));
  EXPECT_EQ(value, 0x7FFFFFFFu);
}

// A reader that takes the body in small blocks has the transfer wait for it: what waits to be
// read stays small even when a little compressed data decodes to much.
TEST_F(InetTest, ASlowReaderHoldsTheTransferBack) {
  // Reading block by block takes a while in a sanitizer build on a loaded machine; the fixture's
  // short overall time-out is not what this test is about.
  SetTimeouts(2000, 1000, 60000);
  const size_t kDecoded = (size_t)16 << 20;
  HttpResponse bomb = HttpResponse::Text(qvtest::GzipOfRepeats('z', kDecoded));
  bomb.headers.emplace_back("Content-Encoding", "gzip");
  m_server.Serve("/bomb", bomb);
  CInternetSession session;
  std::unique_ptr<CInternetFile> file(session.OpenURL(m_server.Url("/bomb").c_str()));
  char buf[1023];
  size_t total = 0;
  ULONGLONG waiting = 0;
  for (UINT n; (n = file->Read(buf, sizeof buf)) > 0;) {
    total += n;
    // GetLength gives what waits to be read at this moment, so the maximum shows how far the
    // transfer ran ahead of the reader.
    waiting = std::max(waiting, file->GetLength());
  }
  EXPECT_EQ(total, kDecoded);
  EXPECT_LE(waiting, 1u << 20);
}

TEST_F(InetTest, ReadStringDropsCarriageReturnsAndSplitsAtLineFeeds) {
  // The lengths are given because the second piece starts with a NUL, which would end a plain C
  // string. The lone CR inside "two" and that NUL vanish from the lines, and "last" counts as a
  // line without a line feed.
  m_server.Serve("/lines", HttpResponse::Text(std::string("one\r\ntw\ro\n\nthree", 16) + std::string("\0x\n", 3) + "last"));
  CInternetSession session;
  std::unique_ptr<CInternetFile> file(session.OpenURL(m_server.Url("/lines").c_str()));
  std::string lines;
  CString line;
  while (file->ReadString(line)) lines += "[" + line.str() + "]";
  EXPECT_EQ(lines, "[one][two][][threex][last]");
  EXPECT_FALSE(file->ReadString(line));
}

TEST_F(InetTest, RequestsCarryTheAgentAndTheCacheFlags) {
  m_server.Serve("/r", HttpResponse::Text("ok"));
  ASSERT_EQ(Fetch(m_server.Url("/r?a=1"), nullptr, INTERNET_FLAG_TRANSFER_ASCII), 0u);
  ASSERT_EQ(Fetch(m_server.Url("/r?a=2"), nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE), 0u);
  {
    CInternetSession session("Agent/1.0");
    std::unique_ptr<CInternetFile> file(
        session.OpenURL(m_server.Url("/r").c_str(), 1, INTERNET_FLAG_TRANSFER_ASCII, "X-Test: yes\r\n"));
  }
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/r?a=1");
  // A session without a name of its own sends the program's name as its agent.
  EXPECT_EQ(requests[0].Header("User-Agent"), program_invocation_short_name);
  EXPECT_EQ(requests[0].Header("Cache-Control"), "");
  EXPECT_EQ(requests[1].Header("Cache-Control"), "no-cache");
  EXPECT_EQ(requests[1].Header("Pragma"), "no-cache");
  EXPECT_EQ(requests[2].Header("User-Agent"), "Agent/1.0");
  EXPECT_EQ(requests[2].Header("X-Test"), "yes");
}

// A TLS server on loopback whose certificate no authority signed: the fetch must refuse it.
TEST_F(InetTest, HttpsCertificatesAreVerified) {
  const std::string key = Root() + "/key.pem", cert = Root() + "/cert.pem";
  // A loaded machine may take seconds for the handshake; only the refusal matters here.
  SetTimeouts(10000, 10000, 20000);
  const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate";
  const int port = RefusedPort();
  const std::string accept = "127.0.0.1:" + std::to_string(port);
  const pid_t pid = ::fork();
  // The child becomes the server. If openssl cannot be started, _exit ends it there, without
  // running the rest of the tests a second time.
  if (pid == 0) {
    ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-cert", cert.c_str(),
             "-key", key.c_str(), (char*)nullptr);
    ::_exit(127);
  }
  // A failed fork returns -1, and kill with -1 further down would signal every process the user
  // may reach.
  ASSERT_GT(pid, 0);
  bool listening = false;
  // The server needs time to start: up to 100 tries 50 ms apart, about 5 s. Each try takes a new
  // socket, as one whose connect failed is not portably reusable.
  for (int i = 0; i < 100 && !listening; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons((uint16_t)port);
    listening = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The result is kept, not asserted here, so that the server is stopped and reaped before an
  // assertion can leave the test.
  const DWORD err = listening ? Fetch("https://127.0.0.1:" + std::to_string(port) + "/") : 0;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(listening);
  EXPECT_EQ(err, (DWORD)ERROR_INTERNET_INVALID_CA);
}

TEST_F(InetTest, AClosedSessionOpensNothing) {
  CInternetSession session;
  session.Close();
  try {
    // delete frees the file should the open succeed after all.
    delete session.OpenURL(m_server.Url("/").c_str());
    ADD_FAILURE() << "a closed session opened an address";
  } catch (CInternetException* e) {
    e->Delete();
  }
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

// The session's cancel flag: set before OpenURL, nothing reaches the server; set while the
// server holds the answer (the time-outs far longer than the test), the open ends as cancelled.
TEST_F(InetTest, TheCancelFlagEndsARequestBeforeOrWhileItOpens) {
  HttpResponse held = HttpResponse::Text("late");
  held.hold = true;
  m_server.Serve("/held", held);
  // One minute and ten minutes, so that no time-out ends the request before the flag does.
  SetTimeouts(60000, 60000, 600000);
  for (bool beforeOpen : {true, false}) {
    SCOPED_TRACE(beforeOpen ? "set before the open" : "set while the server holds the answer");
    // Declared outside the thread, which uses its address until join() returns.
    std::atomic<bool> cancel{beforeOpen};
    const size_t before = m_server.RequestCount();
    // Written by the opener and read after join(), so it needs no lock.
    DWORD err = 0;
    std::thread opener([&] {
      CInternetSession session;
      session.SetCancelFlag(&cancel);
      try {
        delete session.OpenURL(m_server.Url("/held").c_str());
      } catch (CInternetException* e) {
        err = e->m_dwError;
        e->Delete();
      }
    });
    if (!beforeOpen) {
      // Waiting for the request shows the open is under way. This is an EXPECT because an ASSERT
      // would return with the thread still joinable, and destroying it then ends the program.
      EXPECT_TRUE(m_server.WaitForRequests(before + 1, std::chrono::seconds(20)));
      cancel = true;
    }
    opener.join();
    EXPECT_EQ(err, (DWORD)ERROR_INTERNET_OPERATION_CANCELLED);
    EXPECT_EQ(m_server.RequestCount(), before + (beforeOpen ? 0u : 1u));
  }
}

TEST(InetConnectedState, FlagsAgreeWithTheResult) {
  // Set to a nonzero value so that a call reporting no connection must clear it to pass.
  DWORD flags = 0xFFFF;
  const BOOL connected = InternetGetConnectedState(&flags, 0);
  EXPECT_EQ(connected != FALSE, flags != 0);
  EXPECT_NE(flags, (DWORD)INTERNET_CONNECTION_OFFLINE);
}

}  // namespace
