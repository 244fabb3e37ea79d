// A small HTTP/1.1 server for tests: listens on 127.0.0.1 on a port of its own, answers each
// connection in a thread of its own with what the test set up, and records every request.
// It stops when destroyed, and at the latest after its lifetime, so a hung test cannot keep it.
//
//   qvtest::HttpTestServer server;
//   server.Serve("/update", qvtest::HttpResponse::Text("<r version='2'/>", "text/xml"));
//   server.Serve("/old", qvtest::HttpResponse::Redirect("/update"));
//   ... fetch server.Url("/old") ...
//   EXPECT_EQ(server.Requests()[0].target, "/old");
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qvtest {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // target without the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The value of a header (name without regard to case), "" when absent.
  std::string Header(const std::string& name) const;
};

struct HttpResponse {
  // What the server makes of a request for a part ("Range: bytes=N-" or "bytes=N-M").
  enum class Ranges {
    kUnsaid,   // the whole body with 200, nothing said of ranges (as many small servers answer)
    kRefused,  // the same, saying "Accept-Ranges: none"
    kServed,   // "Accept-Ranges: bytes", and the part asked for with 206 (416 past the end)
  };
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int delayMs = 0;                    // wait before the status line
  int bodyChunkDelayMs = 0;           // send the body in pieces with this pause between them
  size_t bodyChunkSize = 1024;
  bool stall = false;                 // read the request, then answer nothing until the server stops
  size_t truncateAfter = std::string::npos;  // announce the whole body, close after this many bytes
  bool endless = false;               // no length: the body again and again until the client leaves
                                      // (in pieces with bodyChunkDelayMs between them, when set)
  Ranges ranges = Ranges::kUnsaid;
  bool hold = false;                  // read the request, then answer only after Release()

  static HttpResponse Text(std::string body, std::string contentType = "text/plain");
  static HttpResponse Status(int status, std::string body = std::string());
  static HttpResponse Redirect(const std::string& location, int status = 302);
  static HttpResponse Stalled();
};

// A port on 127.0.0.1 where nothing listens (bound for a moment and released).
int RefusedPort();

// A gzip stream (for "Content-Encoding: gzip") that decodes to n copies of the byte c; about
// 160 times smaller than what it decodes to.
std::string GzipOfRepeats(char c, size_t n);

class HttpTestServer {
 public:
  explicit HttpTestServer(std::chrono::seconds lifetime = std::chrono::seconds(120));
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string Url(const std::string& path = "/") const;

  // Answers requests whose target, or else whose path, equals the key.
  void Serve(const std::string& pathOrTarget, const HttpResponse& response);
  // Answers with the bytes of a file, read when the request comes, as shape says (its ranges,
  // pieces and pauses; its body and content type are the file's).
  void ServeFile(const std::string& path, const std::string& filePath,
                 const std::string& contentType = "application/octet-stream", const HttpResponse& shape = HttpResponse());
  // The answer for anything not set up (by default 404).
  void SetDefault(const HttpResponse& response);
  // Answers requests for the path (any query) with what the function gives for the request;
  // routes set up with Serve for the exact target come first. Called on the connection's thread.
  void ServeBy(const std::string& path, std::function<HttpResponse(const HttpRequest&)> answer);

  std::vector<HttpRequest> Requests() const;
  size_t RequestCount() const;
  // Waits until at least n requests came; FALSE after the time-out.
  bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) const;
  // Held requests whose client is still connected, waiting for the answer.
  size_t WaitingClients() const;
  // Lets held requests, and those that come from now on, have their answers.
  void Release();

  // Closes the listening socket and every connection, and joins the threads.
  void Stop();

 private:
  void AcceptLoop();
  void HandleConnection(int fd);
  HttpResponse Lookup(const HttpRequest& request);
  // Sleeps up to ms, waking early when the server stops; false when it stopped.
  bool Pause(int ms);

  int m_listenFd = -1;
  int m_wakeFd = -1;
  int m_port = 0;
  std::chrono::steady_clock::time_point m_deadline;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::map<std::string, HttpResponse> m_routes;
  struct File {
    std::string path, contentType;
    HttpResponse shape;
  };
  std::map<std::string, File> m_files;
  std::map<std::string, std::function<HttpResponse(const HttpRequest&)>> m_answerers;
  HttpResponse m_default;
  std::vector<HttpRequest> m_requests;
  std::vector<std::thread> m_connections;
  std::vector<int> m_openFds;
  std::vector<int> m_heldFds;
  bool m_released = false;
};

}  // namespace qvtest
