#include "ui/RemoteWindow.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "system/DataRoot.h"
#include "ui/Wnd.h"

namespace {

using Clock = std::chrono::steady_clock;

// A sender that never reads or a flood of connections must not cost the window more than this
// many descriptors; further senders wait in the listener's backlog until one of these goes.
constexpr size_t kMaxConnections = 32;
constexpr int kListenBacklog = 128;
// While another window holds the title, try again this often.
constexpr int kRetryMs = 500;
// A sender that sends no message for this long after it connected or was last answered gives its
// slot back, so that senders which never speak cannot keep others out.
constexpr int kSilentSenderMs = 5000;
constexpr int kSilenceLookMs = 1000;
// When every slot is held and another sender waits, the slot held longest is freed for it, unless
// its sender is being answered or is a second start at its work: one still at its first two
// messages (a second start sends two) that speaks promptly, its message already there or its
// connection or last answer less than this long ago. So no sender keeps a slot for good, whatever
// it sends, and a second start is taken as soon as the senders queued before it are.
constexpr size_t kHandOverMessages = 2;
constexpr int kPromptSenderMs = 1000;
// A listener whose backlog is full is waited for at most this long: a window busy with many
// second starts at once takes them in turn, each within the time a message may take.
constexpr int kConnectMs = (int)CRemoteWindow::nDefaultTimeout;

void PutLE(BYTE* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = (BYTE)(v >> (8 * i));
}

uint64_t GetLE(const BYTE* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= (uint64_t)p[i] << (8 * i);
  return v;
}

// The address of a socket at a path. A path longer than an address holds is reached through a
// descriptor of its folder, kept open while the address is in use.
class SocketPath {
 public:
  explicit SocketPath(const std::string& path) {
    std::memset(&m_sa, 0, sizeof m_sa);
    m_sa.sun_family = AF_UNIX;
    std::string reach = path;
    if (reach.size() >= sizeof m_sa.sun_path) {
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos || slash == 0) return;
      m_folderFd = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (m_folderFd < 0) return;
      reach = "/proc/self/fd/" + std::to_string(m_folderFd) + path.substr(slash);
      if (reach.size() >= sizeof m_sa.sun_path) return;
    }
    std::memcpy(m_sa.sun_path, reach.data(), reach.size());
    m_len = (socklen_t)(offsetof(sockaddr_un, sun_path) + reach.size() + 1);
  }
  ~SocketPath() {
    if (m_folderFd >= 0) ::close(m_folderFd);
  }
  SocketPath(const SocketPath&) = delete;
  SocketPath& operator=(const SocketPath&) = delete;

  int Bind(int fd) const {
    return m_len ? bind(fd, reinterpret_cast<const sockaddr*>(&m_sa), m_len) : (errno = ENAMETOOLONG, -1);
  }
  int Connect(int fd) const {
    return m_len ? connect(fd, reinterpret_cast<const sockaddr*>(&m_sa), m_len) : (errno = ENAMETOOLONG, -1);
  }

 private:
  sockaddr_un m_sa;
  socklen_t m_len = 0;
  int m_folderFd = -1;
};

// The lock file whose holder alone may bind the socket at a path.
std::string LockFileOf(const CString& address) { return address.str() + ".lock"; }

bool PeerCredentials(int fd, ucred& cred) {
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred;
}

// TRUE while the process is stopped (by a signal or a tracer): it reads nothing until it goes on.
bool IsProcessStopped(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* f = std::fopen(path, "re");
  if (!f) return false;
  char buf[512];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // "pid (name) S ...": the name may hold blanks and parentheses, so the state follows the last ')'.
  const char* close = std::strrchr(buf, ')');
  if (!close || close[1] != ' ') return false;
  return close[2] == 'T' || close[2] == 't';
}

int RemainingMs(bool bInfinite, Clock::time_point deadline) {
  if (bInfinite) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : (int)left;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The wire

void CRemoteWindowFrame::Encode(BYTE (&out)[nSize]) const {
  PutLE(out + 0, nMagic, 4);
  PutLE(out + 4, nVersion, 2);
  PutLE(out + 6, nKind, 2);
  PutLE(out + 8, nRequestId, 8);
  PutLE(out + 16, nMessage, 4);
  PutLE(out + 20, 0, 4);
  PutLE(out + 24, wParam, 8);
  PutLE(out + 32, (uint64_t)lParam, 8);
}

BOOL CRemoteWindowFrame::IsWindowMessage(uint64_t message, uint64_t wParam, int64_t lParam) {
  return message <= nMaxMessage && wParam <= nMaxWParam && lParam >= nMinLParam && lParam <= nMaxLParam;
}

BOOL CRemoteWindowFrame::Decode(const BYTE* pData, size_t nLength) {
  if (pData == nullptr || nLength != nSize) return FALSE;
  if (GetLE(pData + 0, 4) != nMagic || GetLE(pData + 4, 2) != nVersion) return FALSE;
  uint16_t kind = (uint16_t)GetLE(pData + 6, 2);
  if (kind != kindMessage && kind != kindAnswer && kind != kindTaken) return FALSE;
  if (GetLE(pData + 20, 4) != 0) return FALSE;
  uint64_t id = GetLE(pData + 8, 8);
  if (id == 0) return FALSE;
  const uint64_t message = GetLE(pData + 16, 4);
  const uint64_t w = GetLE(pData + 24, 8);
  const int64_t l = (int64_t)GetLE(pData + 32, 8);
  if (kind == kindMessage && !IsWindowMessage(message, w, l)) return FALSE;
  nKind = kind;
  nRequestId = id;
  nMessage = (UINT)message;
  wParam = w;
  lParam = l;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Names and peers

CString CRemoteWindow::AddressOf(LPCSTR lpszTitle) {
  // In the data root's private folder: only this user can bind or reach it, and installations
  // with their own data (and the tests, each with its own root) never hand over to each other.
  std::string folder = AfxGetDataFolder("run").GetString();
  if (char* real = realpath(folder.c_str(), nullptr)) {
    folder = std::string(real) + "/";
    std::free(real);
  }
  std::string title = lpszTitle ? lpszTitle : "";
  for (char& c : title) {
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  }
  QByteArray key(title.data(), (qsizetype)title.size());
  QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(16).toHex();
  return CString(folder + "window-" + std::string(digest.constData(), (size_t)digest.size()));
}

BOOL CRemoteWindow::IsPeerOfThisUser(int fd) {
  ucred cred{};
  if (!PeerCredentials(fd, cred)) return FALSE;
  return cred.uid == geteuid() ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// The receiver

namespace {

struct Connection {
  int fd = -1;
  QSocketNotifier* pNotifier = nullptr;
  int nInSlot = 0;  // inside its notifier's slot: the notifier may only be deleted later
  bool bHandling = false;  // a message of it is being handled
  size_t nAnswered = 0;
  Clock::time_point quietSince;  // connected, or last answered
};

bool HasInput(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

}  // namespace

struct CRemoteWindowPublication::Impl : std::enable_shared_from_this<CRemoteWindowPublication::Impl> {
  CString strTitle;
  CString strAddress;
  REMOTEWNDPROC pfnProc;
  bool bPublished = false;
  int nListenFd = -1;
  int nLockFd = -1;  // holds the title while listening
  QSocketNotifier* pListenNotifier = nullptr;
  QTimer* pRetryTimer = nullptr;
  QTimer* pSilenceTimer = nullptr;
  QTimer* pTurnTimer = nullptr;  // a sender waits for a full table: looked at again when a slot's turn ends
  std::vector<std::shared_ptr<Connection>> connections;

  ~Impl() { Close(); }

  bool TryListen();
  void RetryListen();
  void StopListening();
  void Close();
  void OnAcceptable();
  void OnReadable(const std::shared_ptr<Connection>& conn);
  void DropSilentSenders();
  bool FreeSlotForWaitingSender();
  void LookAgainAtWaitingSender();
  void Drop(const std::shared_ptr<Connection>& conn);
  // A timer that calls fn for as long as this publication lives.
  QTimer* NewTimer(void (Impl::*fn)());
};

namespace {

// Publications of this process, so that one that waits for a title gets it as soon as another
// publication here lets it go. Used on the user-interface thread only.
std::vector<std::weak_ptr<CRemoteWindowPublication::Impl>>& LocalPublications() {
  static std::vector<std::weak_ptr<CRemoteWindowPublication::Impl>> list;
  return list;
}

void WakeWaiters(const CString& address, const CRemoteWindowPublication::Impl* except) {
  auto& list = LocalPublications();
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
  std::vector<std::shared_ptr<CRemoteWindowPublication::Impl>> waiting;
  for (auto& w : list) {
    auto p = w.lock();
    if (p && p.get() != except && p->bPublished && p->nListenFd < 0 && p->strAddress == address)
      waiting.push_back(p);
  }
  // The first published of the waiting ones gets the title.
  for (auto& p : waiting) {
    if (p->TryListen()) break;
  }
}

bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

bool CRemoteWindowPublication::Impl::TryListen() {
  if (nListenFd >= 0) return true;
  // The title is held by the lock of its file; its holder alone binds the socket, first taking
  // away the one a holder that died left behind.
  int fd = -1;
  int lockFd = ::open(LockFileOf(strAddress).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                      AFX_PRIVATE_FILE_MODE);
  if (lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
    ::unlink(strAddress);
    SocketPath where(strAddress.str());
    fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Its folder keeps others out; the socket itself is private like every file there.
    if (fd >= 0 && (where.Bind(fd) != 0 || ::chmod(strAddress, AFX_PRIVATE_FILE_MODE) != 0 ||
                    listen(fd, kListenBacklog) != 0)) {
      ::close(fd);
      fd = -1;
      ::unlink(strAddress);
    }
  }
  if (fd < 0 && lockFd >= 0) {
    ::close(lockFd);
    lockFd = -1;
  }
  if (fd < 0) {
    // Held by another window (or no socket now): wait for it.
    if (!pRetryTimer) {
      pRetryTimer = NewTimer(&Impl::RetryListen);
      pRetryTimer->setInterval(kRetryMs);
    }
    pRetryTimer->start();
    return false;
  }
  if (pRetryTimer) pRetryTimer->stop();
  nListenFd = fd;
  nLockFd = lockFd;
  pListenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  std::weak_ptr<Impl> weak = weak_from_this();
  QObject::connect(pListenNotifier, &QSocketNotifier::activated, [weak]() {
    if (auto self = weak.lock()) self->OnAcceptable();
  });
  return true;
}

void CRemoteWindowPublication::Impl::RetryListen() {
  if (bPublished) TryListen();
}

void CRemoteWindowPublication::Impl::StopListening() {
  if (pRetryTimer) pRetryTimer->stop();
  if (nListenFd < 0) return;
  pListenNotifier->setEnabled(false);
  delete pListenNotifier;
  pListenNotifier = nullptr;
  ::close(nListenFd);
  nListenFd = -1;
  // Gone before the lock goes, so that the next holder never finds a socket of ours.
  ::unlink(strAddress);
  ::close(nLockFd);
  nLockFd = -1;
  WakeWaiters(strAddress, this);
}

void CRemoteWindowPublication::Impl::Close() {
  bPublished = false;
  StopListening();
  delete pRetryTimer;
  pRetryTimer = nullptr;
  delete pSilenceTimer;
  pSilenceTimer = nullptr;
  delete pTurnTimer;
  pTurnTimer = nullptr;
  auto all = connections;
  for (auto& conn : all) Drop(conn);
  connections.clear();
}

void CRemoteWindowPublication::Impl::OnAcceptable() {
  // At most a tableful at a time, so that senders which connect as fast as they are taken do not
  // keep the window from reading the messages of those it took.
  for (size_t taken = 0; taken < kMaxConnections; ++taken) {
    if (connections.size() >= kMaxConnections && !FreeSlotForWaitingSender()) {
      // Full of senders at their work: the next ones stay queued, unread but not refused, until
      // a connection goes or one of them has had its turn.
      pListenNotifier->setEnabled(false);
      return;
    }
    int fd = accept4(nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: the pending sender stays queued; look again later instead of
        // spinning on a listener that stays readable.
        pListenNotifier->setEnabled(false);
        std::weak_ptr<Impl> weak = weak_from_this();
        QTimer::singleShot(kRetryMs, [weak]() {
          if (auto self = weak.lock()) self->LookAgainAtWaitingSender();
        });
      }
      return;
    }
    // Only processes of this user may talk to the window.
    if (!CRemoteWindow::IsPeerOfThisUser(fd)) {
      ::close(fd);
      continue;
    }
    auto conn = std::make_shared<Connection>();
    conn->fd = fd;
    conn->quietSince = Clock::now();
    conn->pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    std::weak_ptr<Impl> weakSelf = weak_from_this();
    std::weak_ptr<Connection> weakConn = conn;
    QObject::connect(conn->pNotifier, &QSocketNotifier::activated, [weakSelf, weakConn]() {
      auto self = weakSelf.lock();
      auto c = weakConn.lock();
      if (self && c) self->OnReadable(c);
    });
    connections.push_back(conn);
    if (!pSilenceTimer) {
      pSilenceTimer = NewTimer(&Impl::DropSilentSenders);
      pSilenceTimer->setInterval(kSilenceLookMs);
    }
    if (!pSilenceTimer->isActive()) pSilenceTimer->start();
  }
}

void CRemoteWindowPublication::Impl::DropSilentSenders() {
  const auto now = Clock::now();
  auto all = connections;
  for (auto& conn : all) {
    if (conn->bHandling || conn->fd < 0 || now - conn->quietSince < std::chrono::milliseconds(kSilentSenderMs)) continue;
    // A message that came meanwhile is read by its notifier.
    if (HasInput(conn->fd)) continue;
    Drop(conn);
  }
}

// Called with every slot held: FALSE when no sender waits, or each one holding a slot keeps it.
bool CRemoteWindowPublication::Impl::FreeSlotForWaitingSender() {
  if (!HasInput(nListenFd)) return false;
  const auto now = Clock::now();
  Clock::time_point turnEnds = Clock::time_point::max();
  // In the order they were taken: the first that may go is the one held longest.
  for (auto& conn : connections) {
    // Being answered: its answer or its going lets the waiting sender be looked at again.
    if (conn->bHandling || conn->fd < 0) continue;
    if (conn->nAnswered < kHandOverMessages) {
      // Its message is read next, and answered or refused.
      if (HasInput(conn->fd)) continue;
      const auto prompt = conn->quietSince + std::chrono::milliseconds(kPromptSenderMs);
      if (now < prompt) {
        turnEnds = std::min(turnEnds, prompt);
        continue;
      }
    }
    Drop(std::shared_ptr<Connection>(conn));  // a copy: Drop takes it out of connections
    return true;
  }
  if (turnEnds != Clock::time_point::max()) {
    if (!pTurnTimer) {
      pTurnTimer = NewTimer(&Impl::LookAgainAtWaitingSender);
      pTurnTimer->setSingleShot(true);
    }
    pTurnTimer->start((int)std::chrono::ceil<std::chrono::milliseconds>(turnEnds - now).count());
  }
  return false;
}

void CRemoteWindowPublication::Impl::LookAgainAtWaitingSender() {
  if (pListenNotifier) pListenNotifier->setEnabled(true);
}

QTimer* CRemoteWindowPublication::Impl::NewTimer(void (Impl::*fn)()) {
  auto* timer = new QTimer();
  std::weak_ptr<Impl> weak = weak_from_this();
  QObject::connect(timer, &QTimer::timeout, [weak, fn]() {
    if (auto self = weak.lock()) (self.get()->*fn)();
  });
  return timer;
}

void CRemoteWindowPublication::Impl::OnReadable(const std::shared_ptr<Connection>& conn) {
  if (conn->fd < 0) return;
  struct InSlot {
    Connection& c;
    explicit InSlot(Connection& x) : c(x) { ++c.nInSlot; }
    ~InSlot() { --c.nInSlot; }
  } inSlot(*conn);
  auto self = shared_from_this();  // the handler may destroy the publication

  BYTE buf[CRemoteWindowFrame::nSize + 1];
  ssize_t n = recv(conn->fd, buf, sizeof buf, MSG_DONTWAIT | MSG_TRUNC);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  CRemoteWindowFrame frame;
  // MSG_TRUNC gives the packet's real length, so a longer one is refused, not cut.
  if (n <= 0 || !frame.Decode(buf, (size_t)n) || frame.nKind != CRemoteWindowFrame::kindMessage) {
    Drop(conn);
    return;
  }

  // A sender that gave up and went before its message was read was told it was not handed over:
  // it is not handled behind its back.
  pollfd gone{conn->fd, POLLRDHUP, 0};
  if (poll(&gone, 1, 0) == 1 && (gone.revents & (POLLHUP | POLLRDHUP | POLLERR))) {
    Drop(conn);
    return;
  }

  // One message at a time per sender, also while the handler runs a modal loop.
  conn->pNotifier->setEnabled(false);
  conn->bHandling = true;
  // The sender learns at once that its message arrived, and while the handler runs (a question
  // the user may take minutes over) that it is still being handled: it waits for as long as the
  // handler takes, and gives up only on a window that stops saying so.
  CRemoteWindowFrame taken;
  taken.nKind = CRemoteWindowFrame::kindTaken;
  taken.nRequestId = frame.nRequestId;
  taken.nMessage = frame.nMessage;
  BYTE takenBytes[CRemoteWindowFrame::nSize];
  taken.Encode(takenBytes);
  std::weak_ptr<Connection> weakConn = conn;
  auto sayTaken = [weakConn, takenBytes]() {
    auto c = weakConn.lock();
    // A full buffer means the sender is not reading now; it hears the next beat or the answer.
    if (c && c->fd >= 0) (void)send(c->fd, takenBytes, sizeof takenBytes, MSG_DONTWAIT | MSG_NOSIGNAL);
  };
  sayTaken();
  QTimer beat;
  beat.setInterval(CRemoteWindowFrame::nBusyBeatMs);
  QObject::connect(&beat, &QTimer::timeout, sayTaken);
  beat.start();
  LRESULT result = 0;
  REMOTEWNDPROC proc = pfnProc;
  try {
    if (proc) result = proc(frame.nMessage, (WPARAM)frame.wParam, (LPARAM)frame.lParam);
  } catch (CException* e) {
    e->Delete();
    result = 0;
  } catch (...) {
    result = 0;
  }
  beat.stop();
  conn->bHandling = false;
  if (conn->fd < 0) return;  // dropped while the handler ran

  CRemoteWindowFrame answer;
  answer.nKind = CRemoteWindowFrame::kindAnswer;
  answer.nRequestId = frame.nRequestId;
  answer.nMessage = frame.nMessage;
  answer.lParam = (int64_t)result;
  BYTE out[CRemoteWindowFrame::nSize];
  answer.Encode(out);
  // A sender that gave up or never reads loses its connection rather than blocking the window.
  if (send(conn->fd, out, sizeof out, MSG_DONTWAIT | MSG_NOSIGNAL) != (ssize_t)sizeof out) {
    Drop(conn);
    return;
  }
  conn->quietSince = Clock::now();
  ++conn->nAnswered;
  conn->pNotifier->setEnabled(true);
  // A sender queued behind a full table is looked at again: this slot may be its now.
  LookAgainAtWaitingSender();
}

void CRemoteWindowPublication::Impl::Drop(const std::shared_ptr<Connection>& conn) {
  if (conn->pNotifier) {
    conn->pNotifier->setEnabled(false);
    if (conn->nInSlot > 0)
      conn->pNotifier->deleteLater();
    else
      delete conn->pNotifier;
    conn->pNotifier = nullptr;
  }
  if (conn->fd >= 0) {
    ::close(conn->fd);
    conn->fd = -1;
  }
  connections.erase(std::remove(connections.begin(), connections.end(), conn), connections.end());
  if (connections.empty() && pSilenceTimer) pSilenceTimer->stop();
  // Room again: the senders queued meanwhile are taken (the notifier fires while any wait).
  if (pListenNotifier && connections.size() < kMaxConnections) pListenNotifier->setEnabled(true);
}

CRemoteWindowPublication::CRemoteWindowPublication() : m_pImpl(std::make_shared<Impl>()) {}

CRemoteWindowPublication::~CRemoteWindowPublication() { Unpublish(); }

BOOL CRemoteWindowPublication::Publish(LPCSTR lpszTitle, REMOTEWNDPROC pfnProc) {
  if (!OnUiThread()) return FALSE;
  m_pImpl->pfnProc = std::move(pfnProc);
  if (!m_pImpl->bPublished) {
    m_pImpl->bPublished = true;
    auto& list = LocalPublications();
    list.push_back(m_pImpl);
    m_pImpl->strTitle = lpszTitle ? lpszTitle : "";
    m_pImpl->strAddress = CRemoteWindow::AddressOf(lpszTitle);
    m_pImpl->TryListen();
    return TRUE;
  }
  return SetTitle(lpszTitle);
}

BOOL CRemoteWindowPublication::SetTitle(LPCSTR lpszTitle) {
  if (!m_pImpl->bPublished || !OnUiThread()) return FALSE;
  m_pImpl->strTitle = lpszTitle ? lpszTitle : "";
  CString address = CRemoteWindow::AddressOf(lpszTitle);
  if (address == m_pImpl->strAddress) return TRUE;
  m_pImpl->StopListening();
  m_pImpl->strAddress = address;
  m_pImpl->TryListen();
  return TRUE;
}

void CRemoteWindowPublication::Unpublish() {
  if (!m_pImpl->bPublished) return;
  m_pImpl->Close();
  auto& list = LocalPublications();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const auto& w) {
                              auto p = w.lock();
                              return !p || p == m_pImpl;
                            }),
             list.end());
}

BOOL CRemoteWindowPublication::IsPublished() const { return m_pImpl->bPublished ? TRUE : FALSE; }

BOOL CRemoteWindowPublication::IsFindable() const { return m_pImpl->nListenFd >= 0 ? TRUE : FALSE; }

CString CRemoteWindowPublication::GetTitle() const { return m_pImpl->strTitle; }

int CRemoteWindowPublication::GetConnectionCount() const { return (int)m_pImpl->connections.size(); }

// ---------------------------------------------------------------------------------------------
// The sender

namespace {

std::mutex g_foundMutex;

std::vector<std::unique_ptr<CRemoteWindow>>& FoundWindows() {
  static std::vector<std::unique_ptr<CRemoteWindow>> found;
  return found;
}

}  // namespace

CRemoteWindow::CRemoteWindow(int fd, pid_t pid, const CString& address) : m_fd(fd), m_nPid(pid), m_strAddress(address) {}

CRemoteWindow::~CRemoteWindow() {
  std::lock_guard<std::mutex> lock(m_mutex);
  CloseLocked();
}

void CRemoteWindow::CloseLocked() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

CRemoteWindow* CRemoteWindow::Find(LPCSTR lpszTitle) {
  CString name = AddressOf(lpszTitle);
  SocketPath where(name.str());
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;

  // A window whose queue is full (busy, or crowded by other senders) is waited for in the kernel's
  // line, where each sender taken lets the next in turn, not by trying again against newcomers.
  auto deadline = Clock::now() + std::chrono::milliseconds(kConnectMs);
  bool connected = false;
  for (;;) {
    const int left = RemainingMs(false, deadline);
    if (left <= 0) break;
    timeval wait{left / 1000, (left % 1000) * 1000};
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0) break;
    if (where.Connect(fd) == 0) {
      connected = true;
      break;
    }
    if (errno != EINTR) break;
  }
  if (connected) connected = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
  ucred cred{};
  // Someone else may have taken the name; a window of another user is never spoken to.
  if (!connected || !PeerCredentials(fd, cred) || cred.uid != geteuid() || cred.pid == getpid()) {
    ::close(fd);
    return nullptr;
  }

  std::lock_guard<std::mutex> lock(g_foundMutex);
  for (auto& w : FoundWindows()) {
    if (w->m_strAddress == name && w->m_nPid == cred.pid && w->IsAlive()) {
      ::close(fd);
      return w.get();
    }
  }
  FoundWindows().push_back(std::unique_ptr<CRemoteWindow>(new CRemoteWindow(fd, cred.pid, name)));
  return FoundWindows().back().get();
}

CRemoteWindow* CRemoteWindow::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_foundMutex);
  for (auto& w : FoundWindows()) {
    if (w->GetSafeHwnd() == hWnd) return w.get();
  }
  return nullptr;
}

HWND CRemoteWindow::GetSafeHwnd() const { return reinterpret_cast<HWND>(const_cast<CRemoteWindow*>(this)); }

BOOL CRemoteWindow::IsAlive() const {
  std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
  if (!lock.owns_lock()) return TRUE;  // a Send is under way; it finds out for itself
  if (m_fd < 0) return FALSE;
  pollfd p{m_fd, POLLRDHUP, 0};
  if (poll(&p, 1, 0) < 0) return TRUE;
  return (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) ? FALSE : TRUE;
}

CRemoteWindow::Failure CRemoteWindow::GetLastFailure() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nLastFailure;
}

BOOL CRemoteWindow::WasLastTaken() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bLastTaken;
}

BOOL CRemoteWindow::Send(UINT message, WPARAM wParam, LPARAM lParam, UINT nTimeout, LRESULT* plResult,
                         BOOL bAbortIfStopped) {
  if (plResult) *plResult = 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bLastTaken = FALSE;
  m_nLastFailure = failRefused;
  if (!CRemoteWindowFrame::IsWindowMessage(message, (uint64_t)wParam, (int64_t)lParam)) return FALSE;
  m_nLastFailure = failGone;
  if (m_fd < 0) return FALSE;
  const bool bInfinite = nTimeout == INFINITE;
  const auto silence = std::chrono::milliseconds(bInfinite ? 0 : nTimeout);
  // Each sign of life from the window moves the deadline on.
  auto deadline = Clock::now() + silence;
  // Looked at this often while waiting, so that a stopped process is noticed.
  constexpr int kLookMs = 250;
  Clock::time_point stoppedSince{};
  auto stoppedTooLong = [&]() {
    if (!bAbortIfStopped) return false;
    if (!IsProcessStopped(m_nPid)) {
      stoppedSince = Clock::time_point{};
      return false;
    }
    auto now = Clock::now();
    if (stoppedSince == Clock::time_point{}) stoppedSince = now;
    return now - stoppedSince >= std::chrono::milliseconds(nStoppedMs);
  };
  auto sliceMs = [&]() {
    int left = RemainingMs(bInfinite, deadline);
    return (left < 0 || left > kLookMs) ? kLookMs : left;
  };
  // Between two looks: TRUE (with the reason kept) when the wait is over.
  auto GiveUp = [&]() {
    if (stoppedTooLong()) {
      m_nLastFailure = failStopped;
      return true;
    }
    if (!bInfinite && Clock::now() >= deadline) {
      m_nLastFailure = failSilent;
      return true;
    }
    return false;
  };

  CRemoteWindowFrame frame;
  frame.nKind = CRemoteWindowFrame::kindMessage;
  frame.nRequestId = ++m_nLastRequestId;
  frame.nMessage = message;
  frame.wParam = (uint64_t)wParam;
  frame.lParam = (int64_t)lParam;
  BYTE out[CRemoteWindowFrame::nSize];
  frame.Encode(out);
  for (;;) {
    ssize_t n = send(m_fd, out, sizeof out, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == (ssize_t)sizeof out) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{m_fd, POLLOUT, 0};
      int r = poll(&p, 1, sliceMs());
      if (r > 0 && (p.revents & POLLOUT)) continue;
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) {
        // Not even taken yet; the connection stays usable.
        if (GiveUp()) return FALSE;
        continue;
      }
    }
    CloseLocked();
    return FALSE;
  }

  for (;;) {
    pollfd p{m_fd, POLLIN, 0};
    int r = poll(&p, 1, sliceMs());
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      // Silent: its answer, should it come, is skipped next time.
      if (GiveUp()) return FALSE;
      continue;
    }
    if (r < 0) {
      CloseLocked();
      return FALSE;
    }
    BYTE buf[CRemoteWindowFrame::nSize + 1];
    ssize_t n = recv(m_fd, buf, sizeof buf, MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    CRemoteWindowFrame answer;
    if (n <= 0 || !answer.Decode(buf, (size_t)n) || answer.nKind == CRemoteWindowFrame::kindMessage ||
        answer.nRequestId > m_nLastRequestId) {
      CloseLocked();  // gone, or not speaking the protocol
      return FALSE;
    }
    if (answer.nRequestId < m_nLastRequestId) continue;  // late word on an earlier message
    if (answer.nMessage != message) {
      CloseLocked();  // word on this message that names another one
      return FALSE;
    }
    if (answer.nKind == CRemoteWindowFrame::kindTaken) {
      m_bLastTaken = TRUE;
      deadline = Clock::now() + silence;
      continue;
    }
    m_bLastTaken = TRUE;
    m_nLastFailure = failNone;
    if (plResult) *plResult = (LRESULT)answer.lParam;
    return TRUE;
  }
}

LRESULT SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                            DWORD_PTR* lpdwResult) {
  if (lpdwResult) *lpdwResult = 0;
  if (CRemoteWindow* remote = CRemoteWindow::FromHandle(hWnd)) {
    LRESULT r = 0;
    if (!remote->Send(Msg, wParam, lParam, uTimeout, &r, (fuFlags & SMTO_ABORTIFHUNG) ? TRUE : FALSE)) {
      const CRemoteWindow::Failure failure = remote->GetLastFailure();
      SetLastError(failure == CRemoteWindow::failGone      ? ERROR_INVALID_WINDOW_HANDLE
                   : failure == CRemoteWindow::failRefused ? ERROR_INVALID_PARAMETER
                                                           : ERROR_TIMEOUT);
      return 0;
    }
    if (lpdwResult) *lpdwResult = (DWORD_PTR)r;
    return 1;
  }
  if (!hWnd || !::IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT r = ::SendMessage(hWnd, Msg, wParam, lParam);
  if (lpdwResult) *lpdwResult = (DWORD_PTR)r;
  return 1;
}
