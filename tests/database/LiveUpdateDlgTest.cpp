// The live update against a loopback update server: the update page's markers, the decisions
// they lead to, a newer database package and a newer installer downloaded, checked against
// their signatures and installed or run (and every tampered one never), the table merge's
// status, and Cancel, closing and the dialog's end in the middle of a stalled download, page
// fetch or table fetch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/DBAutoUpdate.h"
#include "database/DatabaseUpdater.h"
#include "database/DbTableId.h"
#include "database/LiveUpdateDlg.h"
#include "database/MyFavourLinkRecordset.h"
#include "database/StationRecordset.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/UpdateServer.h"
#include "resource.h"
#include "shell/ShellTestSupport.h"
#include "system/DataRoot.h"
#include "system/Signature.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"

namespace {

using qvtest::ModalAnswers;

// The program's own build as its version resource gives it.
constexpr int kOwnBuild = 1001;
// The local Station version of the start-up database.
constexpr int kLocalVersion = 10;
constexpr char kPagePath[] = "/standalone/pages/zqv2/update/update.html";
constexpr char kInstallerPath[] = "/files/setup-1002.bin";
constexpr char kPackagePath[] = "/files/channels-13.db";

TEST(LiveUpdatePageTest, MarkersAreReadUpToTheirClosingQuoteAndNeverPastTheText) {
  const struct {
    const char* name;
    const char* text;
    int build;
    bool skipBuild;
    const char* exe;  // nullptr: absent
    int version;
    const char* dll;  // nullptr: absent
  } cases[] = {
      {"every marker", "<p>build=\"1002\" exefile=\"f/setup.bin\" version=\"13\" dllfile=\"f/db.bin\"</p>", 1002, false,
       "f/setup.bin", 13, "f/db.bin"},
      {"a marker at the very first character counts as absent", "build=\"1002\" version=\"13\"", 0, false, nullptr, 13,
       nullptr},
      {"no closing quote", "<p> version=\"13\" build=\"1002", 0, false, nullptr, 13, nullptr},
      {"a closing quote only past the text", "<p> dllfile=\"f/db.bin", 0, false, nullptr, 0, nullptr},
      {"a build past the largest int skips the program check", "<p> build=\"99999999999\"", 0, true, nullptr, 0, nullptr},
      {"a build below the smallest int is 0", "<p> build=\"-99999999999\"", 0, false, nullptr, 0, nullptr},
      {"build 0", "<p> build=\"0\" exefile=\"f/a.bin\"", 0, false, "f/a.bin", 0, nullptr},
      {"a version past the int range is 0", "<p> version=\"99999999999\"", 0, false, nullptr, 0, nullptr},
      {"digits up to the first other character", "<p> build=\" 1002abc\" version=\"+13.5\"", 1002, false, nullptr, 13,
       nullptr},
      {"an empty value", "<p> build=\"\" dllfile=\"\"", 0, false, nullptr, 0, nullptr},
      {"paths that leave the server's folders or carry other characters are absent",
       "<p> exefile=\"../../etc/passwd\" dllfile=\"f/a b.bin\"", 0, false, nullptr, 0, nullptr},
      {"a path with a scheme is absent", "<p> exefile=\"http://elsewhere/x\" dllfile=\"f/./db.bin\"", 0, false,
       nullptr, 0, nullptr},
      {"nothing", "", 0, false, nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LiveUpdatePage page = CLiveUpdateDlg::ParseUpdatePage(c.text);
    EXPECT_EQ(page.nBuild, c.build);
    EXPECT_EQ(!!page.bSkipBuildCheck, c.skipBuild);
    EXPECT_EQ(!!page.bHasExeFile, c.exe != nullptr);
    if (c.exe) { EXPECT_EQ(page.strExeFile, c.exe); }
    EXPECT_EQ(page.nDatabaseVersion, c.version);
    EXPECT_EQ(!!page.bHasDllFile, c.dll != nullptr);
    if (c.dll) { EXPECT_EQ(page.strDllFile, c.dll); }
  }
}

TEST(LiveUpdatePageTest, AProgramOnlyForAGreaterBuildAndAPackageOnlyForMoreThanTwoVersionsAhead) {
  const struct {
    const char* text;
    int ownBuild;
    long localVersion;
    bool program;
    bool package;
  } cases[] = {
      {"<p> build=\"1002\" exefile=\"a\"", 1001, 1, true, false},
      {"<p> build=\"1001\" exefile=\"a\"", 1001, 1, false, false},
      {"<p> build=\"1000\" exefile=\"a\"", 1001, 1, false, false},
      {"<p> build=\"0\" exefile=\"a\"", -5, 1, false, false},
      {"<p> exefile=\"a\"", 1001, 1, false, false},
      {"<p> build=\"99999999999\" exefile=\"a\"", 1001, 1, false, false},
      {"<p> build=\"1002\"", 1001, 1, false, false},
      {"<p> version=\"12\" dllfile=\"d\"", 1001, 10, false, false},
      {"<p> version=\"13\" dllfile=\"d\"", 1001, 10, false, true},
      {"<p> version=\"2\" dllfile=\"d\"", 1001, -1, false, true},
      {"<p> version=\"13\"", 1001, 10, false, false},
      {"<p> version=\"-2147483647\" dllfile=\"d\"", 1001, LONG_MAX, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LiveUpdatePage page = CLiveUpdateDlg::ParseUpdatePage(c.text);
    EXPECT_EQ(!!page.WantsProgram(c.ownBuild), c.program);
    EXPECT_EQ(!!page.WantsPackage(c.localVersion), c.package);
  }
}

// One signed file as a server publishes it: the bytes, and the signature text beside them.
struct Published {
  std::string bytes;
  std::string signature;  // empty: no "<file>.sig" on the server
  int kind = AFX_UPDATE_NONE;  // what the signature says of them
  long number = 0;
};

// How a download is spoiled on its way (or after it arrived).
enum class Tamper { None, FlippedByte, Truncated, OtherFilesSignature, OtherKey, NoSignature, SwappedAfterDownload };

// A package whose file is replaced by another right after it was downloaded and checked.
class CSwappingPackage : public CUpdatePackage {
 public:
  CSwappingPackage(int nKind, std::string replacement) : CUpdatePackage(nKind), m_replacement(std::move(replacement)) {}
  int Download(CString strURL, DWORD dwAccessType) override {
    const int result = CUpdatePackage::Download(strURL, dwAccessType);
    // Put in its place under its name, as another program would.
    if (!GetFilePath().IsEmpty()) {
      qvtest::WriteFile(GetFilePath().str() + ".new", m_replacement);
      std::rename((GetFilePath().str() + ".new").c_str(), GetFilePath().GetString());
    }
    return result;
  }

 private:
  std::string m_replacement;
};

class CTestLiveUpdateDlg : public CLiveUpdateDlg {
 public:
  using CLiveUpdateDlg::CLiveUpdateDlg;
  using CLiveUpdateDlg::OnCancel;
  // Downloads of the kind that are swapped after they arrived.
  int swapKind = -1;
  std::string swapBytes;

 protected:
  CUpdatePackage* NewUpdatePackage(int nKind) override {
    if (nKind == swapKind) return new CSwappingPackage(nKind, swapBytes);
    return CLiveUpdateDlg::NewUpdatePackage(nKind);
  }
};

class LiveUpdateDlgTest : public qvtest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::string secret;
    ASSERT_TRUE(AfxMakeSigningKeyPair(m_publicKey, m_secretKey));
    ASSERT_TRUE(AfxMakeSigningKeyPair(m_otherPublicKey, secret));
    m_otherSecretKey = secret;
    setenv("QUOVANTERO_UPDATE_KEY", m_publicKey.GetString(), 1);
    setenv("QUOVANTERO_DOWNLOAD_HOST", server.HostAndPort().c_str(), 1);
    setenv("QUOVANTERO_UPDATE_HOST", server.HostAndPort().c_str(), 1);
    qvtest::MakeStartupDatabase(UserRows(kLocalVersion));
    CAppSettings().SetFirstRun(FALSE);
  }
  void TearDown() override {
    server.Stop();
    ProgramTest::TearDown();
    unsetenv("QUOVANTERO_UPDATE_KEY");
    unsetenv("QUOVANTERO_DOWNLOAD_HOST");
    unsetenv("QUOVANTERO_UPDATE_HOST");
  }

  // The user's own channel and favourites, and the Station version.
  static std::vector<std::string> UserRows(int stationVersion) {
    return {"INSERT INTO Station (StationSN, StationName, StreamURL, IsUserDefined) VALUES ('USSN00001', 'My own', "
            "'http://127.0.0.1/mine', 1)",
            "INSERT INTO MyFavour VALUES (1, 'Mine')",
            "INSERT INTO MyFavourLink (FavourSN, StationSN) VALUES (1, 'SSN1')",
            "INSERT INTO MyFavourLink (FavourSN, StationSN) VALUES (1, 'USSN00001')",
            "INSERT INTO TableVersions (VersionID, TableNameID, TableName) VALUES (" + std::to_string(stationVersion) +
                ", 2, 'Station')"};
  }

  // The bytes with the signed statement of the kind and number given.
  Published Sign(const std::string& bytes, int kind, long number, const std::string& secretKey) const {
    return {bytes, AfxSignUpdateStatement(bytes.data(), bytes.size(), kind, number, secretKey).str(), kind, number};
  }
  Published Sign(const std::string& bytes, int kind, long number) const {
    return Sign(bytes, kind, number, m_secretKey);
  }
  Published SignedInstaller(const std::string& bytes) const { return Sign(bytes, AFX_UPDATE_INSTALLER, kOwnBuild + 1); }
  Published SignedPackage(const std::string& bytes) const { return Sign(bytes, AFX_UPDATE_PACKAGE, kLocalVersion + 3); }

  // The published file as the tamper case has it reach the program.
  Published Spoil(const Published& good, Tamper tamper) const {
    Published p = good;
    switch (tamper) {
      case Tamper::FlippedByte: p.bytes[p.bytes.size() / 2] ^= 0x01; break;
      case Tamper::Truncated: p.bytes.resize(p.bytes.size() / 2); break;
      case Tamper::OtherFilesSignature: p.signature = Sign(good.bytes + "x", good.kind, good.number).signature; break;
      case Tamper::OtherKey: p.signature = Sign(good.bytes, good.kind, good.number, m_otherSecretKey).signature; break;
      case Tamper::NoSignature: p.signature.clear(); break;
      default: break;
    }
    return p;
  }

  void Publish(const std::string& path, const Published& file) {
    server.ServeBytes(path, file.bytes);
    if (!file.signature.empty()) server.ServeBytes(path + ".sig", file.signature + "\n", "text/plain");
  }

  void ServePage(const std::string& markers) {
    server.ServeBytes(kPagePath, "<html><body>\n<p>Quovantero " + markers + "</p>\n</body></html>\n", "text/html");
  }

  // A channel database in the bundled format with the start-up lookups, the stations given and
  // the Station version.
  std::string PackageBytes(const std::vector<std::string>& stations, int version) {
    const std::string path = Root() + "/package-" + std::to_string(++m_packages) + ".db";
    std::vector<std::string> rows = qvtest::StartupRows();
    rows.insert(rows.end(), stations.begin(), stations.end());
    rows.push_back("INSERT INTO TableVersions (VersionID, TableNameID, TableName) VALUES (" + std::to_string(version) +
                   ", 2, 'Station')");
    qvtest::MakeFixtureDatabase(path, rows);
    std::string bytes = qvtest::ReadFile(path);
    unlink(path.c_str());
    return bytes;
  }

  // A shell script that writes its arguments into the marker file.
  std::string InstallerBytes(const std::string& marker) const {
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + "'\n";
  }

  // The names of the stations with the SN in the program's database, read by its own manager.
  static std::vector<std::string> StationNames(CMainDialog* main, const char* sn) {
    std::vector<std::string> names;
    const CString sql = CString("select * from Station where StationSN = '") + sn + "'";
    std::unique_ptr<CDaoRecordset> set(main->m_pDBManager->OpenRecordset(DBT_STATION, sql));
    if (!set) return names;
    auto* stations = static_cast<CStationRecordset*>(set.get());
    for (; !stations->IsEOF(); stations->MoveNext()) names.push_back(stations->GetStationName().str());
    stations->Close();
    return names;
  }
  // "FavourSN|StationSN" of every favourite link, by StationSN.
  static std::vector<std::string> FavouriteLinks(CMainDialog* main) {
    std::vector<std::string> links;
    std::unique_ptr<CDaoRecordset> set(
        main->m_pDBManager->OpenRecordset(DBT_MYFAVOURLINK, "select * from MyFavourLink order by StationSN"));
    if (!set) return links;
    auto* rows = static_cast<CMyFavourLinkRecordset*>(set.get());
    for (; !rows->IsEOF(); rows->MoveNext())
      links.push_back(std::to_string(rows->m_FavourSN) + "|" + rows->GetStationSN().str());
    rows->Close();
    return links;
  }

  static std::string Text(CWnd& dlg, int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    return text.str();
  }
  static void Press(CWnd& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }

  // Opens the dialog over the frame, presses Start, lets it finish and hands it to the check;
  // then closes it with its button.
  void RunToTheEnd(CTestLiveUpdateDlg& dlg, const std::function<void(CTestLiveUpdateDlg&)>& check) {
    ModalAnswers::RunWith([&](CWnd*) {
      Press(dlg, IDOK);
      EXPECT_TRUE(qvtest::PumpUntil([&] { return dlg.IsFinished(); }, 60000)) << Text(dlg, IDC_LIVE_UPDATE_STATUS);
      check(dlg);
      Press(dlg, IDCANCEL);
    });
    dlg.DoModal();
  }

  qvtest::UpdateServer server;
  CString m_publicKey;
  std::string m_secretKey;
  CString m_otherPublicKey;
  std::string m_otherSecretKey;
  int m_packages = 0;
};

TEST_F(LiveUpdateDlgTest, ThePageDecidesWhatIsDownloaded) {
  const struct {
    const char* name;
    std::string markers;
    bool installerAsked;
    bool packageAsked;
  } cases[] = {
      {"a greater build", "build=\"1002\" exefile=\"files/setup-1002.bin\"", true, false},
      {"the own build", "build=\"1001\" exefile=\"files/setup-1002.bin\"", false, false},
      {"build 0", "build=\"0\" exefile=\"files/setup-1002.bin\"", false, false},
      {"two versions ahead", "version=\"12\" dllfile=\"files/channels-13.db\"", false, false},
      {"three versions ahead", "version=\"13\" dllfile=\"files/channels-13.db\"", false, true},
      {"an unclosed marker", "version=\"13\" dllfile=\"files/channels-13.db", false, false},
  };
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  ASSERT_EQ(kOwnBuild, CLiveUpdateDlg(main->m_pFrame).GetProgramBuild());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServePage(c.markers);
    const size_t before = server.Http().RequestCount();
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    RunToTheEnd(dlg, [](CTestLiveUpdateDlg&) {});
    bool installer = false, package = false, tables = false;
    const std::vector<qvtest::HttpRequest> requests = server.Http().Requests();
    for (size_t i = before; i < requests.size(); ++i) {
      installer |= requests[i].path == kInstallerPath;
      package |= requests[i].path == kPackagePath;
      tables |= requests[i].path.find("DatabaseUpdateConnector") != std::string::npos;
    }
    EXPECT_EQ(installer, c.installerAsked);
    EXPECT_EQ(package, c.packageAsked);
    // The tables are asked for whenever no package came (none verifies here: nothing is published).
    EXPECT_TRUE(tables);
  }
}

TEST_F(LiveUpdateDlgTest, ANewerDatabaseIsInstalledOnlyWhenItsSignatureHoldsAndTheUsersDataComesAlong) {
  const std::string good = PackageBytes({"INSERT INTO Station (StationSN, StationName) VALUES ('SSN900', 'From the package')"}, 13);
  const std::string other = PackageBytes({"INSERT INTO Station (StationSN, StationName) VALUES ('SSN666', 'Swapped in')"}, 13);
  const struct {
    const char* name;
    Tamper tamper;
    bool installed;
  } cases[] = {
      {"signed", Tamper::None, true},
      {"a flipped byte", Tamper::FlippedByte, false},
      {"truncated", Tamper::Truncated, false},
      {"another key", Tamper::OtherKey, false},
      {"no signature", Tamper::NoSignature, false},
      {"swapped after the download", Tamper::SwappedAfterDownload, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::MakeStartupDatabase(UserRows(kLocalVersion));
    CMainDialog* main = StartProgram();
    ASSERT_TRUE(main);
    ServePage("version=\"13\" dllfile=\"files/channels-13.db\"");
    Publish(kPackagePath, Spoil(SignedPackage(good), c.tamper));
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    if (c.tamper == Tamper::SwappedAfterDownload) {
      dlg.swapKind = LIVE_UPDATE_DATABASE_PACKAGE;
      dlg.swapBytes = other;
    }
    std::string status;
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      status = Text(d, IDC_LIVE_UPDATE_STATUS);
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_VERSION), c.installed ? "13" : "10");
      EXPECT_EQ(Text(d, IDCANCEL), "OK");
    });
    EXPECT_EQ(StationNames(main, "SSN900").size(), c.installed ? 1u : 0u);
    EXPECT_TRUE(StationNames(main, "SSN666").empty());
    // The user's own channel and favourites are there either way.
    EXPECT_EQ(StationNames(main, "USSN00001"), std::vector<std::string>{"My own"});
    EXPECT_EQ(FavouriteLinks(main), (std::vector<std::string>{"1|SSN1", "1|USSN00001"}));
    if (c.installed) {
      EXPECT_EQ(status, "New channel database installed. Live Update complete.");
    } else {
      EXPECT_NE(status.find("Your current database stays in use."), std::string::npos) << status;
      EXPECT_EQ(StationNames(main, "SSN1"), std::vector<std::string>{"One"});
    }
    StopProgram();
  }
}

TEST_F(LiveUpdateDlgTest, ANewerInstallerRunsOnCloseOnlyWhenItsSignatureHolds) {
  const std::string marker = Root() + "/installer-ran";
  const std::string good = InstallerBytes(marker);
  const struct {
    const char* name;
    Tamper tamper;
    bool runs;
  } cases[] = {
      {"a flipped byte", Tamper::FlippedByte, false},
      {"a signature of another file", Tamper::OtherFilesSignature, false},
      {"no signature", Tamper::NoSignature, false},
      {"swapped after the download", Tamper::SwappedAfterDownload, true},
      {"signed", Tamper::None, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(marker.c_str());
    CMainDialog* main = StartProgram();
    ASSERT_TRUE(main);
    ServePage("build=\"1002\" exefile=\"files/setup-1002.bin\"");
    Publish(kInstallerPath, Spoil(SignedInstaller(good), c.tamper));
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    if (c.tamper == Tamper::SwappedAfterDownload) {
      dlg.swapKind = LIVE_UPDATE_PROGRAM_INSTALLER;
      dlg.swapBytes = InstallerBytes(Root() + "/swapped-ran");
    }
    size_t asked = 0;
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      EXPECT_EQ(!!d.IsProgramDownloaded(), c.runs);
      // An installer that did not verify is said last, never "up to date".
      const std::string status = Text(d, IDC_LIVE_UPDATE_STATUS);
      if (c.runs)
        EXPECT_EQ(status, "Update Complete. Quovantero will automatically restart after this.");
      else
        EXPECT_EQ(status.rfind("The updated program file could not be downloaded or verified and will not be run.", 0),
                  0u)
            << status;
      // The notice that closing shows is answered with OK.
      asked = ModalAnswers::Asked().size();
      ModalAnswers::Answer(IDOK);
    });
    // Closing told the user about the installer, ran it silently and ended the program.
    const std::vector<qvtest::ModalQuestion>& questions = ModalAnswers::Asked();
    bool notice = false;
    for (size_t i = asked; i < questions.size(); ++i) notice |= questions[i].templateId == IDD_QUOVANTA_MESSAGE;
    EXPECT_EQ(notice, c.runs);
    if (c.runs) {
      ASSERT_TRUE(qvtest::WaitForFile(marker));
      EXPECT_TRUE(qvtest::PumpUntil([] { return qvtest::QuitPosted(); }));
      EXPECT_TRUE(qvtest::WaitForFile(marker));
      EXPECT_TRUE(qvtest::PumpUntil([&] { return qvtest::ReadFile(marker) == "/verysilent\n/suppressmsgboxes\n/nocancel\n"; }))
          << qvtest::ReadFile(marker);
    } else {
      qvtest::Pump(20);
      EXPECT_FALSE(qvtest::QuitPosted());
      EXPECT_NE(access(marker.c_str(), F_OK), 0);
    }
    EXPECT_NE(access((Root() + "/swapped-ran").c_str(), F_OK), 0);
    StopProgram();
  }
}

// Files the key signed once, served where they do not belong: a package as the program file, an
// installer as the package, an older installer again, one of another build than announced, an
// old package again. Each is refused with its reason, and nothing runs or is installed.
TEST_F(LiveUpdateDlgTest, ASignedFileServedAsAnotherKindOrBuildIsRefused) {
  const std::string marker = Root() + "/installer-ran";
  const std::string installer = InstallerBytes(marker);
  const std::string package =
      PackageBytes({"INSERT INTO Station (StationSN, StationName) VALUES ('SSN900', 'New')"}, 13);
  const std::string oldPackage =
      PackageBytes({"INSERT INTO Station (StationSN, StationName) VALUES ('SSN900', 'Old')"}, kLocalVersion);
  const std::string programFailed =
      "The updated program file could not be downloaded or verified and will not be run. ";
  const std::string packageFailed =
      "The new channel database could not be downloaded, verified or installed. Your current database stays in use. ";
  const std::string wrongKind = "The download is signed as another kind of update and was deleted.";
  const std::string notNewer = "The download is signed for a version that is not newer than yours and was deleted.";
  const struct {
    const char* name;
    std::string markers;
    const char* path;
    Published file;
    std::string status;
  } cases[] = {
      {"a package as the program file", "build=\"1002\" exefile=\"files/setup-1002.bin\"", kInstallerPath,
       SignedPackage(package), programFailed + wrongKind},
      {"an installer as the package", "version=\"13\" dllfile=\"files/channels-13.db\"", kPackagePath,
       SignedInstaller(installer), packageFailed + wrongKind},
      {"the installer of this build again", "build=\"1002\" exefile=\"files/setup-1002.bin\"", kInstallerPath,
       Sign(installer, AFX_UPDATE_INSTALLER, kOwnBuild), programFailed + notNewer},
      {"the installer of an older build", "build=\"1002\" exefile=\"files/setup-1002.bin\"", kInstallerPath,
       Sign(installer, AFX_UPDATE_INSTALLER, kOwnBuild - 1), programFailed + notNewer},
      {"an installer of another build than announced", "build=\"1002\" exefile=\"files/setup-1002.bin\"",
       kInstallerPath, Sign(installer, AFX_UPDATE_INSTALLER, kOwnBuild + 2),
       programFailed + "The download is signed for another version than the one announced and was deleted."},
      {"the package in use again", "version=\"13\" dllfile=\"files/channels-13.db\"", kPackagePath,
       Sign(oldPackage, AFX_UPDATE_PACKAGE, kLocalVersion), packageFailed + notNewer},
  };
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServePage(c.markers);
    Publish(c.path, c.file);
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      EXPECT_FALSE(d.IsProgramDownloaded());
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS), c.status);
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_VERSION), std::to_string(kLocalVersion));
    });
    qvtest::Pump(20);
    EXPECT_FALSE(qvtest::QuitPosted());
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
    EXPECT_TRUE(StationNames(main, "SSN900").empty());
    EXPECT_EQ(main->m_pDBManager->GetTableVersion(DBT_STATION), kLocalVersion);
  }
}

TEST_F(LiveUpdateDlgTest, UpdatedIsSaidOnlyWhenTheMergeWroteRows) {
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  ServePage("build=\"1001\" version=\"11\"");
  qvtest::UpdateTable same;
  same.version = kLocalVersion;
  same.stations.push_back({qvtest::StationRow("SSN700", "Not newer")});
  server.SetTable("Station", same);
  {
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS), "Channels database up to date. Live Update complete.");
    });
    EXPECT_TRUE(StationNames(main, "SSN700").empty());
  }
  qvtest::UpdateTable newer;
  newer.version = 11;
  newer.stations.push_back({qvtest::StationRow("SSN701", "Newer")});
  server.SetTable("Station", newer);
  {
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS), "Channels database updated. Live Update complete.");
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_VERSION), "11");
    });
    EXPECT_EQ(StationNames(main, "SSN701"), std::vector<std::string>{"Newer"});
  }
  // A server error is no update, and no "up to date" either: the version stays.
  server.SetFault("Station", qvtest::UpdateFault::ServerError);
  {
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS),
                "The update server did not send a complete answer. Live Update did not complete.");
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_VERSION), "11");
    });
  }
}

// A large table answer is merged in slices: the dialog's events go on while it is written, and
// what it wrote is all there at the end.
TEST_F(LiveUpdateDlgTest, ALargeMergeLetsTheDialogsEventsGoOn) {
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  ServePage("build=\"1001\" version=\"11\"");
  constexpr int kRows = 20000;
  qvtest::UpdateTable newer;
  newer.version = 11;
  for (int i = 0; i < kRows; ++i)
    newer.stations.push_back({qvtest::StationRow("SSN" + std::to_string(5000 + i), "Large " + std::to_string(i))});
  server.SetTable("Station", newer);
  CTestLiveUpdateDlg dlg(main->m_pFrame);
  int passesWhileMerging = 0;
  ModalAnswers::RunWith([&](CWnd*) {
    Press(dlg, IDOK);
    EXPECT_TRUE(qvtest::PumpUntil(
        [&] {
          if (Text(dlg, IDC_LIVE_UPDATE_STATUS) == "Installing new database." && !dlg.IsFinished()) ++passesWhileMerging;
          return dlg.IsFinished() != FALSE;
        },
        120000));
    EXPECT_EQ(Text(dlg, IDC_LIVE_UPDATE_STATUS), "Channels database updated. Live Update complete.");
    EXPECT_EQ(Text(dlg, IDC_LIVE_UPDATE_VERSION), "11");
    Press(dlg, IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_GT(passesWhileMerging, 2) << "the event loop ran between the slices";
  EXPECT_EQ(StationNames(main, "SSN5000"), std::vector<std::string>{"Large 0"});
  EXPECT_EQ(StationNames(main, ("SSN" + std::to_string(4999 + kRows)).c_str()),
            std::vector<std::string>{"Large " + std::to_string(kRows - 1)});
}

// Whatever part of the page or table fetches fails, the last line says so; with nothing
// answering at all it says that the server could not be reached.
TEST_F(LiveUpdateDlgTest, AFetchThatFailsIsSaidAsAFailure) {
  const std::string unreachable = "The update server could not be reached. Live Update did not complete.";
  const std::string badAnswer = "The update server did not send a complete answer. Live Update did not complete.";
  const std::string closedHost = "127.0.0.1:" + std::to_string(qvtest::RefusedPort());
  qvtest::HttpResponse goodPage =
      qvtest::HttpResponse::Text("<p>Quovantero build=\"1001\" version=\"10\"</p>", "text/html");
  qvtest::HttpResponse cutPage = goodPage;
  cutPage.truncateAfter = 20;
  const struct {
    const char* name;
    bool pageHostClosed;
    bool tablesHostClosed;
    qvtest::HttpResponse page;
    const char* failingTable;  // nullptr: the tables answer
    qvtest::UpdateFault fault;
    std::string status;
  } cases[] = {
      {"nothing answers", true, true, goodPage, nullptr, qvtest::UpdateFault::None, unreachable},
      {"the page's server does not answer", true, false, goodPage, nullptr, qvtest::UpdateFault::None, unreachable},
      {"the tables' server does not answer", false, true, goodPage, nullptr, qvtest::UpdateFault::None, unreachable},
      {"the page is an error page", false, false, qvtest::HttpResponse::Status(500, "<p> build=\"1\"</p>"), nullptr,
       qvtest::UpdateFault::None, badAnswer},
      {"the page is not there", false, false, qvtest::HttpResponse::Status(404), nullptr, qvtest::UpdateFault::None,
       badAnswer},
      {"the page is cut", false, false, cutPage, nullptr, qvtest::UpdateFault::None, badAnswer},
      {"a table answer is an error page", false, false, goodPage, "BannerTarget", qvtest::UpdateFault::ServerError,
       badAnswer},
      {"a table answer is cut", false, false, goodPage, "Station", qvtest::UpdateFault::Truncated, badAnswer},
      {"a table answer is no XML", false, false, goodPage, "Station", qvtest::UpdateFault::MalformedXml, badAnswer},
      {"everything answers", false, false, goodPage, nullptr, qvtest::UpdateFault::None,
       "Channels database up to date. Live Update complete."},
  };
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("QUOVANTERO_DOWNLOAD_HOST", c.pageHostClosed ? closedHost.c_str() : server.HostAndPort().c_str(), 1);
    SetUpdateServerAddress(((c.tablesHostClosed ? closedHost : server.HostAndPort()) +
                            "/standalone/connection/DatabaseUpdateConnector.php").c_str());
    server.Serve(kPagePath, c.page);
    for (const char* table : {"BannerTarget", "Station"})
      server.SetFault(table,
                      c.failingTable && std::string(table) == c.failingTable ? c.fault : qvtest::UpdateFault::None);
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS), c.status);
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_VERSION), std::to_string(kLocalVersion));
    });
  }
}

// A server that takes requests and never answers them: once the failure is said the run has
// ended, nothing more was asked of that server, and Start can be pressed again. Tables that
// another server holds are still fetched after a page that got no answer.
TEST_F(LiveUpdateDlgTest, ASilentServerIsAskedNothingMoreOnceItsFailureIsSaid) {
  const std::string badAnswer = "The update server did not send a complete answer. Live Update did not complete.";
  const std::string connector = "/standalone/connection/DatabaseUpdateConnector.php";
  qvtest::UpdateServer other;
  const struct {
    const char* name;
    bool pageSilent;     // else the page answers and the tables' server is the silent one
    bool tablesOnOther;  // the tables on the other server, which answers
    size_t silentAsked;  // table requests the silent server got
    size_t otherAsked;
  } cases[] = {
      {"the page and the tables on the silent server", true, false, 0, 0},
      {"the page on the silent server, the tables on another", true, true, 0, 2},
      {"the tables' server is silent", false, false, 1, 0},
  };
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Serve(kPagePath, c.pageSilent ? qvtest::HttpResponse::Stalled()
                                         : qvtest::HttpResponse::Text("<p> build=\"1001\"</p>", "text/html"));
    for (const char* table : {"BannerTarget", "Station"}) server.SetFault(table, qvtest::UpdateFault::Stalled);
    SetUpdateServerAddress(((c.tablesOnOther ? other.HostAndPort() : server.HostAndPort()) + connector).c_str());
    const size_t silentBefore = server.ConnectorRequests().size();
    const size_t otherBefore = other.ConnectorRequests().size();
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS), badAnswer);
      EXPECT_EQ(server.ConnectorRequests().size() - silentBefore, c.silentAsked);
      EXPECT_EQ(other.ConnectorRequests().size() - otherBefore, c.otherAsked);
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_VERSION), std::to_string(kLocalVersion));
      EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
      EXPECT_EQ(Text(d, IDCANCEL), "OK");
      // Start again: the button cancels once more, and a cancel ends the wait at once.
      Press(d, IDOK);
      EXPECT_EQ(Text(d, IDCANCEL), "Cancel");
      EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
      Press(d, IDCANCEL);
      EXPECT_TRUE(qvtest::PumpUntil([&] { return !d.IsWorkerRunning() && d.GetDlgItem(IDOK)->IsWindowEnabled(); },
                                    10000));
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS), "Live Update has been cancelled");
    });
  }
  other.Stop();
}

// The page fails at once and the tables' server holds its request: while the run goes on the
// status line says no failure, and a Cancel ends the wait at once.
TEST_F(LiveUpdateDlgTest, WhileTheRunGoesOnNoFailureIsSaid) {
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  server.Serve(kPagePath, qvtest::HttpResponse::Status(500, "<p> build=\"1\"</p>"));
  server.SetFault("BannerTarget", qvtest::UpdateFault::Stalled);
  CTestLiveUpdateDlg dlg(main->m_pFrame);
  ModalAnswers::RunWith([&](CWnd*) {
    Press(dlg, IDOK);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !server.ConnectorRequests().empty(); }, 30000));
    // What the worker posted before it asked the tables' server is shown by now.
    qvtest::Pump(200);
    EXPECT_EQ(Text(dlg, IDC_LIVE_UPDATE_STATUS), "Updating in Progress.");
    EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
    Press(dlg, IDCANCEL);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !dlg.IsWorkerRunning() && dlg.GetDlgItem(IDOK)->IsWindowEnabled(); },
                                  10000));
    Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A page fetch cut after its markers is not read: nothing it named is fetched.
TEST_F(LiveUpdateDlgTest, APageCutPartWayIsNotReadForMarkers) {
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  const std::string body = "<p>Quovantero build=\"1002\" exefile=\"files/setup-1002.bin\" version=\"13\" "
                           "dllfile=\"files/channels-13.db\"</p>" + std::string(4096, ' ');
  qvtest::HttpResponse cut = qvtest::HttpResponse::Text(body, "text/html");
  cut.truncateAfter = body.size() - 100;
  server.Serve(kPagePath, cut);
  Publish(kInstallerPath, SignedInstaller(InstallerBytes(Root() + "/installer-ran")));
  CTestLiveUpdateDlg dlg(main->m_pFrame);
  RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
    EXPECT_FALSE(d.IsProgramDownloaded());
    EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS),
              "The update server did not send a complete answer. Live Update did not complete.");
  });
  for (const auto& r : server.Http().Requests()) {
    EXPECT_NE(r.path, kInstallerPath);
    EXPECT_NE(r.path, kPackagePath);
  }
}

TEST_F(LiveUpdateDlgTest, ANewerBuildWithoutAUsableProgramFileIsAFailure) {
  const char* pages[] = {"build=\"1002\"", "build=\"1002\" exefile=\"../setup.bin\"", "build=\"1002\" exefile=\"\""};
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  for (const char* markers : pages) {
    SCOPED_TRACE(markers);
    ServePage(markers);
    CTestLiveUpdateDlg dlg(main->m_pFrame);
    RunToTheEnd(dlg, [&](CTestLiveUpdateDlg& d) {
      EXPECT_EQ(Text(d, IDC_LIVE_UPDATE_STATUS),
                "The updated program file could not be downloaded or verified and will not be run. A newer version "
                "is announced, but no file to download is named.");
    });
  }
}

// Cancel after the installer came, while the tables are still fetched: the installer goes, and
// closing the dialog runs nothing and ends nothing.
TEST_F(LiveUpdateDlgTest, CancelAfterTheInstallerCameDropsIt) {
  const std::string marker = Root() + "/installer-ran";
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  ServePage("build=\"1002\" exefile=\"files/setup-1002.bin\"");
  Publish(kInstallerPath, SignedInstaller(InstallerBytes(marker)));
  server.SetFault("BannerTarget", qvtest::UpdateFault::Stalled);
  CTestLiveUpdateDlg dlg(main->m_pFrame);
  std::string folder;
  ModalAnswers::RunWith([&](CWnd*) {
    Press(dlg, IDOK);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !server.ConnectorRequests().empty(); }, 30000));
    EXPECT_TRUE(dlg.IsProgramDownloaded());
    Press(dlg, IDCANCEL);
    EXPECT_TRUE(qvtest::PumpUntil(
        [&] { return !dlg.IsWorkerRunning() && dlg.GetDlgItem(IDOK)->IsWindowEnabled(); }, 10000));
    EXPECT_FALSE(dlg.IsProgramDownloaded());
    EXPECT_EQ(Text(dlg, IDC_LIVE_UPDATE_STATUS), "Live Update has been cancelled");
    Press(dlg, IDCANCEL);
  });
  const size_t asked = ModalAnswers::Asked().size();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  const std::vector<qvtest::ModalQuestion>& questions = ModalAnswers::Asked();
  for (size_t i = asked; i < questions.size(); ++i)
    EXPECT_NE(questions[i].templateId, IDD_QUOVANTA_MESSAGE) << "no notice about an installer";
  qvtest::Pump(200);
  EXPECT_FALSE(qvtest::QuitPosted());
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  for (const auto& e : std::filesystem::directory_iterator(AfxGetDataFolder("temp").str()))
    ADD_FAILURE() << "left behind: " << e.path();
}

TEST_F(LiveUpdateDlgTest, StartWaitsForTheBackgroundUpdateWhileTheMessageLoopRuns) {
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  ServePage("build=\"1001\"");
  // The background update has fetched and not merged yet; only its own timer, on this thread,
  // brings it back to idle once it is switched off.
  main->m_pDBAutoUpdate->m_nState = DB_AUTO_FETCHED;
  // The update's requests; not the start-up's question whether the server is there ("/"), which
  // the reports' thread sends when it gets to it, before or after this point.
  auto updateRequests = [&] {
    size_t n = 0;
    for (const qvtest::HttpRequest& r : server.Http().Requests()) n += r.target != "/";
    return n;
  };
  const size_t before = updateRequests();
  CTestLiveUpdateDlg dlg(main->m_pFrame);
  ModalAnswers::RunWith([&](CWnd*) {
    Press(dlg, IDOK);
    EXPECT_FALSE(dlg.IsWorkerRunning());
    EXPECT_EQ(updateRequests(), before);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return dlg.IsFinished(); }, 60000));
    EXPECT_EQ(main->m_pDBAutoUpdate->GetState(), DB_AUTO_WAITING);
    Press(dlg, IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_GT(updateRequests(), before);
}

// Stops the server when the watched part has not ended within 10 s, so that a hang fails the
// test instead of holding it: the fetches' own time-outs are longer than that.
class CHangWatch {
 public:
  explicit CHangWatch(qvtest::UpdateServer& server)
      : m_thread([this, &server] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_bDone; })) return;
          m_bHung = true;
          lock.unlock();
          server.Stop();
        }) {}
  ~CHangWatch() { Finish(); }
  // TRUE when the part ended by itself.
  bool Finish() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bDone = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    return !m_bHung;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bDone = false;
  bool m_bHung = false;
  std::thread m_thread;
};

// The page fetch, or the first table fetch, waits for a server that does not answer when the
// user cancels, closes the dialog, or the dialog is ended from outside: the worker ends while
// the server still holds the request, nothing is merged, the versions stay, and no fetch
// follows the cancelled one.
TEST_F(LiveUpdateDlgTest, CancelClosingAndTheDialogsEndStopAPageOrTableFetchThatWaits) {
  enum class Way { CancelButton, Closing, ForcedEnd };
  const struct {
    const char* name;
    bool pageHeld;  // else the table fetch stalls
    Way way;
  } cases[] = {
      {"page, Cancel button", true, Way::CancelButton},   {"page, closing", true, Way::Closing},
      {"page, the dialog's end", true, Way::ForcedEnd},   {"table, Cancel button", false, Way::CancelButton},
      {"table, closing", false, Way::Closing},            {"table, the dialog's end", false, Way::ForcedEnd},
  };
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  qvtest::UpdateTable newer;
  newer.version = 11;
  newer.stations.push_back({qvtest::StationRow("SSN701", "Never merged")});
  server.SetTable("Station", newer);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::HttpResponse held = qvtest::HttpResponse::Text("<p> build=\"1001\"</p>", "text/html");
    held.hold = c.pageHeld;
    server.Serve(kPagePath, held);
    server.SetFault("BannerTarget", c.pageHeld ? qvtest::UpdateFault::None : qvtest::UpdateFault::Stalled);
    const size_t connectorBefore = server.ConnectorRequests().size();
    bool workerEnded = false;
    int nResult = 0;
    {
      CHangWatch watch(server);
      {
        CTestLiveUpdateDlg dlg(main->m_pFrame);
        ModalAnswers::RunWith([&](CWnd*) {
          Press(dlg, IDOK);
          // On a failure the dialog is still ended below, so that the test goes on.
          EXPECT_TRUE(qvtest::PumpUntil(
              [&] {
                return c.pageHeld ? server.Http().WaitingClients() == 1
                                  : server.ConnectorRequests().size() > connectorBefore;
              },
              30000));
          switch (c.way) {
            case Way::CancelButton:
              Press(dlg, IDCANCEL);
              workerEnded = qvtest::PumpUntil(
                  [&] { return !dlg.IsWorkerRunning() && dlg.GetDlgItem(IDOK)->IsWindowEnabled(); }, 10000);
              EXPECT_EQ(Text(dlg, IDC_LIVE_UPDATE_STATUS), "Live Update has been cancelled");
              EXPECT_EQ(Text(dlg, IDC_LIVE_UPDATE_VERSION), std::to_string(kLocalVersion));
              Press(dlg, IDCANCEL);
              break;
            case Way::Closing: dlg.OnCancel(); break;
            case Way::ForcedEnd: dlg.EndDialog(IDABORT); break;
          }
        });
        nResult = (int)dlg.DoModal();
        EXPECT_FALSE(dlg.IsFinished());
      }
      EXPECT_TRUE(watch.Finish()) << "the end waited for the server";
    }
    if (c.way == Way::CancelButton) { EXPECT_TRUE(workerEnded); }
    EXPECT_EQ(nResult, c.way == Way::ForcedEnd ? IDABORT : IDCANCEL);
    const std::vector<qvtest::HttpRequest> asked = server.ConnectorRequests();
    EXPECT_EQ(asked.size() - connectorBefore, c.pageHeld ? 0u : 1u) << "no fetch follows the cancelled one";
    EXPECT_TRUE(StationNames(main, "SSN701").empty());
    EXPECT_EQ(main->m_pDBManager->GetTableVersion(DBT_STATION), kLocalVersion);
  }
}

TEST_F(LiveUpdateDlgTest, CancelStopsAStalledDownloadAndStartCanBePressedAgain) {
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main);
  ServePage("version=\"13\" dllfile=\"files/channels-13.db\"");
  server.Serve(kPackagePath, qvtest::HttpResponse::Stalled());
  CTestLiveUpdateDlg dlg(main->m_pFrame);
  bool closedWhileRunning = false;
  ModalAnswers::RunWith([&](CWnd*) {
    Press(dlg, IDOK);
    // The worker is in the middle of the download once the server has read its request.
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] {
          for (const auto& r : server.Http().Requests())
            if (r.path == kPackagePath) return true;
          return false;
        },
        30000));
    Press(dlg, IDCANCEL);
    EXPECT_EQ(Text(dlg, IDC_LIVE_UPDATE_STATUS), "Live Update has been cancelled");
    // Still open, and Start comes back once the worker has ended.
    closedWhileRunning = !dlg.GetSafeHwnd() || !dlg.IsWindowVisible();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !dlg.IsWorkerRunning() && dlg.GetDlgItem(IDOK)->IsWindowEnabled(); }, 30000));
    EXPECT_FALSE(dlg.IsFinished());
    EXPECT_EQ(Text(dlg, IDCANCEL), "Cancel");
    EXPECT_EQ(Text(dlg, IDC_LIVE_UPDATE_STATUS), "Live Update has been cancelled");
    Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(closedWhileRunning);
  EXPECT_EQ(StationNames(main, "SSN1"), std::vector<std::string>{"One"});
}

}  // namespace
