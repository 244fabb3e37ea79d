/*
 * Answers database update requests over HTTP with the XML tables a test has set up. Rows become a
 * document when the test sets them; it is kept under the table's name and found again by the
 * tableName in the query of a request. A fault kept beside the document decides whether it goes
 * out whole, damaged, cut short or not at all. Requests are answered on the connections' threads
 * while the test may still change the entries, so m_mutex guards them.
 */
#include "helpers/UpdateServer.h"

#include <algorithm>

namespace qvtest {

namespace {

constexpr char kConnectorPath[] = "/standalone/connection/DatabaseUpdateConnector.php";

// Goes through the text once, character by character, so the ampersand of a reference just written
// is not escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

struct Child {
  const char* name;
  std::string text;
};

// A child named in omit gets no element at all, while one with an empty text still gets an empty
// element, so a test can tell the two cases apart. ModifyType stands beside the row's element, not
// inside it, and is missing when modifyType is not set.
void AppendUpdate(std::string& out, const char* element, const std::vector<Child>& children,
                  const std::optional<int>& modifyType, const std::vector<std::string>& omit) {
  out += "<Update><";
  out += element;
  out += ">";
  for (const Child& c : children) {
    if (std::find(omit.begin(), omit.end(), c.name) != omit.end()) continue;
    out += "<" + std::string(c.name) + ">" + Escape(c.text) + "</" + c.name + ">";
  }
  out += "</";
  out += element;
  out += ">";
  if (modifyType) out += "<ModifyType>" + std::to_string(*modifyType) + "</ModifyType>";
  out += "</Update>\n";
}

std::string Num(long v) { return std::to_string(v); }

}  // namespace

// The URLs are made from sn and the comments from name; the other fields are the same in every
// row, so a test that needs them to differ changes them afterwards.
CStationRecord StationRow(const std::string& sn, const std::string& name) {
  CStationRecord r;
  r.StationSN = sn.c_str();
  r.CategorySN = "CSN0002";
  r.GenreID = 3;
  r.StationTypeSN = "ST1";
  r.PlayerTypeSN = "PT2";
  r.LanguageID = 1;
  r.CountryID = 5;
  r.StationName = name.c_str();
  r.WebURL = ("http://127.0.0.1/web/" + sn).c_str();
  r.StreamURL = ("mms://127.0.0.1/stream/" + sn).c_str();
  r.City = "Leeds";
  r.State = "West Yorkshire";
  r.Bandwidth = 300;
  r.QualityRank = 1;
  r.UserComments = ("Comments on " + name).c_str();
  r.IsUserDefined = 0;
  r.IsDeleted = 0;
  r.DeleteAt = "popular";
  r.LongStreamURL = ("http://127.0.0.1/long/" + sn).c_str();
  r.RetryCount = 2;
  r.StatusCode = 1;
  return r;
}

CBannerTargetRecord BannerRow(const std::string& sn, const std::string& url) {
  CBannerTargetRecord r;
  r.BannerTargetSN = sn.c_str();
  r.ZoneID = 2;
  r.BannerURL = url.c_str();
  r.BannerName = ("Banner " + sn).c_str();
  r.Frequency = 5;
  r.Refresh = 1;
  return r;
}

// Stations come before banners, each in the order given. A version or frequency that is not set
// leaves its attribute out, rather than writing a 0.
std::string UpdateDocument(const UpdateTable& table) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TableUpdate";
  if (table.version) out += " version=\"" + Num(*table.version) + "\"";
  if (table.autoUpdateFreq) out += " autoUpdateFreq=\"" + Num(*table.autoUpdateFreq) + "\"";
  out += ">\n";
  for (const StationUpdate& u : table.stations) {
    const CStationRecord& r = u.row;
    AppendUpdate(out, "Station",
                 {{"stationSN", r.StationSN.str()},
                  {"categorySN", r.CategorySN.str()},
                  {"genreID", Num(r.GenreID)},
                  {"stationTypeSN", r.StationTypeSN.str()},
                  {"playerTypeSN", r.PlayerTypeSN.str()},
                  {"languageID", Num(r.LanguageID)},
                  {"countryID", Num(r.CountryID)},
                  {"stationName", r.StationName.str()},
                  {"webURL", r.WebURL.str()},
                  {"streamURL", r.StreamURL.str()},
                  {"city", r.City.str()},
                  {"state", r.State.str()},
                  {"bandwidth", Num(r.Bandwidth)},
                  {"qualityRank", Num(r.QualityRank)},
                  {"userComments", r.UserComments.str()},
                  {"isUserDefined", Num(r.IsUserDefined)},
                  {"isDeleted", Num(r.IsDeleted)},
                  {"DeleteAt", r.DeleteAt.str()},
                  {"LongStreamURL", r.LongStreamURL.str()},
                  {"RetryCount", Num(r.RetryCount)},
                  {"StatusCode", Num(r.StatusCode)}},
                 u.modifyType, u.omit);
  }
  for (const BannerTargetUpdate& u : table.banners) {
    const CBannerTargetRecord& r = u.row;
    AppendUpdate(out, "BannerTarget",
                 {{"bannerTargetSN", r.BannerTargetSN.str()},
                  {"zoneID", Num(r.ZoneID)},
                  {"bannerURL", r.BannerURL.str()},
                  {"bannerName", r.BannerName.str()},
                  {"frequency", Num(r.Frequency)},
                  {"refresh", Num(r.Refresh)}},
                 u.modifyType, u.omit);
  }
  out += "</TableUpdate>\n";
  return out;
}

// The function keeps a pointer to this object, so the object must stay where it is for as long as
// the server can call it.
UpdateServer::UpdateServer() {
  m_http.ServeBy(kConnectorPath, [this](const HttpRequest& request) { return Answer(request); });
}

// Stop joins the connection threads, so no Answer is still using the entries or the mutex when
// they are destroyed.
UpdateServer::~UpdateServer() { m_http.Stop(); }

std::string UpdateServer::HostAndPort() const { return "127.0.0.1:" + std::to_string(m_http.Port()); }

std::string UpdateServer::ConnectorUrl() const { return m_http.Url(kConnectorPath); }

std::string UpdateServer::Url(const std::string& path) const { return m_http.Url(path); }

void UpdateServer::SetTable(const std::string& tableName, const UpdateTable& table) {
  SetRawAnswer(tableName, UpdateDocument(table));
}

// Replaces the body only: a fault set earlier for the table stays. SetTable and SetFault can
// therefore be called in either order.
void UpdateServer::SetRawAnswer(const std::string& tableName, const std::string& body) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (Entry& e : m_entries) {
    if (e.tableName == tableName) {
      e.body = body;
      return;
    }
  }
  m_entries.push_back({tableName, body, UpdateFault::None});
}

void UpdateServer::SetFault(const std::string& tableName, UpdateFault fault) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (Entry& e : m_entries) {
    if (e.tableName == tableName) {
      e.fault = fault;
      return;
    }
  }
  // A table not set up yet gets the document of a default UpdateTable, which a later SetTable
  // replaces while the fault remains.
  m_entries.push_back({tableName, UpdateDocument(UpdateTable{}), fault});
}

void UpdateServer::ServeBytes(const std::string& path, const std::string& bytes, const std::string& contentType) {
  m_http.Serve(path, HttpResponse::Text(bytes, contentType));
}

void UpdateServer::Serve(const std::string& path, const HttpResponse& response) { m_http.Serve(path, response); }

std::vector<HttpRequest> UpdateServer::ConnectorRequests() const {
  std::vector<HttpRequest> out;
  for (const HttpRequest& r : m_http.Requests())
    if (r.path == kConnectorPath) out.push_back(r);
  return out;
}

// Gives the value of the first pair with the name, just as it was sent, without decoding percent
// escapes. A name without "=" and a name that is absent both give "". For b in "/x?a=1&b=2" the
// first pass takes "a=1" from 0 to 3, the second "b=2" from 4 to the end, and the result is "2".
std::string UpdateServer::QueryValue(const HttpRequest& request, const std::string& name) {
  const size_t q = request.target.find('?');
  if (q == std::string::npos) return std::string();
  const std::string query = request.target.substr(q + 1);
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    const size_t eq = pair.find('=');
    // Without "=" eq is npos, and substr then takes the whole pair as the name.
    if (pair.substr(0, eq) == name) return eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    at = end + 1;
  }
  return std::string();
}

HttpResponse UpdateServer::Answer(const HttpRequest& request) {
  const std::string table = QueryValue(request, "tableName");
  // A table nobody set up is still answered with a well-formed document and no fault, not with an
  // error.
  std::string body = UpdateDocument(UpdateTable{});
  UpdateFault fault = UpdateFault::None;
  {
    // The lock lasts only while body and fault are copied; the answer is made from the copies, so
    // a change by the test meanwhile affects later requests only.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& e : m_entries) {
      if (e.tableName == table) {
        body = e.body;
        fault = e.fault;
      }
    }
  }
  switch (fault) {
    case UpdateFault::None: return HttpResponse::Text(body, "text/xml");
    // The broken text is the whole body of this response, so the transfer itself completes and the
    // damage shows only when the XML is parsed.
    case UpdateFault::MalformedXml: return HttpResponse::Text(body.substr(0, body.size() / 2) + "<Upd", "text/xml");
    case UpdateFault::ServerError:
      // The error body carries a version and a frequency of its own, so a client that reads it in
      // spite of the status would give itself away by taking over 99 or 1.
      return HttpResponse::Status(500, "<error version=\"99\" autoUpdateFreq=\"1\"><Update/></error>");
    case UpdateFault::Stalled: return HttpResponse::Stalled();
    case UpdateFault::Truncated: {
      HttpResponse r = HttpResponse::Text(body, "text/xml");
      // Here the full length is announced and the connection closes halfway: of 200 bytes only 100
      // arrive, so the transfer itself fails.
      r.truncateAfter = body.size() / 2;
      return r;
    }
  }
  return HttpResponse::Text(body, "text/xml");
}

}  // namespace qvtest
