/*
 * Checks how window messages travel between processes over a local socket, from the 40-byte frame
 * up to whole sender and receiver processes. Helper processes are separate mains started by name,
 * and they report what happened through their exit codes. The tests built directly on
 * RemoteWindowTest mostly let a child publish the window while the test process finds it and
 * sends. The PublishedWindowTest ones turn this round: the window lives in the test process, which
 * must keep its Qt event loop turning while it waits, or the senders get no answer. Both sides
 * compute the expected answer with AnswerTo, and titles resolve to addresses under the fixture's
 * data root.
 */
#include "ui/RemoteWindow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "helpers/LocalSocket.h"
#include "helpers/WindowTalkers.h"
#include "testing/ModalAnswers.h"
#include "ui/Menu.h"
#include "ui/MessageBox.h"
#include "ui/Wnd.h"

namespace {

using Clock = std::chrono::steady_clock;

// The message numbers here all fit in 16 bits, because a message frame with a larger number is
// refused.
constexpr UINT kActivateInstance = 8888;
constexpr UINT kPlayScheduledTask = 0x8000 + 88;
constexpr UINT kClose = 0x0010;
constexpr UINT kThrow = 0x7003;
constexpr UINT kDestroy = 0x7004;
constexpr UINT kAskTheUser = 0x7005;   // the handler runs a modal loop for lParam milliseconds
constexpr UINT kHangInside = 0x7006;   // the handler blocks for lParam milliseconds without pumping
// The conventional id of the unprivileged user nobody on Linux, used as user id and group id
// alike.
constexpr uid_t kNobody = 65534;

// What a test window answers, so that a sender can tell its own answer from any other.
LRESULT AnswerTo(UINT message, WPARAM wParam, LPARAM lParam) {
  // Mixing all three values makes a mistake in one of them show in the answer. For
  // kPlayScheduledTask, 0x8058, with wParam 0 and lParam 7 it gives 0x805F, which is 32863. A
  // negative lParam is sign-extended, so the answer then uses all 64 bits.
  return (LRESULT)((uint64_t)lParam ^ (uint64_t)wParam ^ message);
}

// Exit codes of the child mains.
enum { kChildOk = 0, kChildNotFound = 10, kChildSendFailed = 11, kChildWrongAnswer = 12, kChildBadSetup = 13,
       kChildAnswered = 14, kChildTimedOut = 15 };

// Gives up root for good and tells whether that worked; without root it changes nothing and
// returns false. The order matters: once setuid has succeeded the process may no longer change its
// groups, so these go first.
bool DropToNobody() {
  if (geteuid() != 0) return false;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
}

// Connects without CRemoteWindow, so that a test can send arbitrary bytes and see the bare reply.
// The result is a descriptor that the caller closes, or a negative number on failure.
int RawConnect(const std::string& name) { return qvtest::ConnectLocal(name); }

// The id defaults to 1 because a frame with request id 0 does not decode. The small lParam of 5
// leaves the high bytes zero, so that a test can set one of them and know what value results.
std::vector<BYTE> EncodedMessage(UINT message, uint64_t id = 1) { return qvtest::MessageFrame(message, id, 0, 5); }

// Runs the event loop of this process until pred holds or timeoutMs passed.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  // The condition is tested before the clock, so one that already holds succeeds without any
  // pumping. It runs once in each pass and not again after it returned true, which lets callers
  // pass conditions with effects, such as reaping a child or reading a socket.
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (Clock::now() > deadline) return false;
    // A handler called from here may run a loop of its own, so one pass can last far longer than 5
    // ms and the deadline is only seen afterwards.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // With no event pending processEvents returns at once, so without this pause the wait would
    // use a full processor core.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits for a child while this process keeps answering its published windows.
int PumpUntilChildExits(pid_t pid, int timeoutMs = 20000) {
  // Stays -1 when the child did not end in time, which no exit code can equal.
  int code = -1;
  bool ended = PumpUntil(
      [&] {
        int status = 0;
        // With WNOHANG the call returns 0 while the child still runs, so the event loop gets its
        // turn between two looks.
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        // A child ended by a signal gives 128 plus its number, 137 for SIGKILL, which keeps it
        // apart from the exit codes of the child mains.
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeoutMs);
  if (!ended) {
    // An overdue child is killed and then reaped with a blocking wait, so that it neither lingers
    // as a zombie nor goes on talking to the windows of the next test.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return code;
}

// Asks again every 10 ms because a child just started needs time to publish its window. The event
// loop does not run meanwhile, so this suits windows of other processes. Find is tried at least
// once, even with a timeout of 0.
CRemoteWindow* FindWithin(const char* title, int timeoutMs = 10000) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (CRemoteWindow* w = CRemoteWindow::Find(title)) return w;
    if (Clock::now() > deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The receiver writes its record with this and the tests build their expectation with it, so the
// two can be compared as whole texts. Line(kPlayScheduledTask, 0, 41) gives "32856 0 41" and a
// line end.
std::string Line(UINT message, WPARAM wParam, LPARAM lParam) {
  return std::to_string(message) + " " + std::to_string((unsigned long long)wParam) + " " +
         std::to_string((long long)lParam) + "\n";
}

// ---------------------------------------------------------------------------------------------
// Child mains

// The running instance: publishes args[0], writes each message it handles to args[1] before it
// answers, and ends on WM_CLOSE.
QV_CHILD_MAIN(remote_receiver) {
  if (args.size() < 2) return kChildBadSetup;
  // Qt keeps referring to argc and argv as long as the application object lives, so they are
  // locals declared ahead of it.
  int argc = 1;
  char name[] = "receiver";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::string record = args[1];
  CRemoteWindowPublication window;
  bool ok = window.Publish(args[0].c_str(), [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // The file is opened and closed for each message, so the line can be read by the sender as
    // soon as it has its answer. Appending keeps the order in which messages were handled.
    if (FILE* f = std::fopen(record.c_str(), "a")) {
      std::fputs(Line(message, wParam, lParam).c_str(), f);
      std::fclose(f);
    }
    // The exit is put off to the next turn of the event loop, so that this handler returns its
    // answer first.
    if (message == kClose) QTimer::singleShot(0, &app, [&] { app.exit(kChildOk); });
    if (message == kAskTheUser) {
      QEventLoop loop;
      // The nested loop goes on serving the events of the process while the handler has not
      // returned, as an open message box would.
      QTimer::singleShot((int)lParam, &loop, &QEventLoop::quit);
      loop.exec();
    }
    // This sleeps on the thread that runs the event loop, so nothing driven by that loop can
    // happen until it is over.
    if (message == kHangInside) std::this_thread::sleep_for(std::chrono::milliseconds(lParam));
    return AnswerTo(message, wParam, lParam);
  });
  if (!ok) return kChildBadSetup;
  // Ends a receiver that is never sent kClose, for instance because its test stopped early.
  QTimer::singleShot(30000, &app, [&] { app.exit(kChildTimedOut); });
  return app.exec();
}

// A second instance: no Qt application; finds args[0] and sends each "message:wParam:lParam:answer"
// of the other arguments, in order, each answered before the next.
QV_CHILD_MAIN(remote_sender) {
  if (args.empty()) return kChildBadSetup;
  CRemoteWindowPublication none;
  if (none.Publish("x", nullptr)) return kChildBadSetup;  // nothing can be published without Qt
  CRemoteWindow* w = CRemoteWindow::Find(args[0].c_str());
  if (!w) return kChildNotFound;
  // With a title alone the loop has nothing to do, and the exit code then just tells whether the
  // window was found.
  for (size_t i = 1; i < args.size(); ++i) {
    unsigned long long message = 0, wParam = 0;
    long long lParam = 0, expected = 0;
    // Reads what SenderArg wrote, such as "32856:0:7:32863". The message and wParam are unsigned
    // and the other two signed, as they are there; an argument with fewer than four numbers is a
    // mistake in the test.
    if (std::sscanf(args[i].c_str(), "%llu:%llu:%lld:%lld", &message, &wParam, &lParam, &expected) != 4)
      return kChildBadSetup;
    // The tests never expect -1, so a send that reported success without setting a result would
    // count as a wrong answer.
    LRESULT r = -1;
    if (!w->Send((UINT)message, (WPARAM)wParam, (LPARAM)lParam, 10000, &r)) return kChildSendFailed;
    if (r != (LRESULT)expected) return kChildWrongAnswer;
  }
  return kChildOk;
}

// Another user sending to the window published at the address args[0].
QV_CHILD_MAIN(remote_foreign_sender) {
  // Dropping to the other user works only from root, so a child started without it ends with
  // kChildBadSetup instead of testing the wrong thing.
  if (args.empty() || !DropToNobody()) return kChildBadSetup;
  int fd = RawConnect(args[0]);
  if (fd < 0) return kChildNotFound;
  std::vector<BYTE> frame = EncodedMessage(kPlayScheduledTask);
  // The result is not looked at: if the window has already closed the connection, the poll and
  // recv below show it.
  send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  pollfd p{fd, POLLIN, 0};
  // poll also reports a connection closed by the other side, so a refusal ends this wait as
  // quickly as an answer.
  if (poll(&p, 1, 10000) != 1) return kChildTimedOut;
  BYTE buf[64];
  // Any bytes back mean that a stranger got a reply; an end of the connection or an error means it
  // was turned away, which is the good outcome.
  return recv(fd, buf, sizeof buf, 0) > 0 ? kChildAnswered : kChildOk;
}

// Another user taking the address args[0] and answering everything, until killed; kChildNotFound
// at once when it cannot take it.
QV_CHILD_MAIN(remote_foreign_receiver) {
  if (args.empty() || !DropToNobody()) return kChildBadSetup;
  int lfd = qvtest::ListenLocal(args[0], 8);
  if (lfd < 0) return kChildNotFound;
  timeval tick{1, 0};  // so that the deadline is seen even when nobody connects
  // On Linux the receive timeout holds for accept too, which then fails after a second and lets
  // the loop check its deadline.
  setsockopt(lfd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    int fd = accept(lfd, nullptr, nullptr);
    if (fd < 0) continue;
    // Each connection has its own thread, so one that stays open does not keep the next from being
    // accepted. The threads are detached and end with the process.
    std::thread([fd] {
      BYTE buf[CRemoteWindowFrame::nSize];
      while (recv(fd, buf, sizeof buf, 0) == (ssize_t)sizeof buf) {
        CRemoteWindowFrame f;
        if (!f.Decode(buf, sizeof buf)) break;
        // The received frame is turned into the answer in place, which carries its request id and
        // message number back unchanged.
        f.nKind = CRemoteWindowFrame::kindAnswer;
        f.lParam = AnswerTo(f.nMessage, (WPARAM)f.wParam, (LPARAM)f.lParam);
        f.Encode(buf);
        send(fd, buf, sizeof buf, MSG_NOSIGNAL);
      }
      close(fd);
    }).detach();
  }
  return kChildTimedOut;
}

// A window at the title args[0] that answers the first message as args[1] says, then stays until
// killed: "answer" as a window does, or with one field a window never sends.
QV_CHILD_MAIN(remote_odd_receiver) {
  if (args.size() < 2) return kChildBadSetup;
  const std::string address = CRemoteWindow::AddressOf(args[0].c_str()).GetString();
  // The lock is held by the open descriptor, which is kept until the process ends. LOCK_NB makes
  // the child give up when another process holds the title, before it touches that owner's socket.
  const int lock = open((address + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) return kChildBadSetup;
  // A child killed in an earlier round leaves its socket file behind, and binding to an existing
  // path fails.
  unlink(address.c_str());
  const int listener = qvtest::ListenLocal(address, 8);
  // One connection is accepted and one frame read from it, which is enough since each case starts
  // a child of its own.
  const int fd = listener < 0 ? -1 : accept(listener, nullptr, nullptr);
  BYTE buf[CRemoteWindowFrame::nSize];
  CRemoteWindowFrame f;
  if (fd < 0 || recv(fd, buf, sizeof buf, 0) != (ssize_t)sizeof buf || !f.Decode(buf, sizeof buf)) return kChildBadSetup;
  const std::string& mode = args[1];
  // Modes not named here, "half an answer" among them, are sent with the kind of an ordinary
  // answer, so that just one thing about each reply is odd.
  f.nKind = mode == "a message, not an answer" ? CRemoteWindowFrame::kindMessage
            : mode == "taken for another message" ? CRemoteWindowFrame::kindTaken
                                                  : CRemoteWindowFrame::kindAnswer;
  // For kActivateInstance the reply then names 8889 where 8888 was sent.
  if (mode == "another message's answer" || mode == "taken for another message") f.nMessage += 1;
  if (mode == "a later request's answer") f.nRequestId += 1;
  f.lParam = 77;
  f.Encode(buf);
  // Half an answer is the first 20 of the 40 bytes.
  send(fd, buf, mode == "half an answer" ? sizeof buf / 2 : sizeof buf, MSG_NOSIGNAL);
  // The connection stays open after the reply, so that a failing send is due to what was said and
  // not to a hangup.
  sleep(30);
  return kChildTimedOut;
}

// Takes the expected answer explicitly, for handlers that do not reply with AnswerTo, such as one
// that throws or returns a constant.
std::string SenderArg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT answer) {
  return std::to_string(message) + ":" + std::to_string((unsigned long long)wParam) + ":" +
         std::to_string((long long)lParam) + ":" + std::to_string((long long)answer);
}

// SenderArg(kPlayScheduledTask, 0, 7) gives "32856:0:7:32863", the last number being the answer
// that Recorder and remote_receiver return.
std::string SenderArg(UINT message, WPARAM wParam, LPARAM lParam) {
  return SenderArg(message, wParam, lParam, AnswerTo(message, wParam, lParam));
}

// ---------------------------------------------------------------------------------------------
// The wire

TEST(RemoteWindowFrameTest, CarriesEveryValueItsKindAllows) {
  struct Case {
    CRemoteWindowFrame::Kind kind;
    UINT message;
    uint64_t wParam;
    int64_t lParam;
  } cases[] = {{CRemoteWindowFrame::kindMessage, kActivateInstance, 0, 0},
               {CRemoteWindowFrame::kindMessage, kPlayScheduledTask, 0, 7},
               {CRemoteWindowFrame::kindMessage, 0xFFFF, 0xFFFFFFFFu, INT32_MIN},
               {CRemoteWindowFrame::kindMessage, 0, 0, INT32_MAX},
               // An answer's result is the handler's, of any width.
               {CRemoteWindowFrame::kindAnswer, UINT_MAX, UINT64_MAX, INT64_MIN},
               {CRemoteWindowFrame::kindAnswer, 1, 0x0102030405060708ull, -1}};
  for (const Case& c : cases) {
    CRemoteWindowFrame in;
    in.nKind = c.kind;
    // Every byte of this id is different and its top bit is set, so a lost half, swapped bytes or
    // a signed conversion would show.
    in.nRequestId = 0xFEDCBA9876543210ull;
    in.nMessage = c.message;
    in.wParam = c.wParam;
    in.lParam = c.lParam;
    BYTE bytes[CRemoteWindowFrame::nSize];
    in.Encode(bytes);
    CRemoteWindowFrame out;
    ASSERT_TRUE(out.Decode(bytes, sizeof bytes)) << c.message;
    EXPECT_EQ(out.nKind, in.nKind);
    EXPECT_EQ(out.nRequestId, in.nRequestId);
    EXPECT_EQ(out.nMessage, c.message);
    EXPECT_EQ(out.wParam, c.wParam);
    EXPECT_EQ(out.lParam, c.lParam);
  }
}

TEST(RemoteWindowFrameTest, RefusesAnythingButAWellFormedFrame) {
  struct Case {
    const char* what;
    size_t length;
    // The offsets count from the start of the frame, lowest byte of a number first: version at 4,
    // kind at 6, message at 16, flags at 20, wParam at 24 and lParam at 32. Setting byte 35 to
    // 0x80 makes lParam 0x80000005, or 2147483653, just past the greatest signed 32-bit value.
    // With 0x7F there and 0xFF in bytes 36 to 39 it is -2164260859, below the least.
    std::vector<std::pair<size_t, BYTE>> edits;  // bytes overwritten in a message with lParam 5
    bool valid;
  } cases[] = {
      {"intact", 40, {}, true},
      {"one byte short", 39, {}, false},
      {"one byte long", 41, {}, false},
      {"empty", 0, {}, false},
      {"wrong magic", 40, {{0, 'X'}}, false},
      {"newer version", 40, {{4, 2}}, false},
      {"kind 0", 40, {{6, 0}}, false},
      {"taken", 40, {{6, 3}}, true},
      {"unknown kind 4", 40, {{6, 4}}, false},
      {"kind high byte", 40, {{7, 1}}, false},
      {"flags set", 40, {{20, 1}}, false},
      {"flags high bit", 40, {{23, 0x80}}, false},
      // A message's numbers are those of a 32-bit window message.
      {"message number past 16 bits", 40, {{18, 1}}, false},
      {"message number's high bit", 40, {{19, 0x80}}, false},
      {"wParam past 32 bits", 40, {{28, 1}}, false},
      {"wParam's high bit", 40, {{31, 0x80}}, false},
      {"wParam at its greatest", 40, {{24, 0xFF}, {25, 0xFF}, {26, 0xFF}, {27, 0xFF}}, true},
      {"lParam past 32 bits", 40, {{36, 1}}, false},
      {"lParam past the greatest signed 32-bit value", 40, {{35, 0x80}}, false},
      {"lParam below the least signed 32-bit value", 40, {{35, 0x7F}, {36, 0xFF}, {37, 0xFF}, {38, 0xFF}, {39, 0xFF}},
       false},
      {"lParam at the least signed 32-bit value", 40,
       {{32, 0}, {35, 0x80}, {36, 0xFF}, {37, 0xFF}, {38, 0xFF}, {39, 0xFF}}, true},
      {"an answer's wide result", 40, {{6, 2}, {36, 1}, {39, 0x80}}, true},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bytes = EncodedMessage(kActivateInstance);
    // The buffer is made longer than the longest length tried, 41, so that Decode judges the
    // length it is told and never reads past the vector.
    bytes.resize(48, 0);
    for (const auto& [offset, value] : c.edits) bytes[offset] = value;
    CRemoteWindowFrame f;
    EXPECT_EQ(f.Decode(bytes.data(), c.length) != FALSE, c.valid) << c.what;
  }
  // Id 0 is built by the frame helper rather than by an edit, and everything else in the frame is
  // well formed.
  std::vector<BYTE> zeroId = EncodedMessage(kActivateInstance, 0);
  CRemoteWindowFrame f;
  EXPECT_FALSE(f.Decode(zeroId.data(), zeroId.size())) << "request id 0";
  EXPECT_FALSE(f.Decode(nullptr, 40));
}

// ---------------------------------------------------------------------------------------------
// Between processes

class RemoteWindowTest : public qvtest::DataRootTest {
 protected:
  std::string Record() const { return Root() + "/received.txt"; }
  // The caller has to end the child, usually by sending kClose, and then wait for it.
  pid_t StartReceiver(const char* title) { return qvtest::StartChild("remote_receiver", {title, Record()}); }
};

TEST_F(RemoteWindowTest, NamesScopeByDataRootAndIgnoreLetterCase) {
  CString base = CRemoteWindow::AddressOf("Quovantero");
  // A position of 0 means that the address begins with the run folder of the data root.
  EXPECT_EQ(base.Find((Root() + "/run/").c_str()), 0) << base.str();
  struct Case {
    const char* title;
    bool same;
  } cases[] = {{"Quovantero", true}, {"QUOVANTERO", true}, {"quovantero", true},
               {"Quovantero ", false}, {"Quovanter", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(CRemoteWindow::AddressOf(c.title) == base, c.same) << '"' << c.title << '"';

  std::string other = Root() + "/other";
  // The new root takes effect in the next call, so the address is worked out from the environment
  // each time and not kept from the first.
  setenv("QUOVANTERO_ROOT", other.c_str(), 1);
  EXPECT_NE(CRemoteWindow::AddressOf("Quovantero"), base);
  // The same folder spelled another way has to give the same address, or two instances started
  // with different spellings would miss each other.
  std::string same = Root() + "/.";
  setenv("QUOVANTERO_ROOT", same.c_str(), 1);
  EXPECT_EQ(CRemoteWindow::AddressOf("Quovantero"), base);
  // Puts the fixture's own root back for whatever runs after this.
  setenv("QUOVANTERO_ROOT", Root().c_str(), 1);
}

TEST_F(RemoteWindowTest, SecondInstanceHandsOverInOrderEachAnsweredBeforeTheNext) {
  pid_t pid = StartReceiver("Quovantero");
  ASSERT_GT(pid, 0);
  CRemoteWindow* w = FindWithin("Quovantero");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetProcessId(), pid);
  EXPECT_EQ(CRemoteWindow::FromHandle(w->GetSafeHwnd()), w);
  EXPECT_EQ(CRemoteWindow::Find("Quovantero"), w) << "the same live window gives the same object";

  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {{kActivateInstance, 0, 0}, {kPlayScheduledTask, 0, 7}, {0xFFFF, 0xFFFFFFFFu, INT32_MIN},
               {0x7000, 1, INT32_MAX}};
  // Grows by a line for each message and is compared with the whole file, so a message lost,
  // repeated or handled out of order fails at the step where it happens.
  std::string expected;
  for (const Case& c : cases) {
    LRESULT r = 0;
    ASSERT_TRUE(w->Send(c.message, c.wParam, c.lParam, 10000, &r)) << c.message;
    EXPECT_EQ(r, AnswerTo(c.message, c.wParam, c.lParam));
    expected += Line(c.message, c.wParam, c.lParam);
    // The receiver handled it before the answer came back.
    EXPECT_EQ(qvtest::ReadFile(Record()), expected);
  }
  // Numbers no window message carries are not sent, and the connection stays for the next one.
  for (const Case& c : {Case{0x10000 + kActivateInstance, 0, 0}, Case{kActivateInstance, (WPARAM)1 << 32, 0},
                        Case{kPlayScheduledTask, 0, (LPARAM)INT32_MAX + 1}, Case{kPlayScheduledTask, 0, (LPARAM)INT32_MIN - 1}}) {
    // Each case is one step outside its range: 0x10000 + 8888 needs 17 bits, wParam is 2 to the
    // 32nd, and lParam is 2147483648 or -2147483649. They are refused on the sending side, so the
    // connection is still good.
    EXPECT_FALSE(w->Send(c.message, c.wParam, c.lParam, 10000)) << c.message;
    EXPECT_EQ(w->GetLastFailure(), CRemoteWindow::failRefused);
    EXPECT_TRUE(w->IsAlive());
  }
  EXPECT_EQ(qvtest::ReadFile(Record()), expected) << "nothing of them reached the window";

  ASSERT_TRUE(w->Send(kClose, 0, 0, 10000));
  // The child is waited for first, so that its sockets are surely closed when IsAlive is asked.
  EXPECT_EQ(qvtest::WaitChild(pid, 10000), kChildOk);
  EXPECT_FALSE(w->IsAlive());
  // Starts at a value other than 0, so that the check below proves a failed send clears the
  // result.
  LRESULT r = 123;
  EXPECT_FALSE(w->Send(kActivateInstance, 0, 0, 10000, &r));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(CRemoteWindow::Find("Quovantero"), nullptr);
  EXPECT_EQ(CRemoteWindow::FromHandle(nullptr), nullptr);
  // A pointer that was never handed out as a window handle has to be looked up and not followed.
  EXPECT_EQ(CRemoteWindow::FromHandle(reinterpret_cast<HWND>(&r)), nullptr);
}

TEST_F(RemoteWindowTest, ReceiverKilledFailsTheSenderAtOnceAndIsNotFoundAgain) {
  struct Case {
    const char* what;
    bool killWhileWaiting;
  } cases[] = {{"killed before the send", false}, {"killed while the sender waits", true}};
  for (const Case& c : cases) {
    pid_t pid = StartReceiver("Quovantero");
    ASSERT_GT(pid, 0);
    CRemoteWindow* w = FindWithin("Quovantero");
    ASSERT_NE(w, nullptr) << c.what;
    std::thread killer;
    if (c.killWhileWaiting) {
      // A stopped process keeps its socket open, so the message can be sent but nobody answers it.
      // SIGKILL ends a stopped process as well.
      kill(pid, SIGSTOP);  // so that the message is surely still unanswered
      killer = std::thread([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, SIGKILL);
      });
    } else {
      kill(pid, SIGKILL);
      // Waiting here makes sure that the receiver is gone, with its sockets closed, before the
      // send.
      EXPECT_EQ(qvtest::WaitChild(pid, 10000), 128 + SIGKILL);
    }
    auto start = Clock::now();
    // The timeout is twice the limit checked below, so a sender that merely waited it out would
    // fail the test.
    EXPECT_FALSE(w->Send(kActivateInstance, 0, 0, 30000)) << c.what;
    // Detected as gone, not waited out.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15)) << c.what;
    // Between starting the killer and joining it only EXPECT checks are used: an ASSERT would
    // return from the test, and destroying a thread that is still joinable ends the whole process.
    if (killer.joinable()) {
      killer.join();
      qvtest::WaitChild(pid, 10000);
    }
    EXPECT_FALSE(w->IsAlive()) << c.what;
    EXPECT_EQ(CRemoteWindow::Find("Quovantero"), nullptr) << c.what;
  }
}

TEST_F(RemoteWindowTest, SilentReceiverTimesOutAndItsLateAnswerIsNotTakenForTheNext) {
  pid_t pid = StartReceiver("Quovantero");
  ASSERT_GT(pid, 0);
  CRemoteWindow* w = FindWithin("Quovantero");
  ASSERT_NE(w, nullptr);
  kill(pid, SIGSTOP);
  LRESULT r = 99;
  EXPECT_FALSE(w->Send(kPlayScheduledTask, 0, 41, 300, &r));
  EXPECT_EQ(r, 0);
  // Silence alone does not end the connection, unlike a wrong reply.
  EXPECT_TRUE(w->IsAlive());
  kill(pid, SIGCONT);
  // The answer to message 41 is 32881 and the one to 42 is 32882. The first is still on its way
  // when this send begins, so taking the next frame to arrive as the answer would give the wrong
  // number.
  ASSERT_TRUE(w->Send(kPlayScheduledTask, 0, 42, 10000, &r));
  EXPECT_EQ(r, AnswerTo(kPlayScheduledTask, 0, 42));
  // The message that timed out was still delivered, before the next one.
  EXPECT_EQ(qvtest::ReadFile(Record()), Line(kPlayScheduledTask, 0, 41) + Line(kPlayScheduledTask, 0, 42));
  ASSERT_TRUE(w->Send(kClose, 0, 0, 10000));
  EXPECT_EQ(qvtest::WaitChild(pid, 10000), kChildOk);
}

TEST_F(RemoteWindowTest, AHandlerIsWaitedForWhileItSaysItIsAtItAndNoLonger) {
  pid_t pid = StartReceiver("Quovantero");
  ASSERT_GT(pid, 0);
  CRemoteWindow* w = FindWithin("Quovantero");
  ASSERT_NE(w, nullptr);
  // The timeout bounds the silence of the receiver and not the whole wait. A handler of 4500 ms
  // that keeps its loop running is waited for under a bound of 1500 ms, while one that sleeps for
  // 3000 ms is given up. Both count as taken, since the receiver had started on them; a stopped
  // receiver never gets that far.
  struct Case {
    const char* what;
    UINT message;
    LPARAM lParam;
    UINT timeout;
    BOOL abortIfStopped;
    bool stop;  // the receiver is stopped before the message goes
    BOOL delivered;
    CRemoteWindow::Failure failure;
    BOOL taken;
  } cases[] = {
      {"a question open three times the silence allowed", kAskTheUser, 4500, 1500, TRUE, false, TRUE, CRemoteWindow::failNone,
       TRUE},
      {"a handler that hangs without its loop", kHangInside, 3000, 1500, TRUE, false, FALSE, CRemoteWindow::failSilent, TRUE},
      {"a stopped receiver, with no bound on the silence", kActivateInstance, 0, INFINITE, TRUE, true, FALSE,
       CRemoteWindow::failStopped, FALSE},
      {"a stopped receiver, within the silence allowed", kActivateInstance, 0, 500, FALSE, true, FALSE,
       CRemoteWindow::failSilent, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stop) kill(pid, SIGSTOP);
    LRESULT r = 0;
    auto start = Clock::now();
    EXPECT_EQ(w->Send(c.message, 0, c.lParam, c.timeout, &r, c.abortIfStopped), c.delivered);
    EXPECT_EQ(w->GetLastFailure(), c.failure);
    EXPECT_EQ(w->WasLastTaken(), c.taken);
    if (c.delivered) {
      EXPECT_EQ(r, AnswerTo(c.message, 0, c.lParam));
    }
    if (c.failure == CRemoteWindow::failStopped) {
      // This case has no limit on the silence, so the send can end only by noticing that the
      // process is stopped.
      EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(CRemoteWindow::nStoppedMs + 2000));
    }
    // Once it runs again the receiver still finds the message that was given up, and handles it
    // before anything sent later.
    if (c.stop) kill(pid, SIGCONT);
    // The receiver is free again before the next case (a hanging handler finishes first).
    std::this_thread::sleep_for(std::chrono::milliseconds(c.message == kHangInside ? 2000 : 100));
  }
  // The same object still delivers after sends that failed by silence or by a stopped receiver.
  ASSERT_TRUE(w->Send(kClose, 0, 0, 10000));
  EXPECT_EQ(qvtest::WaitChild(pid, 10000), kChildOk);
}

// What the window says back is checked field by field: anything but the answer to the message
// sent ends the connection, and the send fails with no result.
TEST_F(RemoteWindowTest, AWordBackThatIsNotTheAnswerFailsTheSend) {
  struct Case {
    const char* mode;
    BOOL delivered;
  } cases[] = {{"answer", TRUE},
               {"another message's answer", FALSE},
               {"taken for another message", FALSE},
               {"a later request's answer", FALSE},
               {"a message, not an answer", FALSE},
               {"half an answer", FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    pid_t pid = qvtest::StartChild("remote_odd_receiver", {"Odd window", c.mode});
    ASSERT_GT(pid, 0);
    CRemoteWindow* w = FindWithin("Odd window");
    ASSERT_NE(w, nullptr);
    // Neither 77 nor 0, so both outcomes show that Send wrote the result.
    LRESULT r = -1;
    EXPECT_EQ(w->Send(kActivateInstance, 0, 0, 5000, &r), c.delivered);
    EXPECT_EQ(r, c.delivered ? 77 : 0);
    EXPECT_EQ(w->IsAlive(), c.delivered);
    // The child would sleep on for 30 s holding the lock of this title. It has to be gone before
    // the next round, whose child takes the same title.
    kill(pid, SIGKILL);
    qvtest::WaitChild(pid, 5000);
  }
}

// This process as the running instance, second instances as children.
class PublishedWindowTest : public RemoteWindowTest {
 protected:
  // What a handler saw, in order of arrival; window tells apart two publications that share one
  // record.
  struct Received {
    int window;
    UINT message;
    LPARAM lParam;
  };
  std::vector<Received> m_received;

  // Makes a handler that notes each message in m_received under the given number. It holds a
  // pointer to the fixture, so it must not be called once the test is over.
  REMOTEWNDPROC Recorder(int window) {
    return [this, window](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      // Noted before the throw, so a message whose handler fails is still counted as received.
      m_received.push_back({window, message, lParam});
      // Thrown as a pointer, in the MFC manner. The sender is expected to get 0 as its answer and
      // the window to go on serving.
      if (message == kThrow) throw new CSimpleException("handler failed");
      return AnswerTo(message, wParam, lParam);
    };
  }

  // The sender waits for a window of this very process, so the event loop has to run until it
  // exits; a plain wait would hold both up. Returns the child's exit code, or -1 when it could not
  // be started or did not end in time.
  int RunSender(const std::vector<std::string>& args) {
    pid_t pid = qvtest::StartChild("remote_sender", args);
    return pid > 0 ? PumpUntilChildExits(pid) : -1;
  }
};

TEST_F(PublishedWindowTest, SecondInstancesReachTheWindowUnderItsCurrentTitleOnly) {
  CRemoteWindowPublication window;
  ASSERT_TRUE(window.Publish("Quovantero", Recorder(1)));
  EXPECT_TRUE(window.IsFindable());
  EXPECT_EQ(CRemoteWindow::Find("Quovantero"), nullptr) << "a window of this process is not found here";

  // The third message throws in its handler, which answers 0, and the fourth shows that the same
  // connection survives it.
  EXPECT_EQ(RunSender({"Quovantero", SenderArg(kActivateInstance, 0, 0), SenderArg(kPlayScheduledTask, 0, 7),
                       SenderArg(kThrow, 0, 1, 0), SenderArg(kPlayScheduledTask, 0, 8)}),
            kChildOk);
  ASSERT_EQ(m_received.size(), 4u);
  EXPECT_EQ(m_received[0].message, kActivateInstance);
  EXPECT_EQ(m_received[1].lParam, 7);
  EXPECT_EQ(m_received[2].message, kThrow);
  EXPECT_EQ(m_received[3].lParam, 8);
  // The window notices a closed connection only in the event loop, so the count needs pumping to
  // reach 0.
  EXPECT_TRUE(PumpUntil([&] { return window.GetConnectionCount() == 0; })) << "a sender that ended is let go";

  struct Case {
    const char* what;
    std::function<void()> change;
    const char* title;
    int code;
  } cases[] = {
      {"title changed: old title", [&] { window.SetTitle("Quovantero - paused"); }, "Quovantero", kChildNotFound},
      {"title changed: new title", [] {}, "Quovantero - paused", kChildOk},
      {"window gone", [&] { window.Unpublish(); }, "Quovantero - paused", kChildNotFound},
      {"published again", [&] { window.Publish("Quovantero", Recorder(1)); }, "Quovantero", kChildOk},
  };
  // The cases build on one another: each change starts from the title that the one before left.
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(RunSender({c.title, SenderArg(kActivateInstance, 0, 0)}), c.code) << c.what;
  }
  // Starts as true, so that only a Publish that really ran and refused can make the check pass.
  bool offThread = true;
  std::thread([&] {
    CRemoteWindowPublication other;
    offThread = other.Publish("Quovantero 2", nullptr);
  }).join();
  EXPECT_FALSE(offThread) << "published only on the thread of the Qt application";
}

// A data root whose path is longer than a socket address can hold is served all the same.
TEST_F(PublishedWindowTest, AWindowIsReachedUnderADataRootOfAnyLength) {
  const std::string mine = Root();
  // Folders of 60 letters each, so that no one name is too long.
  for (int depth : {0, 1, 4}) {
    SCOPED_TRACE(depth);
    std::string root = mine;
    // Each level adds 61 characters, so a depth of 4 adds 244, while a local socket address on
    // Linux holds 108 bytes. The depth also travels as lParam, which ties each message to its
    // round.
    for (int i = 0; i < depth; ++i) root += "/" + std::string(60, 'r');
    setenv("QUOVANTERO_ROOT", root.c_str(), 1);
    CRemoteWindowPublication window;
    ASSERT_TRUE(window.Publish("Quovantero", Recorder(1)));
    EXPECT_TRUE(window.IsFindable());
    EXPECT_EQ(RunSender({"Quovantero", SenderArg(kActivateInstance, 0, depth)}), kChildOk);
    window.Unpublish();
    setenv("QUOVANTERO_ROOT", mine.c_str(), 1);
  }
  ASSERT_EQ(m_received.size(), 3u);
  EXPECT_EQ(m_received[2].lParam, 4);
}

TEST_F(PublishedWindowTest, FirstPublishedWindowKeepsTheTitleUntilItGoesAway) {
  auto first = std::make_unique<CRemoteWindowPublication>();
  CRemoteWindowPublication second;
  ASSERT_TRUE(first->Publish("Quovantero", Recorder(1)));
  // Publishing a title that is already held succeeds; only IsFindable tells that this window is
  // waiting behind another.
  ASSERT_TRUE(second.Publish("Quovantero", Recorder(2)));
  EXPECT_TRUE(first->IsFindable());
  EXPECT_TRUE(second.IsPublished());
  EXPECT_FALSE(second.IsFindable());

  EXPECT_EQ(RunSender({"Quovantero", SenderArg(kActivateInstance, 0, 1)}), kChildOk);
  first.reset();
  // No event is processed between the reset and this check, so the handover happens within the
  // destruction of the first window.
  EXPECT_TRUE(second.IsFindable()) << "the waiting window takes the title over at once";
  EXPECT_EQ(RunSender({"Quovantero", SenderArg(kActivateInstance, 0, 2)}), kChildOk);
  ASSERT_EQ(m_received.size(), 2u);
  EXPECT_EQ(m_received[0].window, 1);
  EXPECT_EQ(m_received[1].window, 2);
}

TEST_F(PublishedWindowTest, WindowDestroyedWhileHandlingFailsItsSenderCleanly) {
  auto window = std::make_unique<CRemoteWindowPublication>();
  ASSERT_TRUE(window->Publish("Quovantero", [&](UINT message, WPARAM, LPARAM) -> LRESULT {
    m_received.push_back({1, message, 0});
    // This destroys the publication whose handler is running. After it the handler uses none of
    // its captures and just returns a constant, because they may be gone with it.
    if (message == kDestroy) window.reset();
    return 5;
  }));
  // The second message gets no answer, as its window is gone, so the sender fails there and never
  // sends the third. That leaves two messages received.
  EXPECT_EQ(RunSender({"Quovantero", SenderArg(kActivateInstance, 0, 0, 5), SenderArg(kDestroy, 0, 0, 5),
                       SenderArg(kActivateInstance, 0, 0, 5)}),
            kChildSendFailed);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(m_received.size(), 2u);
  QCoreApplication::processEvents();  // the notifiers let go later are deleted here
  EXPECT_EQ(RunSender({"Quovantero"}), kChildNotFound);
}

// While the handler of one message waits in a loop of its own (a nested event loop, a message box,
// a pop-up menu), a second instance's message reaches the window.
TEST_F(PublishedWindowTest, ASecondInstancesMessageIsServedWhileAHandlerWaitsInALoopABoxOrAMenu) {
  struct Case {
    const char* what;
    bool question;  // a question the modal hook answers once the message came
    // The flag is passed by reference because it changes during the wait, when the inner message
    // is handled.
    std::function<void(const bool& innerHandled)> wait;
  } cases[] = {
      {"a nested event loop", false,
       [](const bool& innerHandled) {
         QEventLoop loop;
         QTimer poll;
         QObject::connect(&poll, &QTimer::timeout, [&] {
           if (innerHandled) loop.quit();
         });
         poll.start(5);
         // An upper bound, so that a case in which the inner message never comes fails instead of
         // hanging.
         QTimer::singleShot(10000, &loop, &QEventLoop::quit);
         loop.exec();
       }},
      {"a message box", true, [](const bool&) { MessageBoxA(nullptr, "A question", "Quovantero", MB_OKCANCEL); }},
      {"a pop-up menu", true,
       [](const bool&) {
         CWnd owner;
         owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr);
         HMENU menu = CreatePopupMenu();
         AppendMenuA(menu, MF_STRING, 100, "Play");
         TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner.m_hWnd, nullptr);
         DestroyMenu(menu);
         owner.DestroyWindow();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_received.clear();
    CRemoteWindowPublication window;
    bool innerHandled = false;
    pid_t inner = -1;
    auto startInner = [&] {
      inner = qvtest::StartChild("remote_sender", {"Quovantero", SenderArg(kPlayScheduledTask, 0, 2)});
    };
    ASSERT_TRUE(window.Publish("Quovantero", [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      m_received.push_back({1, message, lParam});
      // lParam tells the two messages apart: 1 is the outer one, which waits, and 2 the inner one.
      // The inner call enters this same handler while the outer is still inside it.
      if (lParam != 1) {
        innerHandled = true;
      } else if (!c.question) {
        startInner();
        c.wait(innerHandled);
      } else {
        // The question's own loop is all that runs while the second message comes.
        qvtest::ModalAnswers::RunWith([&](CWnd*) {
          startInner();
          // On the heap, since it must outlive the hook that makes it; it deletes itself once it
          // has closed the question.
          auto* poll = new QTimer();
          QObject::connect(poll, &QTimer::timeout, [poll, &innerHandled] {
            if (!innerHandled) return;
            poll->stop();
            poll->deleteLater();
            // A menu shows up as the active popup and a message box as the active modal widget, so
            // both are looked for and whichever exists is closed.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
          });
          poll->start(5);
        });
        c.wait(innerHandled);
      }
      return AnswerTo(message, wParam, lParam);
    }));
    // The outer sender gets its answer only after the wait is over, so by now the inner message
    // has been handled.
    EXPECT_EQ(RunSender({"Quovantero", SenderArg(kPlayScheduledTask, 0, 1)}), kChildOk);
    ASSERT_GT(inner, 0);
    EXPECT_EQ(PumpUntilChildExits(inner), kChildOk);
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received[0].lParam, 1);
    EXPECT_EQ(m_received[1].lParam, 2);
    // Clears the hook, so that the next case starts without the answer set up for this one.
    qvtest::ModalAnswers::Reset();
  }
}

// A bad frame ends its own connection, unanswered and unhandled; another sender's, open all the
// while, is served before and after it.
TEST_F(PublishedWindowTest, MalformedFramesCloseTheirConnectionOnlyUnanswered) {
  CRemoteWindowPublication window;
  ASSERT_TRUE(window.Publish("Quovantero", Recorder(1)));
  std::string address = CRemoteWindow::AddressOf("Quovantero").GetString();
  std::vector<BYTE> valid = EncodedMessage(kActivateInstance);
  auto with = [&](std::vector<std::pair<size_t, BYTE>> edits) {
    auto b = valid;
    for (const auto& [offset, value] : edits) b[offset] = value;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    bool answered;
  } cases[] = {
      {"one byte short", std::vector<BYTE>(valid.begin(), valid.end() - 1), false},
      {"half a frame", std::vector<BYTE>(valid.begin(), valid.begin() + 20), false},
      {"one byte long", [&] { auto b = valid; b.push_back(0); return b; }(), false},
      {"far too long", std::vector<BYTE>(4096, 0x41), false},
      {"wrong magic", with({{1, 0xBE}}), false},
      {"an answer, not a message", with({{6, CRemoteWindowFrame::kindAnswer}}), false},
      {"flags set", with({{21, 1}}), false},
      {"a message number past 16 bits", with({{18, 1}}), false},
      {"a wParam past 32 bits", with({{28, 1}}), false},
      {"an lParam past 32 bits", with({{36, 1}}), false},
      {"well formed", valid, true},
  };
  // Connected before the first bad frame and kept to the end, so that harm done to other
  // connections would show.
  int bystander = RawConnect(address);
  ASSERT_GE(bystander, 0);
  // The length of the answer (after any "taken"), or 0 when the connection was closed.
  auto answerOf = [&](int fd) {
    ssize_t n = -1;
    EXPECT_TRUE(PumpUntil([&] {
      BYTE buf[64];
      CRemoteWindowFrame f;
      // The read must not block, because the window that is to answer runs in this same thread. A
      // result of -1 just means nothing has come yet, and a "taken" frame is read and passed over.
      n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      return n == 0 || (n > 0 && !(f.Decode(buf, (size_t)n) && f.nKind == CRemoteWindowFrame::kindTaken));
    }));
    return n;
  };
  uint64_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bystander's message of the round before is in the record too, so it is emptied before
    // the bad frame goes out and counted before the bystander speaks again.
    m_received.clear();
    int fd = RawConnect(address);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), (ssize_t)c.bytes.size());
    EXPECT_EQ(answerOf(fd), c.answered ? (ssize_t)CRemoteWindowFrame::nSize : 0);
    EXPECT_EQ(m_received.size(), c.answered ? 1u : 0u);
    close(fd);
    // Ids run from 2 upwards on this connection, so each request has one of its own and none is 0.
    std::vector<BYTE> next = EncodedMessage(kPlayScheduledTask, ++id);
    ASSERT_EQ(send(bystander, next.data(), next.size(), MSG_NOSIGNAL), (ssize_t)next.size());
    EXPECT_EQ(answerOf(bystander), (ssize_t)CRemoteWindowFrame::nSize) << "the other sender is still served";
  }
  close(bystander);
}

// Senders beyond the window's slots wait in its queue, unread but not refused, and are served in
// turn: each in the slot of one that was served and then held on to it.
TEST_F(PublishedWindowTest, ConnectionsBeyondTheLimitWaitTheirTurnAndAreServed) {
  CRemoteWindowPublication window;
  ASSERT_TRUE(window.Publish("Quovantero", Recorder(1)));
  std::string address = CRemoteWindow::AddressOf("Quovantero").GetString();
  std::vector<BYTE> message = EncodedMessage(kActivateInstance);
  std::vector<int> fds;
  for (int i = 0; i < 40; ++i) {
    int fd = RawConnect(address);
    if (fd < 0) break;
    ASSERT_EQ(send(fd, message.data(), message.size(), MSG_NOSIGNAL), (ssize_t)message.size());
    fds.push_back(fd);
    // Lets the window accept connections as they come, so that they do not all pile up in the
    // listening queue.
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(fds.size(), 40u);
  std::vector<bool> answered(fds.size(), false);
  int most = 0;
  bool closedUnanswered = false;
  auto allAnswered = [&] {
    most = std::max(most, window.GetConnectionCount());
    for (size_t i = 0; i < fds.size(); ++i) {
      // Once answered, a connection is not read again: the window may close it to make room, and
      // that must not count as closed unanswered.
      if (answered[i]) continue;
      BYTE buf[64];
      CRemoteWindowFrame f;
      const ssize_t n = recv(fds[i], buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) closedUnanswered = true;
      // A "taken" frame is no answer, so its sender stays in the list and is read again in a later
      // pass.
      if (n > 0 && f.Decode(buf, (size_t)n) && f.nKind == CRemoteWindowFrame::kindAnswer) answered[i] = true;
    }
    return std::count(answered.begin(), answered.end(), true) == (long)fds.size();
  };
  EXPECT_TRUE(PumpUntil(allAnswered, 30000));
  EXPECT_FALSE(closedUnanswered) << "no sender is let go before it was answered";
  // With 40 senders all 32 slots fill up and 8 have to wait. The test closes none of its
  // connections before the end, so the waiting ones get in only because the window lets answered
  // ones go.
  EXPECT_EQ(most, 32) << "never more than the window holds";
  EXPECT_EQ(m_received.size(), 40u);
  for (int fd : fds) close(fd);
  EXPECT_TRUE(PumpUntil([&] { return window.GetConnectionCount() == 0; }));
  EXPECT_EQ(RunSender({"Quovantero", SenderArg(kActivateInstance, 0, 0)}), kChildOk);
}

TEST_F(PublishedWindowTest, PeersOfAnotherUserAreRefusedBothWays) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
  // Both ends of a socket pair belong to the process that made it, so the peer is the same user.
  EXPECT_TRUE(CRemoteWindow::IsPeerOfThisUser(sv[0]));
  close(sv[0]);
  close(sv[1]);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  EXPECT_FALSE(CRemoteWindow::IsPeerOfThisUser(pipefd[0])) << "not a socket";
  close(pipefd[0]);
  close(pipefd[1]);
  if (geteuid() != 0) GTEST_SKIP() << "another user needs root to start";

  // Another user can neither reach our window nor take its name, before or after it is published.
  CRemoteWindowPublication window;
  ASSERT_TRUE(window.Publish("Quovantero", Recorder(1)));
  const std::string address = CRemoteWindow::AddressOf("Quovantero").GetString();
  // Both children are expected to fail at the address itself: one cannot connect to it and the
  // other cannot listen there.
  for (const char* child : {"remote_foreign_sender", "remote_foreign_receiver"}) {
    pid_t pid = qvtest::StartChild(child, {address});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(PumpUntilChildExits(pid), kChildNotFound) << child;
  }
  EXPECT_TRUE(m_received.empty());
  window.Unpublish();
  // The root was left open to others, as an earlier install made it: its private folder still
  // keeps them out.
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  // The name is free at this point and the root can be entered by others, so only the private
  // folder below it keeps the stranger from taking the address first.
  pid_t squatter = qvtest::StartChild("remote_foreign_receiver", {address});
  ASSERT_GT(squatter, 0);
  EXPECT_EQ(PumpUntilChildExits(squatter), kChildNotFound);
  CRemoteWindowPublication again;
  ASSERT_TRUE(again.Publish("Quovantero", Recorder(2)));
  EXPECT_TRUE(again.IsFindable());
  EXPECT_EQ(RunSender({"Quovantero", SenderArg(kActivateInstance, 0, 3)}), kChildOk);
}

// Senders that connect and never send anything give their slots back within seconds, so that a
// real second instance is still served, however many of them there are.
TEST_F(PublishedWindowTest, SendersThatNeverSpeakAreLetGoAndASecondInstanceGetsThrough) {
  CRemoteWindowPublication window;
  ASSERT_TRUE(window.Publish("Quovantero", Recorder(1)));
  const std::string address = CRemoteWindow::AddressOf("Quovantero").GetString();
  std::vector<int> silent;
  // These are 8 more than the 32 slots, so some are still waiting in the queue when the second
  // instance arrives behind them.
  for (int i = 0; i < 40; ++i) {
    int fd = RawConnect(address);
    ASSERT_GE(fd, 0);
    silent.push_back(fd);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(PumpUntil([&] { return window.GetConnectionCount() == 32; })) << "every slot is taken";
  // The sender allows 10 s of silence for each message, so the silent connections have to give up
  // slots well within that.
  EXPECT_EQ(RunSender({"Quovantero", SenderArg(kActivateInstance, 0, 5), SenderArg(kPlayScheduledTask, 0, 6)}),
            kChildOk);
  ASSERT_EQ(m_received.size(), 2u);
  EXPECT_EQ(m_received[1].lParam, 6);
  auto allLetGo = [&] {
    for (int fd : silent) {
      // POLLRDHUP reports that the window closed its end without reading anything, and the timeout
      // of 0 makes it a mere look. The 8 in the queue are let go later than the first 32, which is
      // why the wait is long.
      pollfd p{fd, POLLRDHUP, 0};
      if (poll(&p, 1, 0) != 1) return false;
    }
    return true;
  };
  EXPECT_TRUE(PumpUntil(allLetGo, 60000)) << "the silent ones waiting behind the first were let go too";
  for (int fd : silent) close(fd);
  EXPECT_TRUE(PumpUntil([&] { return window.GetConnectionCount() == 0; }));
}

// Connections that talk, say nothing or send half frames, connecting again whenever they are let
// go, keep no slot from a second instance: it is served within its silence bound, also while its
// own handler keeps a question open and they crowd in behind it.
TEST_F(PublishedWindowTest, TalkersOfEveryKindDoNotKeepASecondInstanceOut) {
  using Talkers = qvtest::WindowTalkers;
  struct Case {
    const char* what;
    // Each group gives a kind of connection, how many of them there are and a time in
    // milliseconds, which for talkers is the pause between messages.
    std::vector<Talkers::Group> groups;
    UINT first;  // the second instance's first message
    LPARAM firstParam;
  } cases[] = {
      {"32 that send a harmless message every 2 s", {{Talkers::kTalker, 32, 2000}}, kActivateInstance, 0},
      {"talkers, many that never speak and half frames",
       {{Talkers::kTalker, 32, 2000}, {Talkers::kSilent, 64, 0}, {Talkers::kHalfFrame, 16, 20}}, kActivateInstance, 0},
      {"more than the window's queue holds, each again at once when let go",
       {{Talkers::kTalker, 32, 0}, {Talkers::kSilent, 200, 0}, {Talkers::kHalfFrame, 64, 0}}, kActivateInstance, 0},
      {"a question of 3 s open for the second instance while talkers crowd in",
       {{Talkers::kTalker, 32, 500}, {Talkers::kSilent, 16, 0}}, kAskTheUser, 3000},
  };
  const std::string address = CRemoteWindow::AddressOf("Quovantero").GetString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_received.clear();
    CRemoteWindowPublication window;
    ASSERT_TRUE(window.Publish("Quovantero", [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      // Messages of the crowd are answered but not recorded, so m_received holds just the two of
      // the second instance.
      if (message == Talkers::kHarmlessMessage) return 0;
      m_received.push_back({1, message, lParam});
      if (message == kAskTheUser) {
        QEventLoop loop;
        QTimer::singleShot((int)lParam, &loop, &QEventLoop::quit);
        loop.exec();
      }
      return AnswerTo(message, wParam, lParam);
    }));
    auto crowd = Talkers::Crowd(address, c.groups);
    // The second instance starts only when the crowd is fully there; earlier it might slip in
    // before the slots were contested.
    EXPECT_TRUE(PumpUntil([&] { return Talkers::Settled(crowd); }, 20000)) << "they are all at it";
    EXPECT_EQ(RunSender({"Quovantero", SenderArg(c.first, 0, c.firstParam), SenderArg(kPlayScheduledTask, 0, 7)}),
              kChildOk);
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received[0].message, c.first);
    EXPECT_EQ(m_received[1].lParam, 7);
    crowd.clear();
  }
}

}  // namespace
