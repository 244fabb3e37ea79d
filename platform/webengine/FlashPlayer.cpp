// The Flash control's player in the web module: the movie played by Ruffle in a page of its own
// (see media/FlashControl.h for what the control promises).
#include "media/FlashControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWidget>
#include <iterator>
#include <memory>

#include "webengine/FlashMovie.h"
#include "system/Module.h"
#include "ui/WindowImpl.h"
#include "web/HtmlView.h"
#include "web/WebModule.h"
#include "webengine/WebPageView.h"

namespace {

// The texts of the quality levels, by their numbers.
const char* const kQualityNames[] = {"Low", "High", "AutoLow", "AutoHigh", "Medium", "Best"};
// How often the control refreshes its view of the movie, in milliseconds.
const int kPollMs = 100;
// The movie's download: its largest size, the longest pause in its bytes and its whole time.
const qint64 kMaxMovieBytes = (qint64)qvflash::kMaxMovieBytes;
const int kStallMs = 10000;
const int kDownloadMs = 60000;
// What of a movie's start is read for its header before the rest has come.
const qint64 kHeaderBytes = 4096;

// The folder with the page, the bridge and the player's files: "flash" beside the program (the
// program folder's, else the executable's or its parent's, as a test binary one level down).
QString FlashFolder() {
  QStringList candidates = {QString::fromUtf8(AfxGetModuleFolder().GetString()) + "flash",
                            QCoreApplication::applicationDirPath() + "/flash",
                            QCoreApplication::applicationDirPath() + "/../flash"};
  for (const QString& c : candidates)
    if (QFileInfo::exists(c + "/FlashControl.html")) return QDir(c).canonicalPath();
  return QString();
}

// What the bridge movie takes over from the movie it plays: in Flash the first movie loaded sets
// the stage's size, frame rate and background for every movie loaded into it.
using qvflash::MovieHeader;

// The stage a bridge is kept for: its size and frame rate.
QString StageKey(const MovieHeader& h) {
  return QString("%1,%2,%3,%4,%5").arg(h.rect[0]).arg(h.rect[1]).arg(h.rect[2]).arg(h.rect[3]).arg(h.frameRate);
}

// What the bridge shows a movie with: its background and stage rectangle in pixels.
QString ShowArgs(const MovieHeader& h) {
  return QString("[%1,%2,%3,%4,%5]")
      .arg(h.background < 0 ? 0 : h.background)
      .arg(h.rect[0] / 20.0)
      .arg(h.rect[2] / 20.0)
      .arg(h.rect[1] / 20.0)
      .arg(h.rect[3] / 20.0);
}

// The bridge movie with the header values of the movie it plays. Our SWF writer puts the stage
// rectangle in 31-bit fields right after the file header, then the frame rate, and the
// background colour in the third tag.
QByteArray BridgeFor(const QByteArray& bridge, const MovieHeader& h) {
  const int kRect = 8, kRectBytes = 17, kColour = kRect + kRectBytes + 4 + 6 + 2;
  if (bridge.size() < kColour + 3 || !bridge.startsWith("FWS")) return bridge;
  QByteArray out = bridge;
  std::vector<int> bits;
  for (int i = 4; i >= 0; --i) bits.push_back((31 >> i) & 1);
  for (int32_t v : h.rect)
    for (int i = 30; i >= 0; --i) bits.push_back(((uint32_t)v >> i) & 1);
  bits.resize(kRectBytes * 8, 0);
  for (int b = 0; b < kRectBytes; ++b) {
    int byte = 0;
    for (int i = 0; i < 8; ++i) byte = byte << 1 | bits[b * 8 + i];
    out[kRect + b] = (char)byte;
  }
  out[kRect + kRectBytes] = (char)(h.frameRate & 0xFF);
  out[kRect + kRectBytes + 1] = (char)(h.frameRate >> 8);
  if (h.background >= 0) {
    out[kColour] = (char)(h.background >> 16);
    out[kColour + 1] = (char)(h.background >> 8);
    out[kColour + 2] = (char)h.background;
  }
  return out;
}

// The movie's address: a URL as given, a local path as a file address; empty for anything the
// control does not open.
QUrl MovieUrl(const CString& movie) {
  QString text = QString::fromUtf8(movie.GetString()).trimmed();
  if (text.isEmpty()) return QUrl();
  if (text.startsWith('/')) return QUrl::fromLocalFile(QDir::cleanPath(text.replace('\\', '/')));
  QUrl url(text);
  QString scheme = url.scheme().toLower();
  if (scheme == "http" || scheme == "https" || scheme == "file") return url;
  return QUrl();
}

// Whether an address the engine gives is the control's page (its own encoding of the path may
// differ from ours).
bool IsPage(const QUrl& url, const QUrl& page) {
  return url.isLocalFile() && QDir::cleanPath(url.toLocalFile()) == QDir::cleanPath(page.toLocalFile());
}

// The page loads only its own folder's files and the movie the control hands it; it reaches no
// network at all (the control downloads the movie from its own address).
class Filter : public QWebEngineUrlRequestInterceptor {
 public:
  explicit Filter(QString folder) : m_folder(std::move(folder)) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    bool allowed = scheme == "blob" || scheme == "data";
    if (!allowed && scheme == "file" && !m_folder.isEmpty()) {
      QString path = QDir::cleanPath(url.toLocalFile());
      allowed = path.startsWith(m_folder + "/");
    }
    info.block(!allowed);
  }

 private:
  QString m_folder;
};

// Forwards the input over the page to the control's own window, so that its host sees it as
// its messages (and pre-translates them) as over any other control.
class InputForwarder : public QObject {
 public:
  InputForwarder(HWND hWnd, QWidget* view) : m_hWnd(hWnd), m_view(view) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ChildAdded: {
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) child->installEventFilter(this);
        return false;
      }
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease: break;
      default: return false;
    }
    QvWindow* w = qvui::Lookup(m_hWnd);
    auto* source = qobject_cast<QWidget*>(watched);
    if (!w || !w->widget || !source || m_busy) return false;
    m_busy = true;
    bool swallowed = false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(event);
      QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
      swallowed = qvui::BridgeEvent(w->widget, &copy);
    } else {
      auto* m = static_cast<QMouseEvent*>(event);
      QPointF local = w->widget->mapFromGlobal(m->globalPosition().toPoint());
      QMouseEvent copy(m->type(), local, m->globalPosition(), m->button(), m->buttons(), m->modifiers());
      qvui::BridgeEvent(w->widget, &copy);
      // The engine shows no menu of its own: the right button is the host's.
      swallowed = m->button() == Qt::RightButton || (m->buttons() & Qt::RightButton);
    }
    m_busy = false;
    return swallowed;
  }

 private:
  HWND m_hWnd;
  QPointer<QWidget> m_view;
  bool m_busy = false;
};

// What the page last told, with the commands since applied.
struct Snapshot {
  bool ready = false;
  bool failed = false;
  long currentFrame = 0;  // 0-based
  long totalFrames = 0;
  long framesLoaded = 0;
  long bytesLoaded = 0;
  long bytesTotal = 0;
  bool playing = false;
};

struct FlashCore {
  class CFlashControl* owner = nullptr;
};

class CFlashControl : public COleControlStandIn {
 public:
  explicit CFlashControl(HWND hWnd) : m_hWnd(hWnd), m_core(std::make_shared<FlashCore>()) { m_core->owner = this; }

  ~CFlashControl() override {
    m_core->owner = nullptr;
    delete m_reply.data();
    delete m_network;
    DropPage();
  }

  HRESULT Invoke(DISPID dispid, WORD wFlags, const std::vector<AFX_EVENTPARAM>& params,
                 AFX_EVENTPARAM* pResult) override {
    const bool put = wFlags & DISPATCH_PROPERTYPUT;
    auto arg = [&](size_t i) -> long { return i < params.size() ? params[i].lVal : 0; };
    auto out = [&](long v) {
      if (pResult) {
        pResult->vt = VT_I4;
        pResult->lVal = v;
      }
    };
    switch (dispid) {
      case DISPID_FLASH_READYSTATE:
        if (put) return Unanswered(pResult);
        out(ReadyState());
        break;
      case DISPID_FLASH_TOTALFRAMES:
        if (put) return Unanswered(pResult);
        out(Failed() ? -1 : m_snap.totalFrames);
        break;
      case DISPID_FLASH_CURRENTFRAME: out(CurrentFrame()); break;
      case DISPID_FLASH_FRAMENUM:
        if (put)
          GotoFrame(arg(0));
        else
          out(CurrentFrame());
        break;
      case DISPID_FLASH_PERCENTLOADED: out(PercentLoaded()); break;
      case DISPID_FLASH_ISPLAYING: out(m_snap.playing && !Failed() ? 1 : 0); break;
      case DISPID_FLASH_PLAYING:
        if (!put)
          out(m_snap.playing && !Failed() ? 1 : 0);
        else if (arg(0))
          Play();
        else
          Stop();
        break;
      case DISPID_FLASH_FRAMELOADED: out(!Failed() && arg(0) >= 0 && arg(0) < m_snap.framesLoaded ? 1 : 0); break;
      case DISPID_FLASH_MOVIE:
        if (put) {
          SetMovie(params.empty() ? CString() : params[0].strVal);
        } else if (pResult) {
          pResult->vt = VT_BSTR;
          pResult->strVal = m_movie;
        }
        break;
      case DISPID_FLASH_FLASHVARS:
        if (put) {
          m_flashVars = params.empty() ? CString() : params[0].strVal;
        } else if (pResult) {
          pResult->vt = VT_BSTR;
          pResult->strVal = m_flashVars;
        }
        break;
      case DISPID_FLASH_QUALITY:
        if (put) {
          m_quality = arg(0);
          Command(QString("fx.setQuality(%1)").arg(m_quality));
        } else {
          out(m_quality);
        }
        break;
      case DISPID_FLASH_LOOP:
        if (put) {
          m_loop = arg(0) != 0;
          Command(QString("fx.setLoop(%1)").arg(m_loop ? "true" : "false"));
        } else {
          out(m_loop ? 1 : 0);
        }
        break;
      case DISPID_FLASH_QUALITY2:
        if (!put) {
          if (pResult) {
            pResult->vt = VT_BSTR;
            pResult->strVal = kQualityNames[m_quality >= 0 && m_quality < (long)std::size(kQualityNames) ? m_quality : 1];
          }
          break;
        }
        for (long q = 0; q < (long)std::size(kQualityNames); ++q) {
          if (params.empty() || params[0].strVal.CompareNoCase(kQualityNames[q]) != 0) continue;
          m_quality = q;
          Command(QString("fx.setQuality(%1)").arg(m_quality));
          return S_OK;
        }
        return Unanswered(pResult);
      case DISPID_FLASH_BACKGROUNDCOLOR:
        if (put) return Unanswered(pResult);
        out(Failed() ? -1 : m_background);
        break;
      case DISPID_FLASH_MENU:
        if (put) return Unanswered(pResult);
        out(0);
        break;
      case DISPID_FLASH_PLAY: Play(); break;
      case DISPID_FLASH_STOP:
      case DISPID_FLASH_STOPPLAY: Stop(); break;
      case DISPID_FLASH_GOTOFRAME: GotoFrame(arg(0)); break;
      case DISPID_FLASH_BACK: GotoFrame(CurrentFrame() > 0 ? CurrentFrame() - 1 : 0); break;
      case DISPID_FLASH_FORWARD: GotoFrame(CurrentFrame() + 1); break;
      case DISPID_FLASH_REWIND: GotoFrame(0); break;
      case DISPID_FLASH_LOADMOVIE:
        if (arg(0) != 0 || params.size() < 2) return Unanswered(pResult);
        SetMovie(params[1].strVal);
        break;
      // The movie's root is the only target the bridge reaches.
      case DISPID_FLASH_TPLAY:
      case DISPID_FLASH_TSTOPPLAY:
      case DISPID_FLASH_TGOTOFRAME:
      case DISPID_FLASH_TCURRENTFRAME:
        if (params.empty() || (params[0].strVal != "/" && params[0].strVal.CompareNoCase("_level0") != 0))
          return Unanswered(pResult);
        if (dispid == DISPID_FLASH_TPLAY) Play();
        if (dispid == DISPID_FLASH_TSTOPPLAY) Stop();
        if (dispid == DISPID_FLASH_TGOTOFRAME) GotoFrame(arg(1));
        if (dispid == DISPID_FLASH_TCURRENTFRAME) out(CurrentFrame());
        break;
      case DISPID_FLASH_ENFORCELOCALSECURITY: break;
      // What the player behind the page cannot do or tell.
      case DISPID_FLASH_SETZOOMRECT:
      case DISPID_FLASH_ZOOM:
      case DISPID_FLASH_PAN:
      case DISPID_FLASH_SCALEMODE:
      case DISPID_FLASH_ALIGNMODE:
      case DISPID_FLASH_FLASHVERSION:
      case DISPID_FLASH_WMODE:
      case DISPID_FLASH_SALIGN:
      case DISPID_FLASH_BASE:
      case DISPID_FLASH_SCALE:
      case DISPID_FLASH_DEVICEFONT:
      case DISPID_FLASH_EMBEDMOVIE:
      case DISPID_FLASH_BGCOLOR:
      case DISPID_FLASH_TGOTOLABEL:
      case DISPID_FLASH_TCURRENTLABEL:
      case DISPID_FLASH_SETVARIABLE:
      case DISPID_FLASH_GETVARIABLE:
      case DISPID_FLASH_TSETPROPERTY:
      case DISPID_FLASH_TGETPROPERTY:
      case DISPID_FLASH_TCALLFRAME:
      case DISPID_FLASH_TCALLLABEL:
      case DISPID_FLASH_TSETPROPERTYNUM:
      case DISPID_FLASH_TGETPROPERTYNUM:
      case DISPID_FLASH_SWREMOTE:
      case DISPID_FLASH_ALLOWSCRIPTACCESS:
      case DISPID_FLASH_TGETPROPERTYASNUMBER:
      case DISPID_FLASH_MOVIEDATA:
      case DISPID_FLASH_INLINEDATA:
      case DISPID_FLASH_SEAMLESSTABBING:
      case DISPID_FLASH_PROFILE:
      case DISPID_FLASH_PROFILEADDRESS:
      case DISPID_FLASH_PROFILEPORT:
      case DISPID_FLASH_CALLFUNCTION:
      case DISPID_FLASH_SETRETURNVALUE:
      case DISPID_FLASH_DISABLELOCALSECURITY:
      case DISPID_FLASH_ALLOWNETWORKING:
      case DISPID_FLASH_ALLOWFULLSCREEN: return Unanswered(pResult);
      default: return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

 private:
  // A member this player does not carry out: nothing happens, and the answer is the failure value
  // whichever kind the caller reads (-1 as a number, empty as a text).
  static HRESULT Unanswered(AFX_EVENTPARAM* pResult) {
    if (pResult) {
      pResult->vt = VT_EMPTY;
      pResult->lVal = -1;
      pResult->strVal.Empty();
    }
    return E_NOTIMPL;
  }

  bool Failed() const {
    return !m_movie.IsEmpty() && (m_badMovie || m_consoleFailed || m_snap.failed || m_engineFailed || m_pageBroken);
  }

  long ReadyState() const {
    if (m_movie.IsEmpty()) return FLASH_READYSTATE_COMPLETE;
    if (Failed()) return FLASH_READYSTATE_UNINITIALIZED;
    return m_snap.totalFrames > 0 ? FLASH_READYSTATE_COMPLETE : FLASH_READYSTATE_LOADING;
  }

  long CurrentFrame() const { return Failed() ? -1 : m_snap.currentFrame; }

  long PercentLoaded() const {
    if (Failed()) return -1;
    if (m_movie.IsEmpty()) return 100;
    if (m_snap.bytesTotal <= 0) return m_expected > 0 ? (long)(m_received * 100 / m_expected) * 9 / 10 : 0;
    long p = (long)((double)m_snap.bytesLoaded * 100.0 / (double)m_snap.bytesTotal);
    return p < 0 ? 0 : p > 100 ? 100 : p;
  }

  void SetMovie(const CString& movie) {
    m_movie = movie;
    m_snap = Snapshot();
    m_badMovie = false;
    m_consoleFailed = false;
    m_background = -1;
    m_received = 0;
    m_expected = 0;
    ++m_load;
    delete m_reply.data();
    if (movie.IsEmpty()) {
      if (m_view) Command("fx.unload()");
      return;
    }
    QUrl url = MovieUrl(movie);
    // A page that is no longer the one the control made (a movie broke it, its process ended)
    // never plays the next movie: that one gets a new page.
    if (m_pageBroken) DropPage();
    if (!url.isValid() || url.isEmpty() || !Engine()) {
      m_badMovie = true;
      return;
    }
    Command("fx.unload()");
    if (url.isLocalFile()) {
      QFile file(url.toLocalFile());
      QByteArray bytes;
      if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxMovieBytes) bytes = file.read(kMaxMovieBytes);
      OnMovieBytes(m_load, bytes);
      return;
    }
    Download(url);
  }

  // The movie over HTTP: bounded in size and time, only a 2xx answer counts.
  void Download(const QUrl& url) {
    if (!m_network) m_network = new QNetworkAccessManager();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kStallMs);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    uint64_t load = m_load;
    std::weak_ptr<FlashCore> core = m_core;
    QTimer::singleShot(kDownloadMs, reply, [reply] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [core, load, reply](qint64 got, qint64 total) {
      auto c = core.lock();
      if (!c || !c->owner || c->owner->m_load != load) return;
      if (got > kMaxMovieBytes || total > kMaxMovieBytes) {
        reply->abort();
        return;
      }
      c->owner->m_received = got;
      c->owner->m_expected = total;
    });
    // The header at the start of an uncompressed movie lets the page start a bridge of its stage
    // while the rest comes.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [core, load, reply] {
      auto c = core.lock();
      if (!c || !c->owner || c->owner->m_load != load || c->owner->m_prepared == load) return;
      QByteArray start = reply->peek(kHeaderBytes);
      MovieHeader header;
      if (start.size() < 32 || !start.startsWith("FWS") ||
          !qvflash::ReadMovie(std::string_view(start.constData(), start.size()), qvflash::MovieExtent::Start,
                              &header))
        return;
      c->owner->m_prepared = load;
      if (c->owner->m_bridge.isEmpty()) return;
      c->owner->Command("fx.prepare(\"" + QString::fromLatin1(BridgeFor(c->owner->m_bridge, header).toBase64()) +
                        "\", \"" + StageKey(header) + "\")");
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [core, load, reply] {
      reply->deleteLater();
      auto c = core.lock();
      if (!c || !c->owner || c->owner->m_load != load) return;
      int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      QByteArray bytes;
      if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) bytes = reply->readAll();
      c->owner->OnMovieBytes(load, bytes);
    });
  }

 public:
  void OnMovieBytes(uint64_t load, const QByteArray& file) {
    if (load != m_load) return;
    // Only a whole, sound movie reaches the player, and uncompressed: the control inflates a
    // compressed one itself, within its bounds, so that the player never inflates anything.
    MovieHeader header;
    std::string plain;
    if (file.size() < 8 || file.size() > kMaxMovieBytes ||
        !qvflash::ReadMovie(std::string_view(file.constData(), file.size()), qvflash::MovieExtent::Whole, &header,
                            &plain) ||
        m_bridge.isEmpty()) {
      m_badMovie = true;
      return;
    }
    const QByteArray bytes = plain.empty() ? file : QByteArray(plain.data(), (qsizetype)plain.size());
    m_received = m_expected = bytes.size();
    m_background = header.background;
    Command("fx.loadData(\"" + QString::fromLatin1(BridgeFor(m_bridge, header).toBase64()) + "\", \"" +
            QString::fromLatin1(bytes.toBase64()) + "\", \"" + StageKey(header) + "\", " + ShowArgs(header) + ")");
    Command(QString("fx.setLoop(%1)").arg(m_loop ? "true" : "false"));
    Command(QString("fx.setQuality(%1)").arg(m_quality));
  }

 private:
  void Play() {
    if (m_movie.IsEmpty()) return;
    m_snap.playing = m_snap.totalFrames > 0;
    // Given while the movie loads, as far as the control has seen, a Play leaves the movie to its
    // first frame, which the page may have run by now: a movie that stops there stays stopped.
    Command(m_snap.totalFrames > 0 ? "fx.play()" : "fx.play(true)");
  }

  void Stop() {
    m_snap.playing = false;
    Command("fx.stop()");
  }

  void GotoFrame(long n) {
    if (n < 0) return;
    if (m_snap.totalFrames > 0 && n >= m_snap.totalFrames) n = m_snap.totalFrames - 1;
    m_snap.currentFrame = n;
    m_snap.playing = false;
    Command(QString("fx.gotoFrame(%1)").arg(n));
  }

  // Commands go to the page in order, once it is there; a view the page sent before a command
  // is stale and dropped.
  void Command(const QString& script) {
    ++m_commands;
    if (!m_view) return;
    if (!m_pageReady) {
      m_queued.push_back(script);
      return;
    }
    m_view->page()->runJavaScript(script);
  }

  void Poll() {
    if (!m_view || !m_pageReady || m_pageBroken || m_movie.IsEmpty()) return;
    std::weak_ptr<FlashCore> core = m_core;
    uint64_t asked = m_commands, page = m_pages;
    m_view->page()->runJavaScript("fx.poll()", [core, asked, page](const QVariant& v) {
      auto c = core.lock();
      if (!c || !c->owner || c->owner->m_pages != page) return;
      c->owner->OnPoll(asked, v);
    });
  }

 public:
  void OnPoll(uint64_t asked, const QVariant& answer) {
    // Only the page's own poll tells that the page and its player are as the control made them.
    const QVariantMap m = answer.toMap();
    if (answer.typeId() != QMetaType::QVariantMap || !m.value("page").toBool()) {
      m_pageBroken = true;
      return;
    }
    if (asked != m_commands) return;
    Snapshot s;
    s.ready = m.value("ready").toBool();
    s.failed = m.value("failed").toBool();
    long cf = (long)m.value("cf").toDouble();
    s.currentFrame = cf > 0 ? cf - 1 : 0;
    s.totalFrames = (long)m.value("tf").toDouble();
    s.framesLoaded = (long)m.value("fl").toDouble();
    s.bytesLoaded = (long)m.value("bl").toDouble();
    s.bytesTotal = (long)m.value("bt").toDouble();
    s.playing = m.value("playing").toBool();
    m_snap = s;
  }

 private:
  bool Engine() {
    if (m_view) return true;
    if (m_engineFailed) return false;
    QvWindow* w = qvui::Lookup(m_hWnd);
    if (m_folder.isEmpty()) m_folder = FlashFolder();
    if (!w || !w->widget || m_folder.isEmpty()) {
      m_engineFailed = true;
      return false;
    }
    const QString folder = m_folder;
    // The page and the player's files are the program's own, in the one folder pages may read.
    AfxWebAllowLocalFolder(folder.toUtf8().constData());
    if (m_bridge.isEmpty()) {
      QFile bridge(folder + "/bridge.swf");
      if (bridge.open(QIODevice::ReadOnly)) m_bridge = bridge.read(1024 * 1024);
    }
    const QUrl pageUrl = QUrl::fromLocalFile(folder + "/FlashControl.html");
    ++m_pages;
    auto* view = new qvweb::CWebPageView(w->widget);
    m_view = view;
    m_filter = new Filter(folder);
    view->page()->setUrlRequestInterceptor(m_filter);
    // The page goes nowhere but where the control opens it: a movie's getURL into the page (to
    // a command, a file, a web address) is refused and leaves the page as it is.
    view->Page()->onNavigation = [pageUrl](const QUrl& url, const QList<QUrl>&, QWebEnginePage::NavigationType type,
                                           bool isMainFrame) {
      return isMainFrame && type == QWebEnginePage::NavigationTypeTyped && IsPage(url, pageUrl);
    };
    QWebEngineSettings* settings = view->page()->settings();
    // The page is local and reaches nothing but its own folder.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setGeometry(0, 0, w->widget->width(), w->widget->height());
    m_forwarder = new InputForwarder(m_hWnd, view);
    view->installEventFilter(m_forwarder);
    // The page follows the control's size.
    m_resizer = new Resizer(view);
    w->widget->installEventFilter(m_resizer);
    view->show();
    std::weak_ptr<FlashCore> core = m_core;
    QObject::connect(view, &QWebEngineView::loadFinished, view, [core](bool ok) {
      auto c = core.lock();
      if (c && c->owner) c->owner->OnPageLoaded(ok);
    });
    auto broken = [core] {
      auto c = core.lock();
      if (c && c->owner) c->owner->m_pageBroken = true;
    };
    QObject::connect(view->page(), &QWebEnginePage::renderProcessTerminated, view, broken);
    QObject::connect(view->page(), &QWebEnginePage::urlChanged, view, [broken, pageUrl](const QUrl& url) {
      if (!IsPage(url, pageUrl)) broken();
    });
    view->Page()->onConsoleMessage = [core](QWebEnginePage::JavaScriptConsoleMessageLevel level, const QString& text,
                                            int, const QString&) {
      auto c = core.lock();
      if (c && c->owner) c->owner->OnConsole(level, text);
    };
    m_timer = new QTimer();
    m_timer->setInterval(kPollMs);
    QObject::connect(m_timer, &QTimer::timeout, [core] {
      auto c = core.lock();
      if (c && c->owner) c->owner->Poll();
    });
    m_timer->start();
    view->Open(pageUrl);
    return true;
  }

  // Lets go of the page and everything made with it; the next movie makes a new one.
  void DropPage() {
    delete m_timer;
    m_timer = nullptr;
    delete m_view.data();
    delete m_forwarder;
    delete m_filter;
    delete m_resizer;
    m_forwarder = nullptr;
    m_filter = nullptr;
    m_resizer = nullptr;
    m_pageReady = false;
    m_pageBroken = false;
    m_queued.clear();
  }

 public:
  void OnPageLoaded(bool ok) {
    if (m_pageReady || !ok) {
      // Any other end of a load means the page shown is no longer the control's.
      if (!ok) m_pageBroken = true;
      return;
    }
    m_pageReady = true;
    for (const QString& s : m_queued) m_view->page()->runJavaScript(s);
    m_queued.clear();
  }

  void OnConsole(QWebEnginePage::JavaScriptConsoleMessageLevel level, const QString& text) {
    // The player says only on its console that a movie could not be read.
    if (level == QWebEnginePage::ErrorMessageLevel &&
        (text.contains("Status is not OK") || text.contains("Failed to fetch") || text.contains("panic")))
      m_consoleFailed = true;
  }

 private:
  class Resizer : public QObject {
   public:
    explicit Resizer(QWidget* view) : m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize && m_view) {
        auto* host = static_cast<QWidget*>(watched);
        m_view->setGeometry(0, 0, host->width(), host->height());
      }
      return false;
    }

   private:
    QPointer<QWidget> m_view;
  };

  HWND m_hWnd;
  std::shared_ptr<FlashCore> m_core;
  QPointer<qvweb::CWebPageView> m_view;
  Filter* m_filter = nullptr;
  InputForwarder* m_forwarder = nullptr;
  Resizer* m_resizer = nullptr;
  QTimer* m_timer = nullptr;
  QString m_folder;
  bool m_pageReady = false;
  bool m_pageBroken = false;  // the page is no longer the one the control made
  uint64_t m_pages = 0;       // the pages made; a poll's answer carries the count of its own
  bool m_engineFailed = false;
  bool m_badMovie = false;
  uint64_t m_load = 0;  // the movies given; a download's result carries the count of its own
  uint64_t m_prepared = 0;  // the movie whose bridge the page was asked to start early
  qint64 m_received = 0;
  qint64 m_expected = 0;
  QNetworkAccessManager* m_network = nullptr;
  QPointer<QNetworkReply> m_reply;
  QByteArray m_bridge;
  bool m_consoleFailed = false;
  std::vector<QString> m_queued;
  uint64_t m_commands = 0;
  Snapshot m_snap;
  CString m_movie;
  CString m_flashVars;
  long m_quality = 1;
  int m_background = -1;  // the movie's own, 0xRRGGBB
  bool m_loop = true;
};

}  // namespace

namespace qvweb {

COleControlStandIn* NewFlashControl(HWND hWnd) { return new CFlashControl(hWnd); }

}  // namespace qvweb
