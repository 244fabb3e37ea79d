// What the web engine needs before the Qt application exists (the sandbox when running as root,
// the switches that keep the engine from reaching any address on its own, the variable its start
// writes, the pages' drawing without a GL context, its start's notices kept off stderr), and the
// folders whose files pages may open.
// The engine itself is the web module's (WebModule.h), loaded later.

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "ui/WinApp.h"
#include "web/HtmlView.h"

namespace qvweb {

namespace {

// Switches for the engine's browser process: no background requests (updates, safe browsing,
// reliability reports), so that only the pages themselves reach the network; and no peer
// connection of a page sends over UDP, which the request filter never sees.
const char* const kEngineSwitches =
    "--disable-background-networking --disable-component-update --disable-domain-reliability "
    "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";

// The engine writes this variable (always "true") while it starts, and the program's other
// threads read the environment meanwhile (the sound device read the sound server's settings from
// it). A variable that is new makes the C library move the environment's table and free the old
// one under such a reader; one that is there already is replaced in place.
const char kEngineStartVariable[] = "force_s3tc_enable";

// Read by the message handler, on any thread.
std::atomic<bool> g_glIntegrationSet{false};
std::atomic<bool> g_sandboxTurnedOff{false};
std::atomic<bool> g_glTurnedOff{false};
std::atomic<bool> g_engineLog{false};
QtMessageHandler g_previousHandler = nullptr;

// The engine's start tells what it found: its context's parameters, the sandbox off as asked, no
// GL backend where the pages are drawn by the CPU as meant. Nothing is wrong then, so stderr
// stays quiet unless QUOVANTERO_WEB_LOG=1 asks for the engine's messages.
bool IsEngineStartNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const char* category = context.category ? context.category : "";
  if (std::strcmp(category, "qt.webenginecontext") == 0) return type == QtInfoMsg || type == QtDebugMsg;
  if (std::strcmp(category, "default") != 0) return false;
  if (g_sandboxTurnedOff && type == QtInfoMsg && message.trimmed() == "Sandboxing disabled by user.") return true;
  if (g_glTurnedOff && type == QtWarningMsg && message.trimmed() == "No suitable graphics backend found") return true;
  // While the application is made without the GL integration, the attempts to make the shared GL
  // context fail as meant.
  return g_glIntegrationSet && type == QtWarningMsg && message.contains("Cannot create platform OpenGL context");
}

void WithoutEngineNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!g_engineLog && IsEngineStartNotice(type, context, message)) return;
  if (g_previousHandler) g_previousHandler(type, context, message);
  else qt_message_output(type, context, message);
}

void PrepareEngine() {
  // The engine's sandbox cannot run as root: only then it is switched off.
  if (geteuid() == 0) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    g_sandboxTurnedOff = true;
  }
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains(kEngineSwitches)) {
    if (!flags.isEmpty()) flags += ' ';
    flags += kEngineSwitches;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
  // Set before any thread starts, to what the engine's start sets it to.
  if (!qEnvironmentVariableIsSet(kEngineStartVariable)) qputenv(kEngineStartVariable, "true");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Pages are drawn by the CPU (the module sets Qt Quick's software scene graph) and put into
  // their window's backing store with its other widgets. Drawn through the GL, a page makes its
  // whole top-level window composed by the GL at every repaint, which on a software GL (a virtual
  // machine, a remote display) costs each play of a station some 130 ms. QT_QUICK_BACKEND, when
  // set, still decides. Pages drawn by the CPU need no GL context, but the application would make
  // its shared one while it is made, some 50 ms before the first window can show (more on a
  // software GL). Without the GL integration of the window system none is made; it is ours only
  // while the application is made, so that the programs the player starts see the user's
  // environment.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    g_glIntegrationSet = true;
    g_glTurnedOff = true;
  }
  g_engineLog = qgetenv("QUOVANTERO_WEB_LOG") == "1";
  // The hook runs for each application made: the handler goes in once.
  const QtMessageHandler previous = qInstallMessageHandler(WithoutEngineNotices);
  if (previous != WithoutEngineNotices) g_previousHandler = previous;
}

void EngineApplicationMade() {
  if (!g_glIntegrationSet) return;
  qunsetenv("QT_XCB_GL_INTEGRATION");
  g_glIntegrationSet = false;
}

// Every program that links the layer holds this object (it is linked whole), so every one, the
// benchmarks' bare web views too, starts its engine with these switches.
const bool g_prepared = AfxRegisterApplicationHook(PrepareEngine, FALSE) &&
                        AfxRegisterApplicationHook(EngineApplicationMade, TRUE);

std::mutex g_foldersMutex;
std::vector<QString> g_folders;  // canonical, each ending with "/"

// The path with every link and "." or ".." resolved; a file that does not exist yet is resolved by
// its folder. Empty when even the folder does not exist.
QString ResolvedPath(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(0))) return QString();
  QFileInfo file(path);
  if (file.exists()) return file.canonicalFilePath();
  QString name = file.fileName();
  if (name.isEmpty() || name == "." || name == "..") return QString();
  QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
  if (folder.isEmpty()) return QString();
  return folder + '/' + name;
}

// The local path of a path or plain file address; empty for anything else.
QString LocalPathOf(const QString& text) {
  if (text.startsWith('/')) return text;
  QUrl url(text);
  if (!url.isValid() || url.scheme().compare("file", Qt::CaseInsensitive) != 0) return QString();
  if (url.host().compare("localhost", Qt::CaseInsensitive) == 0) url.setHost(QString());
  if (!url.host().isEmpty()) return QString();
  return url.toLocalFile();
}

bool IsUnder(const QString& resolved, QString folder) {
  if (resolved.isEmpty() || folder.isEmpty()) return false;
  if (!folder.endsWith('/')) folder += '/';
  return resolved.startsWith(folder);
}

bool LocalFileAllowed(const QString& path) {
  QString canonical = ResolvedPath(path);
  if (canonical.isEmpty()) return false;
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  for (const QString& folder : g_folders)
    if (IsUnder(canonical, folder)) return true;
  return false;
}

}  // namespace

}  // namespace qvweb

void AfxWebAllowLocalFolder(LPCSTR lpszFolder) {
  if (!lpszFolder || !*lpszFolder) return;
  QString folder = QFileInfo(QString::fromUtf8(lpszFolder)).canonicalFilePath();
  if (folder.isEmpty()) return;
  if (!folder.endsWith('/')) folder += '/';
  std::lock_guard<std::mutex> lock(qvweb::g_foldersMutex);
  for (const QString& f : qvweb::g_folders)
    if (f == folder) return;
  qvweb::g_folders.push_back(folder);
}

BOOL AfxWebIsLocalFileAllowed(LPCSTR lpszPathOrFileURL) {
  if (!lpszPathOrFileURL) return FALSE;
  QString path = qvweb::LocalPathOf(QString::fromUtf8(lpszPathOrFileURL));
  return !path.isEmpty() && qvweb::LocalFileAllowed(path);
}

BOOL AfxWebIsLocalFileUnder(LPCSTR lpszPathOrFileURL, LPCSTR lpszFolder) {
  if (!lpszPathOrFileURL || !lpszFolder) return FALSE;
  QString path = qvweb::LocalPathOf(QString::fromUtf8(lpszPathOrFileURL));
  QString folder = QFileInfo(QString::fromUtf8(lpszFolder)).canonicalFilePath();
  return qvweb::IsUnder(qvweb::ResolvedPath(path), folder);
}
