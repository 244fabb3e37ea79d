// The engine's own set-up in the web module: the page command schemes, the pages' drawing, and
// the one off-the-record profile every page view uses. What must happen before the Qt
// application exists is done by the layer (web/WebSetUp.cpp).

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "web/HtmlView.h"
#include "webengine/WebPageView.h"

namespace qvweb {

namespace {

// The page commands travel as addresses of these schemes; no page is ever loaded from them.
const char* const kCommandSchemes[] = {"play", "app"};

// Every request of every page passes here: local files only from the allowed folders.
class CRequestFilter : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl& url = info.requestUrl();
    if (url.scheme() == "file" && !AfxWebIsLocalFileAllowed(url.toString().toUtf8().constData())) info.block(true);
  }
};

// A request that reaches a command scheme loads nothing: it ends as a stopped navigation, which
// leaves the document shown as it is (a refused request would show the engine's error page).
class CCommandSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestAborted); }
};

QPointer<QWebEngineProfile> g_profile;

// Pages make no peer connections: the engine's switch keeps their UDP off, but a connection over
// TCP to a relay server would still pass beside the request filter. Run in every frame before
// its own scripts.
const char kNoPeerConnections[] = R"((function () {
  for (const name of ["RTCPeerConnection", "webkitRTCPeerConnection"])
    Object.defineProperty(window, name, { value: undefined, writable: false, configurable: false });
})();)";

}  // namespace

void PrepareModule() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  // Before the engine starts, which reads the schemes it knows once.
  for (const char* name : kCommandSchemes) {
    if (QWebEngineUrlScheme::schemeByName(name).name() == name) continue;
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
  // Pages are drawn by the CPU into their window's backing store (see web/WebSetUp.cpp), unless
  // QT_QUICK_BACKEND says otherwise; before the first page makes its scene.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool IsCommandAddress(const QUrl& url) {
  for (const char* name : kCommandSchemes)
    if (url.scheme().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QWebEngineProfile* Profile() {
  if (g_profile) return g_profile;
  PrepareModule();
  // A profile without a storage name keeps nothing on disk.
  auto* profile = new QWebEngineProfile(QCoreApplication::instance());
  profile->setHttpCacheType(QWebEngineProfile::NoCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile->setSpellCheckEnabled(false);
  QWebEngineSettings* s = profile->settings();
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  // Pages may ask for windows, so that each request reaches the view, which refuses it.
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);  // within the allowed folders
  s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
  s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
  s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
  s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
  s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
  s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  profile->setUrlRequestInterceptor(new CRequestFilter(profile));
  QWebEngineScript noPeers;
  noPeers.setName("qv-no-peer-connections");
  noPeers.setSourceCode(kNoPeerConnections);
  noPeers.setInjectionPoint(QWebEngineScript::DocumentCreation);
  noPeers.setWorldId(QWebEngineScript::MainWorld);
  noPeers.setRunsOnSubFrames(true);
  profile->scripts()->insert(noPeers);
  for (const char* name : kCommandSchemes) profile->installUrlSchemeHandler(name, new CCommandSchemeHandler(profile));
  // Pages download nothing.
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                   [](QWebEngineDownloadRequest* request) { request->cancel(); });
  g_profile = profile;
  return profile;
}

}  // namespace qvweb
