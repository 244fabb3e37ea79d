#include "foundation/Constants.h"

#include <cstdlib>

namespace {

// The defaults of the settings, kept here only.
constexpr char kDefaultDatabasePassword[] = "Qv-Chan3l-Catal0gue!";
// Releases put their signing key here; without one no downloaded installer is run.
constexpr char kDefaultUpdatePublicKey[] = "";
// No server is run for these names; a deployment sets its own hosts.
constexpr char kDefaultUpdateServerHost[] = "update.quovantero.example";
constexpr char kDefaultDownloadServerHost[] = "download.quovantero.example";

CString Setting(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return CString(value && *value ? value : fallback);
}

}  // namespace

CString GetDatabasePassword() { return Setting("QUOVANTERO_DB_PASSWORD", kDefaultDatabasePassword); }

CString GetUpdatePublicKey() { return Setting("QUOVANTERO_UPDATE_KEY", kDefaultUpdatePublicKey); }

CString GetUpdateServerHost() { return Setting("QUOVANTERO_UPDATE_HOST", kDefaultUpdateServerHost); }

CString GetDownloadServerHost() { return Setting("QUOVANTERO_DOWNLOAD_HOST", kDefaultDownloadServerHost); }

CString GetLiveUpdatePageUrl() { return CString(STREAM_PREFIX_HTTP) + GetDownloadServerHost() + LIVE_UPDATE_PAGE_PATH; }

CString GetUpdateConnectorLocation() { return GetUpdateServerHost() + UPDATE_CONNECTOR_PATH; }

CString GetErrorReportPageUrl() { return CString(STREAM_PREFIX_HTTP) + GetDownloadServerHost() + ERROR_REPORT_PAGE_PATH; }

CString GetSupportPageUrl() { return CString(STREAM_PREFIX_HTTP) + GetDownloadServerHost() + SUPPORT_PAGE_PATH; }
