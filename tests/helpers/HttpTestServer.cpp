/*
 * A small HTTP server on the loopback address for tests, with answers that can be delayed, held,
 * cut short or endless. One thread accepts connections, and each connection gets a thread that
 * reads one request, looks up its answer, records the request, sends and closes. The tables, the
 * request log and the socket lists are shared under m_mutex, and m_changed wakes those who wait
 * for a request, a release or the stop. Stop, also run by the destructor, ends the waits and joins
 * the threads; the lifetime given at construction bounds them too.
 */
#include "helpers/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qvtest {

// The system picks a free port for the zero in sin_port. The socket is closed without ever
// listening, so a connection there is refused as long as nobody else takes the port.
int RefusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

namespace {

// Bits in the order deflate packs them: from the lowest bit of each byte up.
class BitWriter {
 public:
  // Sends the lowest bit first: Bits(1, 2) writes a 1 and then a 0.
  void Bits(unsigned value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  // A Huffman code goes out from its highest bit down.
  void Code(unsigned code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  std::string Finish() { return m_out; }

 private:
  void Bit(unsigned b) {
    // A new zero byte is added only when a bit needs it, so Finish has nothing to flush and the
    // unused high bits of the last byte are zero.
    if (m_used == 0) m_out += '\0';
    if (b) m_out.back() = (char)(m_out.back() | (1 << m_used));
    m_used = (m_used + 1) % 8;
  }
  std::string m_out;
  int m_used = 0;
};

// The CRC-32 that gzip uses, over n copies of c, without building the text. For n = 0 the two
// inversions cancel and the result is 0.
uint32_t Crc32OfRepeats(unsigned char c, size_t n) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i;
    // The subtraction gives a mask of all ones when the lowest bit is set and zero otherwise, so
    // the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) v = (v >> 1) ^ (0xEDB88320u & (0u - (v & 1u)));
    table[i] = v;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) crc = (crc >> 8) ^ table[(crc ^ c) & 0xFFu];
  return crc ^ 0xFFFFFFFFu;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so the char goes through unsigned
  // char.
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

bool SendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the test process.
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

// The answer as the response's way with ranges makes it for the request.
void ApplyRanges(const HttpRequest& request, HttpResponse& res) {
  using Ranges = HttpResponse::Ranges;
  if (res.ranges == Ranges::kRefused) res.headers.emplace_back("Accept-Ranges", "none");
  // Only a plain 200 is cut into ranges; redirects and errors go out as they were set up.
  if (res.ranges != Ranges::kServed || res.status != 200) return;
  res.headers.emplace_back("Accept-Ranges", "bytes");
  const std::string range = request.Header("Range");
  unsigned long long first = 0, last = 0;
  char dash = 0;
  const int read = std::sscanf(range.c_str(), "bytes=%llu%c%llu", &first, &dash, &last);
  // Without a usable range the whole body is sent with status 200. That covers a missing header
  // and the suffix form: in "bytes=-5" the number takes the minus sign with it, and no dash is
  // left to read.
  if (read < 2 || dash != '-') return;
  const size_t size = res.body.size();
  // An open or overlong end is moved to the last byte. With a body of 10 bytes, "bytes=4-" gives
  // last = 9, the header "bytes 4-9/10" and 6 bytes.
  if (read < 3 || last >= size) last = size ? size - 1 : 0;
  // A start at or past the end cannot be satisfied, which includes any range of an empty body.
  if (first >= size || last < first) {
    res.status = 416;
    res.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    res.body.clear();
    return;
  }
  res.status = 206;
  res.headers.emplace_back("Content-Range",
                           "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
  res.body = res.body.substr(first, last - first + 1);
}

}  // namespace

// A gzip file that unpacks to n times c and stays small for a large n. For n = 600 it holds one
// literal, two copies of 258 bytes and 83 more literals.
std::string GzipOfRepeats(char c, size_t n) {
  // One block with the fixed codes: the byte once, then copies of the 258 bytes before.
  BitWriter w;
  w.Bits(1, 1);  // the last block
  w.Bits(1, 2);  // fixed Huffman codes
  auto literal = [&](unsigned char b) {
    // The fixed code gives bytes below 144 eight bits from 0x30 on and the others nine bits from
    // 0x190 on: 'a' (97) becomes 0x91.
    if (b < 144) w.Code(0x30u + b, 8);
    else w.Code(0x190u + (b - 144u), 9);
  };
  size_t left = n;
  if (left > 0) {
    literal((unsigned char)c);
    --left;
  }
  // Distance 1 points at the byte just written, so the copy overlaps itself and repeats that byte
  // 258 times.
  for (; left >= 258; left -= 258) {
    w.Code(0xC5, 8);  // length 258 (code 285)
    w.Code(0, 5);     // distance 1
  }
  // At most 257 bytes are left here. Writing them as literals avoids the other length codes and
  // their extra bits.
  for (; left > 0; --left) literal((unsigned char)c);
  w.Code(0, 7);  // end of block
  // The length is given because the header contains zero bytes, at which a plain C string would
  // end.
  std::string out("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
  out += w.Finish();
  // The trailer holds the checksum and the size of the unpacked data, the size modulo 2^32, both
  // lowest byte first.
  const uint32_t crc = Crc32OfRepeats((unsigned char)c, n), size = (uint32_t)n;
  for (uint32_t v : {crc, size})
    for (int i = 0; i < 4; ++i) out += (char)((v >> (8 * i)) & 0xFF);
  return out;
}

// Names are compared without regard to case and the first match wins. A missing header and an
// empty one both give an empty string.
std::string HttpRequest::Header(const std::string& name) const {
  const std::string key = Lower(name);
  for (const auto& h : headers)
    if (Lower(h.first) == key) return h.second;
  return std::string();
}

HttpResponse HttpResponse::Text(std::string body, std::string contentType) {
  HttpResponse r;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", std::move(contentType));
  return r;
}

HttpResponse HttpResponse::Status(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

HttpResponse HttpResponse::Redirect(const std::string& location, int status) {
  HttpResponse r;
  r.status = status;
  r.headers.emplace_back("Location", location);
  return r;
}

// The request is read and recorded but gets no answer; the connection stays open until Stop or the
// end of the server's lifetime.
HttpResponse HttpResponse::Stalled() {
  HttpResponse r;
  r.stall = true;
  return r;
}

HttpTestServer::HttpTestServer(std::chrono::seconds lifetime)
    : m_deadline(std::chrono::steady_clock::now() + lifetime), m_default(HttpResponse::Status(404, "not found")) {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // If any step fails, no thread is started and m_listenFd stays -1, which Stop copes with.
  if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(m_listenFd, 64) != 0 || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (m_listenFd >= 0) ::close(m_listenFd);
    m_listenFd = -1;
    return;
  }
  m_port = ntohs(addr.sin_port);
  m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Started last, as the loop uses both descriptors. The socket already listens, so a client may
  // connect as soon as the constructor returns.
  m_acceptThread = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() { Stop(); }

std::string HttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HttpTestServer::Serve(const std::string& pathOrTarget, const HttpResponse& response) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Replaces an earlier answer for the same key. Lookup hands out copies, so a request already
  // looked up keeps the old one.
  m_routes[pathOrTarget] = response;
}

void HttpTestServer::ServeFile(const std::string& path, const std::string& filePath, const std::string& contentType,
                               const HttpResponse& shape) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Only the path is stored; the file is read anew for each request, so a test may change it in
  // between.
  m_files[path] = {filePath, contentType, shape};
}

// The function runs on a connection's thread without m_mutex held. It may call this server's
// methods, but must guard state it shares with the test or with other connections.
void HttpTestServer::ServeBy(const std::string& path, std::function<HttpResponse(const HttpRequest&)> answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_answerers[path] = std::move(answer);
}

void HttpTestServer::SetDefault(const HttpResponse& response) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_default = response;
}

std::vector<HttpRequest> HttpTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

size_t HttpTestServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

bool HttpTestServer::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Counts the requests since the server started, not since this call. False means the time ran
  // out first.
  return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= n; });
}

size_t HttpTestServer::WaitingClients() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  size_t n = 0;
  char c;
  for (int fd : m_heldFds) {
    // A client that gave up has closed its end: a peek then reads the end of the stream.
    const ssize_t r = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    // Only a connection that is open and has nothing to read counts; the peek takes no data away
    // from it.
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++n;
  }
  return n;
}

void HttpTestServer::Release() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing here clears the flag again, so requests held after the release are answered without
    // waiting.
    m_released = true;
  }
  m_changed.notify_all();
}

// Sleeps up to ms, but no longer than the server lives, and wakes at once on Stop. False tells the
// caller to give up sending.
bool HttpTestServer::Pause(int ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const auto until = std::min(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), m_deadline);
  m_changed.wait_until(lock, until, [&] { return m_stopping.load(); });
  return !m_stopping.load() && std::chrono::steady_clock::now() < m_deadline;
}

void HttpTestServer::Stop() {
  // Only the first call does the work; a later one, such as the destructor's, returns at once.
  if (m_stopping.exchange(true)) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ends sends and receives that block in the connection threads. Closing is left to those
    // threads, which take their descriptor off this list first, so a reused number is not hit.
    for (int fd : m_openFds) ::shutdown(fd, SHUT_RDWR);
  }
  m_changed.notify_all();
  if (m_wakeFd >= 0) {
    const uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
  }
  // The accept thread ends first, since it alone adds to m_connections.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The threads are joined outside the lock, because each needs m_mutex to finish its
    // connection.
    threads.swap(m_connections);
  }
  for (auto& t : threads) t.join();
  if (m_listenFd >= 0) ::close(m_listenFd);
  if (m_wakeFd >= 0) ::close(m_wakeFd);
  m_listenFd = m_wakeFd = -1;
}

void HttpTestServer::AcceptLoop() {
  while (!m_stopping.load()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // The second descriptor lets Stop interrupt the poll. Its counter is not read back, so it
    // stays readable until the loop sees m_stopping.
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const int r = ::poll(fds, 2, (int)std::min<long long>(left.count(), 1000));
    if (r <= 0 || !(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Socket and thread are entered under one lock, so Stop does not find one without the other.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openFds.push_back(fd);
    m_connections.emplace_back([this, fd] { HandleConnection(fd); });
  }
}

// An exact match of the target with its query comes first, then a function for the path, a fixed
// answer for the path, a file and the default. With both a route and a function for "/a", the
// request "/a" gets the route but "/a?x=1" the function.
HttpResponse HttpTestServer::Lookup(const HttpRequest& request) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_routes.count(request.target)) {
    auto a = m_answerers.find(request.path);
    if (a != m_answerers.end()) {
      // Copied so that the lock can be dropped before the call; otherwise a function that uses the
      // server would block on itself.
      const auto answer = a->second;
      lock.unlock();
      return answer(request);
    }
  }
  auto it = m_routes.find(request.target);
  if (it == m_routes.end()) it = m_routes.find(request.path);
  if (it != m_routes.end()) return it->second;
  auto f = m_files.find(request.path);
  if (f != m_files.end()) {
    std::ifstream in(f->second.path, std::ios::binary);
    if (!in) return HttpResponse::Status(404, "no such file");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The shape supplies the status, delays and other settings, and the file supplies the body.
    HttpResponse r = f->second.shape;
    r.body = bytes.str();
    r.headers.emplace_back("Content-Type", f->second.contentType);
    return r;
  }
  return m_default;
}

void HttpTestServer::HandleConnection(int fd) {
  std::string data;
  size_t headerEnd = std::string::npos;
  char buf[4096];
  // Read the request head (and a body announced by Content-Length), waking up for Stop.
  auto readMore = [&]() -> bool {
    for (;;) {
      if (m_stopping.load() || std::chrono::steady_clock::now() >= m_deadline) return false;
      pollfd p{fd, POLLIN, 0};
      // The short poll makes the thread look at m_stopping and the deadline about five times a
      // second even when the client sends nothing.
      const int r = ::poll(&p, 1, 200);
      if (r < 0 && errno != EINTR) return false;
      if (r <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      data.append(buf, (size_t)n);
      return true;
    }
  };
  bool ok = true;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    // A head of more than 1 MiB, or a client that leaves early, ends the loop with no head end
    // found, and the connection closes unanswered.
    if (data.size() > (1 << 20) || !(ok = readMore())) break;
  }
  HttpRequest req;
  if (ok && headerEnd != std::string::npos) {
    std::istringstream head(data.substr(0, headerEnd));
    std::string line;
    std::getline(head, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream first(line);
    std::string version;
    first >> req.method >> req.target >> version;
    // Without a question mark, find gives npos and the path is the whole target.
    req.path = req.target.substr(0, req.target.find('?'));
    while (std::getline(head, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      // For a value of blanks only, the search gives npos and the erase empties it.
      value.erase(0, value.find_first_not_of(" \t"));
      req.headers.emplace_back(line.substr(0, colon), value);
    }
    const std::string cl = req.Header("Content-Length");
    // Bodies announced as 16 MiB or more are not waited for. If the client stops early, the
    // request is still answered, with the part that came.
    const size_t want = cl.empty() ? 0 : (size_t)std::strtoull(cl.c_str(), nullptr, 10);
    while (ok && data.size() - (headerEnd + 4) < want && want < (1u << 24)) ok = readMore();
    req.body = data.substr(headerEnd + 4, want);
    // Looked up before the request is recorded, so an answering function does not yet see its own
    // request in Requests or RequestCount.
    HttpResponse res = Lookup(req);
    ApplyRanges(req, res);
    {
      // A held request counts among the waiting clients as soon as it is seen to have come.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_requests.push_back(req);
      if (res.hold) m_heldFds.push_back(fd);
    }
    m_changed.notify_all();

    bool go = true;
    if (res.stall) {
      while (Pause(1000)) {
      }
      go = false;
    }
    if (res.hold) {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait_until(lock, m_deadline, [&] { return m_released || m_stopping.load(); });
      m_heldFds.erase(std::remove(m_heldFds.begin(), m_heldFds.end(), fd), m_heldFds.end());
      // Reaching the deadline without a release leaves go false, and the connection closes without
      // an answer.
      go = m_released && !m_stopping.load();
    }
    if (go && res.delayMs > 0) go = Pause(res.delayMs);
    if (go) {
      std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
      bool hasLength = false;
      for (const auto& h : res.headers) {
        out += h.first + ": " + h.second + "\r\n";
        if (Lower(h.first) == "content-length") hasLength = true;
      }
      // States the full size even when truncateAfter cuts the body, so the client can tell that
      // bytes are missing, and also for HEAD. A length set by the test is kept, and an endless
      // body has none.
      if (!hasLength && !res.endless) out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
      out += "Connection: close\r\n\r\n";
      const bool head = req.method == "HEAD";
      size_t bodyBytes = head ? 0 : std::min(res.body.size(), res.truncateAfter);
      if (res.endless) {
        // Stop shuts the socket down, which ends a send that waits for the client.
        bool sending = SendAll(fd, out.data(), out.size()) && !res.body.empty();
        const size_t step = res.bodyChunkDelayMs > 0 ? std::max<size_t>(1, res.bodyChunkSize) : res.body.size();
        size_t at = 0;
        while (sending && !m_stopping.load() && std::chrono::steady_clock::now() < m_deadline) {
          if (res.bodyChunkDelayMs > 0 && !Pause(res.bodyChunkDelayMs)) break;
          // The body is sent round and round: 10 bytes in steps of 4 go out as 4, 4 and 2, then at
          // is back at 0.
          const size_t n = std::min(step, res.body.size() - at);
          sending = SendAll(fd, res.body.data() + at, n);
          at = (at + n) % res.body.size();
        }
      } else if (res.bodyChunkDelayMs <= 0) {
        out.append(res.body, 0, bodyBytes);
        SendAll(fd, out.data(), out.size());
      } else if (SendAll(fd, out.data(), out.size())) {
        const size_t step = std::max<size_t>(1, res.bodyChunkSize);
        for (size_t at = 0; at < bodyBytes; at += step) {
          // The first piece follows the head at once and the pauses lie between pieces, so 10
          // bytes in steps of 4 take two pauses.
          if (at > 0 && !Pause(res.bodyChunkDelayMs)) break;
          if (!SendAll(fd, res.body.data() + at, std::min(step, bodyBytes - at))) break;
        }
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Must come before the close: once closed, the number can belong to a new socket, which Stop
    // would then shut down by mistake.
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace qvtest
