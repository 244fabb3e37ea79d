// A loopback update server for tests: answers the table-update connector with documents built
// from fixture catalogues (Station and BannerTarget rows, a version and an interval per table),
// can answer badly on purpose, and serves any other path with fixed bytes (the live update's
// page, an installer, a package and its signature).
//
//   qvtest::UpdateServer server;
//   qvtest::UpdateTable stations;
//   stations.version = 12;
//   stations.stations.push_back(qvtest::StationRow("SSN001", "New channel"));
//   server.SetTable("Station", stations);
//   server.SetFault("BannerTarget", qvtest::UpdateFault::ServerError);
//   ... updater.FetchStationUpdates(server.ConnectorUrl().c_str(), "", "-1") ...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/BannerTargetRecord.h"
#include "database/StationRecord.h"
#include "helpers/HttpTestServer.h"

namespace qvtest {

// One "Update" element. modifyType: 0 insert or update, 1 update only, other values are ignored
// by the client; std::nullopt leaves the element out. Children named in omit are left out.
struct StationUpdate {
  CStationRecord row;
  std::optional<int> modifyType = 0;
  std::vector<std::string> omit;
};

struct BannerTargetUpdate {
  CBannerTargetRecord row;
  std::optional<int> modifyType = 0;
  std::vector<std::string> omit;
};

// The answer for one table: the root's "version" and "autoUpdateFreq" (nullopt leaves the
// attribute out) and the rows.
struct UpdateTable {
  std::optional<long> version = 1;
  std::optional<long> autoUpdateFreq = 3600;
  std::vector<StationUpdate> stations;
  std::vector<BannerTargetUpdate> banners;
};

enum class UpdateFault {
  None,
  MalformedXml,  // the document cut in the middle of a tag, sent whole with status 200
  ServerError,   // status 500 with an error page that is well-formed XML
  Stalled,       // the request is read, no answer comes
  Truncated,     // a length announced, the connection closed halfway through the body
};

// A catalogue station with every field filled from the SN and the name.
CStationRecord StationRow(const std::string& sn, const std::string& name);
CBannerTargetRecord BannerRow(const std::string& sn, const std::string& url);

// The XML document of a table update ("Station" or "BannerTarget" rows).
std::string UpdateDocument(const UpdateTable& table);

class UpdateServer {
 public:
  UpdateServer();
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // "127.0.0.1:<port>", for the host settings (QUOVANTERO_UPDATE_HOST, QUOVANTERO_DOWNLOAD_HOST).
  std::string HostAndPort() const;
  // "http://127.0.0.1:<port>/standalone/connection/DatabaseUpdateConnector.php" (a BT011 value).
  std::string ConnectorUrl() const;
  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;

  // The answer for "&tableName=" + name (Station, BannerTarget, Category, ...): the table's
  // document, or a raw body of its own. Tables not set up get a document without rows.
  void SetTable(const std::string& tableName, const UpdateTable& table);
  void SetRawAnswer(const std::string& tableName, const std::string& body);
  void SetFault(const std::string& tableName, UpdateFault fault);

  // Any other path: these bytes with status 200, or a response of the test's own.
  void ServeBytes(const std::string& path, const std::string& bytes,
                  const std::string& contentType = "application/octet-stream");
  void Serve(const std::string& path, const HttpResponse& response);

  // The connector requests so far, oldest first; the value of a query parameter of one.
  std::vector<HttpRequest> ConnectorRequests() const;
  static std::string QueryValue(const HttpRequest& request, const std::string& name);

  HttpTestServer& Http() { return m_http; }
  // Ends every connection (a stalled client gets its failure) and stops the server.
  void Stop() { m_http.Stop(); }

 private:
  HttpResponse Answer(const HttpRequest& request);

  struct Entry {
    std::string tableName;
    std::string body;
    UpdateFault fault = UpdateFault::None;
  };
  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
  HttpTestServer m_http;
};

}  // namespace qvtest
