// The live update's signed downloads over a loopback server: an installer runs only when its
// signature is the update key's over exactly its bytes, a database package goes in only when it
// verifies, opens and passes the probe, and carries the user's favourites and own channels over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/StationRecordset.h"
#include "database/UpdatePackage.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/HttpTestServer.h"
#include "resource.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListViewer.h"
#include "system/DataRoot.h"
#include "system/Signature.h"
#include "testing/ModalAnswers.h"

namespace {

// Gives each test a loopback server and two key pairs. The first public key is the update key the
// program reads from the environment; the second pair makes signatures that are well formed but
// come from the wrong key. Tests sign bytes, publish them with a ".sig" beside them and hand the
// address to a package object.
class UpdatePackageTest : public qvtest::DatabasePartsTest {
 protected:
  void SetUp() override {
    DatabasePartsTest::SetUp();
    ASSERT_TRUE(AfxMakeSigningKeyPair(m_publicKey, m_secret));
    ASSERT_TRUE(AfxMakeSigningKeyPair(m_otherPublicKey, m_otherSecret));
    // The key must be in the environment before a package downloads, or the download ends with
    // UPR_NO_KEY. TearDown removes it again so that it does not leak into other tests of the same
    // process.
    setenv("QUOVANTERO_UPDATE_KEY", m_publicKey, 1);
    m_marker = Root() + "/marker";
  }
  void TearDown() override {
    unsetenv("QUOVANTERO_UPDATE_KEY");
    DatabasePartsTest::TearDown();
  }

  // The signed statement of the bytes as the kind and number given.
  std::string Sign(const std::string& bytes, const std::string& secret, int kind = AFX_UPDATE_INSTALLER,
                   long number = 1002) const {
    // Kind and number are signed together with the bytes, so a test can keep the file the same and
    // vary just what the statement says about it.
    return AfxSignUpdateStatement(bytes.data(), bytes.size(), kind, number, secret).str();
  }
  // Serves the file at path and, unless signature is NULL, its signature beside it.
  void Publish(const std::string& path, const std::string& bytes, const std::string* signature) {
    m_server.Serve(path, qvtest::HttpResponse::Text(bytes, "application/octet-stream"));
    if (signature) m_server.Serve(path + ".sig", qvtest::HttpResponse::Text(*signature));
  }
  CString Url(const std::string& path) const { return m_server.Url(path).c_str(); }

  // The folders left in the data root's temp folder.
  static int TempEntries() {
    // Counts direct entries and does not descend, so a download's folder counts as one however
    // many files it holds.
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(AfxGetDataFolder("temp").str())) {
      (void)e;
      ++n;
    }
    return n;
  }

  // An installer that writes the folder it runs in into the file it is given and ends with the
  // status given.
  static std::string Installer(int status, const char* word = "ran") {
    // The script's "$1" is the first argument given to Run, which the tests set to the marker
    // path. A marker file therefore proves that the script ran, and its text tells which script it
    // was and from which folder.
    return std::string("#!/bin/sh\necho ") + word + " $(pwd) > \"$1\"\nexit " + std::to_string(status) + "\n";
  }

  qvtest::HttpTestServer m_server;
  CString m_publicKey, m_otherPublicKey;
  std::string m_secret, m_otherSecret;
  std::string m_marker;
};

TEST_F(UpdatePackageTest, AnInstallerRunsOnlyWhenItsSignatureVerifies) {
  const std::string good = Installer(0);
  const std::string signature = Sign(good, m_secret);
  std::string flipped = good;
  // The first line takes ten bytes, so index 12 is the 'h' of "echo", which becomes 'H'. The
  // length stays the same, so a check of the size alone would not notice.
  flipped[12] ^= 0x20;
  std::string badBase64 = signature;
  // An asterisk is outside the base64 alphabet, so this text cannot be decoded.
  badBase64[5] = '*';
  struct Case {
    const char* name;
    std::string served;
    const std::string* signature;  // NULL: no ".sig" beside it
    qvtest::HttpResponse response;
    int expected;
  };
  const std::string ofAnother = Sign("another file", m_secret);
  const std::string ofAnotherKey = Sign(good, m_otherSecret);
  // Begins with the valid signature, but the added spaces take it past the limit whatever the
  // signature's own length. It must be refused and not cut down to the good part.
  const std::string overLong = signature + std::string(AFX_SIGNATURE_TEXT_LIMIT, ' ');
  const std::string empty;
  qvtest::HttpResponse plain = qvtest::HttpResponse::Text(good, "application/octet-stream");
  qvtest::HttpResponse cut = plain;
  // The server stops five bytes short of the body it promised, which is a failed transfer. The
  // "truncated file" case differs: its shorter body arrives complete, so the download succeeds and
  // the signature has to catch it.
  cut.truncateAfter = good.size() - 5;
  const Case cases[] = {
      {"good", good, &signature, plain, UPR_OK},
      {"flipped byte", flipped, &signature, plain, UPR_BAD_SIGNATURE},
      {"truncated file", good.substr(0, good.size() - 4), &signature, plain, UPR_BAD_SIGNATURE},
      {"body cut short by the server", good, &signature, cut, UPR_DOWNLOAD_FAILED},
      {"signature of another file", good, &ofAnother, plain, UPR_BAD_SIGNATURE},
      {"signed with another key", good, &ofAnotherKey, plain, UPR_BAD_SIGNATURE},
      {"no signature", good, nullptr, plain, UPR_NO_SIGNATURE},
      {"empty signature", good, &empty, plain, UPR_NO_SIGNATURE},
      {"bad base64", good, &badBase64, plain, UPR_BAD_SIGNATURE},
      {"over-long signature", good, &overLong, plain, UPR_BAD_SIGNATURE},
      {"error page in place of the file", good, &signature, qvtest::HttpResponse::Status(500, good),
       UPR_DOWNLOAD_FAILED},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remove(m_marker.c_str());
    // A path of its own for each case keeps a ".sig" served for an earlier case from answering for
    // one that has none.
    const std::string path = "/files/" + std::to_string(n++) + "/update_exe.exe";
    qvtest::HttpResponse response = c.response;
    // The plain responses take the case's bytes. The cut response and the 500 keep their own body,
    // which is the good installer, so they fail for the transfer or the status and not for the
    // content.
    if (response.status == 200 && response.truncateAfter == std::string::npos) response.body = c.served;
    m_server.Serve(path, response);
    if (c.signature) m_server.Serve(path + ".sig", qvtest::HttpResponse::Text(*c.signature));

    CUpdatePackage package(UPDATE_PROGRAM_INSTALLER);
    EXPECT_EQ(package.Download(Url(path)), c.expected);
    // Starts at a value the script does not return, so the 0 expected later shows that Run stored
    // the exit status.
    DWORD code = 99;
    // Run is called after failed downloads too, since the refusal has to come from the package and
    // not from the caller checking first.
    const int run = package.Run({CString(m_marker.c_str())}, TRUE, &code);
    if (c.expected != UPR_OK) {
      EXPECT_EQ(run, UPR_NOT_VERIFIED);
      EXPECT_FALSE(std::filesystem::exists(m_marker));
      // A file that failed is gone with its folder at once.
      EXPECT_TRUE(package.GetFilePath().IsEmpty());
      // Checked while the package object still exists, so the folder was removed by the failure
      // itself and not by the destructor.
      EXPECT_EQ(TempEntries(), 0);
      continue;
    }
    EXPECT_EQ(run, UPR_OK);
    EXPECT_EQ(code, 0u);
    // It ran from its private folder, which only this user may enter.
    std::string folder = package.GetFolder().str();
    // GetFolder ends with a separator and the script's pwd does not, so it is dropped before the
    // two are compared.
    folder.pop_back();
    EXPECT_EQ(qvtest::ReadFile(m_marker), "ran " + folder + "\n");
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask leaves out the file type bits that st_mode also carries. 0700 gives the owner full
    // access and the group and others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // rfind with start position 0 can match at the beginning only, which makes it a prefix test:
    // the private folder lies under the data root's temp folder.
    EXPECT_EQ(folder.rfind(AfxGetDataFolder("temp").str(), 0), 0u);
  }
  // Every package took its folder with it.
  EXPECT_EQ(TempEntries(), 0);
}

// A verified installer that ends with a status other than 0 is a separate result from one that was
// refused. It did run, and the caller gets its status, here 3, through the last argument.
TEST_F(UpdatePackageTest, AnInstallersExitStatusDecidesWhereItIsWaitedFor) {
  const std::string failing = Installer(3);
  const std::string signature = Sign(failing, m_secret);
  Publish("/update_exe.exe", failing, &signature);
  CUpdatePackage package(UPDATE_PROGRAM_INSTALLER);
  ASSERT_EQ(package.Download(Url("/update_exe.exe")), UPR_OK);
  DWORD code = 0;
  EXPECT_EQ(package.Run({CString(m_marker.c_str())}, TRUE, &code), UPR_EXIT_STATUS);
  EXPECT_EQ(code, 3u);
}

// The program ends right after starting its installer, which goes on from its folder; the
// folder goes with a later update, once it is a day old.
TEST_F(UpdatePackageTest, AnInstallerStartedWithoutWaitingKeepsItsFolderForADay) {
  const std::string good = Installer(0);
  const std::string signature = Sign(good, m_secret);
  Publish("/update_exe.exe", good, &signature);
  std::string folder;
  {
    CUpdatePackage package(UPDATE_PROGRAM_INSTALLER);
    ASSERT_EQ(package.Download(Url("/update_exe.exe")), UPR_OK);
    folder = package.GetFolder().str();
    EXPECT_EQ(package.Run({CString(m_marker.c_str())}, FALSE), UPR_OK);
    // The shell creates the marker before echo writes to it, so the wait is for content and not
    // for the file to exist. It also keeps the package alive until the script has written its
    // line.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return qvtest::ReadFile(m_marker).size() > 0; }, 20000));
  }
  ASSERT_TRUE(std::filesystem::exists(folder));
  // Two more folders show what decides the clean-up. This one has an update name but is new;
  // "other" is made as old as the installer's folder but has a different name. Both must stay.
  const std::string recent = AfxGetDataFolder("temp").str() + "update-recent";
  std::filesystem::create_directories(recent);
  const std::string unrelated = AfxGetDataFolder("temp").str() + "other";
  std::filesystem::create_directories(unrelated);
  // 25 hours is just past the one-day limit. The times are set by hand after the script has
  // written its marker, as the test cannot wait a day.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
  std::filesystem::last_write_time(folder, old);
  std::filesystem::last_write_time(unrelated, old);

  CUpdatePackage next(UPDATE_PROGRAM_INSTALLER);
  // The old folder is gone by the time a later download has finished, so clearing up needs no call
  // of its own.
  ASSERT_EQ(next.Download(Url("/update_exe.exe")), UPR_OK);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(recent));
  EXPECT_TRUE(std::filesystem::exists(unrelated));
}

// Changes the file between Download and Run, the gap in which an earlier check says nothing about
// what now lies at the path. Neither way of changing it may get the other script started.
TEST_F(UpdatePackageTest, AFileSwappedAfterTheDownloadNeverRuns) {
  // Both words have four letters, so the scripts are equally long. Writing one over the other
  // leaves no rest of the old text, and the size gives nothing away.
  const std::string good = Installer(0, "good");
  const std::string evil = Installer(0, "evil");
  const std::string signature = Sign(good, m_secret);
  Publish("/update_exe.exe", good, &signature);
  struct Case {
    const char* name;
    bool inPlace;  // written over in place, else a new file renamed over it
    int expected;
  };
  const Case cases[] = {
      {"renamed over: the checked bytes run", false, UPR_OK},
      {"written over: refused and deleted", true, UPR_BAD_SIGNATURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remove(m_marker.c_str());
    CUpdatePackage package(UPDATE_PROGRAM_INSTALLER);
    ASSERT_EQ(package.Download(Url("/update_exe.exe")), UPR_OK);
    const std::string file = package.GetFilePath().str();
    if (c.inPlace) {
      // Mode "r+" writes into the existing file without emptying it, so a handle opened earlier
      // sees the new bytes. The rename below puts a different file at the path and leaves the old
      // one's contents as they were for whoever still has it open.
      FILE* out = fopen(file.c_str(), "r+");
      ASSERT_NE(out, nullptr);
      fwrite(evil.data(), 1, evil.size(), out);
      fclose(out);
    } else {
      qvtest::WriteFile(file + ".new", evil);
      ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
    }
    EXPECT_EQ(package.Run({CString(m_marker.c_str())}, TRUE), c.expected);
    const std::string ran = qvtest::ReadFile(m_marker);
    // Holds for both cases. The next check then separates them: the marker starts with "good"
    // after the rename and does not after the refusal.
    EXPECT_EQ(ran.find("evil"), std::string::npos);
    EXPECT_EQ(ran.rfind("good", 0) == 0, c.expected == UPR_OK);
    if (c.expected != UPR_OK) { EXPECT_FALSE(std::filesystem::exists(file)); }
  }
}

// A good signature says what the file is: it is taken only as that kind, and only with a
// number the download accepts, so an old signed file served again, or a package offered as an
// installer, is refused and deleted.
TEST_F(UpdatePackageTest, TheSignedStatementMustNameThisKindAndANumberItAccepts) {
  const std::string bytes = Installer(0);
  // The same bytes are used throughout, so the statement alone decides. With newerThan 1001 and
  // announced 1002, number 1002 passes, 1001 and 1000 are not newer, and 1003 is newer but not the
  // one announced. Number 1000 also differs from the announced one, yet the result is
  // UPR_NOT_NEWER. The package rows pass 0 as announced and 13 is still accepted, so 0 asks for no
  // particular number.
  const struct {
    const char* name;
    int download;  // the kind downloaded
    int signedKind;
    long signedNumber;
    long newerThan;
    long announced;
    int expected;
  } cases[] = {
      {"the installer announced", UPDATE_PROGRAM_INSTALLER, AFX_UPDATE_INSTALLER, 1002, 1001, 1002, UPR_OK},
      {"a package offered as an installer", UPDATE_PROGRAM_INSTALLER, AFX_UPDATE_PACKAGE, 1002, 1001, 1002,
       UPR_WRONG_KIND},
      {"an installer offered as a package", UPDATE_DATABASE_PACKAGE, AFX_UPDATE_INSTALLER, 13, 10, 0, UPR_WRONG_KIND},
      {"the build in use again", UPDATE_PROGRAM_INSTALLER, AFX_UPDATE_INSTALLER, 1001, 1001, 1001, UPR_NOT_NEWER},
      {"an older build", UPDATE_PROGRAM_INSTALLER, AFX_UPDATE_INSTALLER, 1000, 1001, 1002, UPR_NOT_NEWER},
      {"a newer build than announced", UPDATE_PROGRAM_INSTALLER, AFX_UPDATE_INSTALLER, 1003, 1001, 1002,
       UPR_NOT_ANNOUNCED},
      {"a newer package", UPDATE_DATABASE_PACKAGE, AFX_UPDATE_PACKAGE, 13, 10, 0, UPR_OK},
      {"the package in use again", UPDATE_DATABASE_PACKAGE, AFX_UPDATE_PACKAGE, 10, 10, 0, UPR_NOT_NEWER},
      {"an older package", UPDATE_DATABASE_PACKAGE, AFX_UPDATE_PACKAGE, 9, 10, 0, UPR_NOT_NEWER},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove(m_marker.c_str());
    const std::string path = "/statement/" + std::to_string(n++) + "/file";
    // The signature is valid in each case, so a refusal cannot be put down to UPR_BAD_SIGNATURE.
    const std::string signature = Sign(bytes, m_secret, c.signedKind, c.signedNumber);
    Publish(path, bytes, &signature);
    CUpdatePackage package(c.download);
    package.SetAcceptedNumber(c.newerThan, c.announced);
    EXPECT_EQ(package.Download(Url(path)), c.expected);
    EXPECT_EQ(!!package.IsVerified(), c.expected == UPR_OK);
    if (c.expected == UPR_OK) {
      EXPECT_EQ(package.GetStatement().lNumber, c.signedNumber);
      // An accepted file keeps its folder while the package lives, so the checks for an empty temp
      // folder do not apply. The package is destroyed at the end of this pass, which leaves the
      // folder empty for the next case.
      continue;
    }
    EXPECT_EQ(TempEntries(), 0) << "refused and deleted";
    EXPECT_EQ(package.Run({CString(m_marker.c_str())}, TRUE), UPR_NOT_VERIFIED);
    EXPECT_FALSE(std::filesystem::exists(m_marker));
  }
}

TEST_F(UpdatePackageTest, WithoutAKeyNothingIsFetched) {
  // Takes back what SetUp set. Signing still works because it uses the secret held by the fixture,
  // so the file on the server is a good one.
  unsetenv("QUOVANTERO_UPDATE_KEY");
  const std::string good = Installer(0);
  const std::string signature = Sign(good, m_secret);
  Publish("/update_exe.exe", good, &signature);
  CUpdatePackage package(UPDATE_PROGRAM_INSTALLER);
  EXPECT_EQ(package.Download(Url("/update_exe.exe")), UPR_NO_KEY);
  // The key is looked for before the server is contacted, so a program without one makes no
  // request at all.
  EXPECT_EQ(m_server.RequestCount(), 0u);
  EXPECT_EQ(package.Run({}, TRUE), UPR_NOT_VERIFIED);
}

// The bound is inclusive: 5000 bytes are refused at 4999 and accepted at 5000. The signature is
// good both times, so the size is the sole cause. Using one object for both downloads also shows
// that a failed one does not block the next.
TEST_F(UpdatePackageTest, ADownloadPastItsSizeBoundIsRefused) {
  const std::string big(5000, 'x');
  const std::string signature = Sign(big, m_secret, AFX_UPDATE_PACKAGE, 13);
  Publish("/update_dll.exe", big, &signature);
  CUpdatePackage package(UPDATE_DATABASE_PACKAGE);
  package.SetMaxSize(4999);
  EXPECT_EQ(package.Download(Url("/update_dll.exe")), UPR_DOWNLOAD_FAILED);
  EXPECT_EQ(TempEntries(), 0);
  package.SetMaxSize(5000);
  EXPECT_EQ(package.Download(Url("/update_dll.exe")), UPR_OK);
}

TEST_F(UpdatePackageTest, ACancelEndsADownloadThatStalledInTheMiddle) {
  // 64 KiB in pieces of 4096 bytes makes 16 pieces, so the body is still incomplete when the
  // cancel arrives.
  qvtest::HttpResponse stalled = qvtest::HttpResponse::Text(std::string(64 * 1024, 'x'), "application/octet-stream");
  stalled.bodyChunkSize = 4096;
  stalled.bodyChunkDelayMs = 600000;  // the first piece, then nothing for longer than any test
  m_server.Serve("/update_dll.exe", stalled);
  CUpdatePackage package(UPDATE_DATABASE_PACKAGE);
  // Only the cancel can end it: the time-outs are far longer than the test.
  package.SetTimeouts(10000, 600000, 600000);
  int result = -1;
  // Download blocks its caller, so it runs on a second thread while the test cancels from this
  // one.
  std::thread worker([&] { result = package.Download(Url("/update_dll.exe")); });
  // Waits until the server has seen the request. A cancel before that would stop the download
  // before it starts, which is the case tested further down.
  ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(20)));
  package.Cancel();
  // The worker writes the result, so it must have ended before the result is read.
  worker.join();
  EXPECT_EQ(result, UPR_CANCELLED);
  EXPECT_EQ(TempEntries(), 0);
  // Until the flag is reset, the next download stops before it starts.
  EXPECT_EQ(package.Download(Url("/update_dll.exe")), UPR_CANCELLED);
  // The one request is the first download's. The second call was turned away by the flag without
  // reaching the server.
  EXPECT_EQ(m_server.RequestCount(), 1u);
}

// The database in use: catalogue rows, the user's own channel and category, favourites and a
// scheduled task, at Station version 10.
class UpdatePackageInstallTest : public UpdatePackageTest {
 protected:
  // Rows shared by the database in use and the packages. UpdateDB gets exactly one row here, and a
  // package that adds a second must fail the probe.
  static std::vector<std::string> Common() {
    return {"INSERT INTO PlayerType VALUES ('PT2', 'WMPPlayer')",
            "INSERT INTO Genre VALUES (3, 'Music')",
            "INSERT INTO Language VALUES (1, 'English')",
            "INSERT INTO StationType VALUES ('ST1', 'Online Live TV')",
            "INSERT INTO VideoSearchLink VALUES ('Site', 'http://127.0.0.1/search?q=')",
            "INSERT INTO Banner VALUES ('BT011', 0, 'http://127.0.0.1/u', 'Update', 5, 0)",
            "INSERT INTO UpdateDB VALUES (1800)",
            "INSERT INTO MyFavour VALUES (0, 'Favourites')"};
  }
  // The values go by column position, so they must follow the order of the Station table. Serial
  // number and name are the parts that vary; the stream address is built from the serial number.
  static std::string Station(const char* sn, const char* name) {
    return std::string("INSERT INTO Station VALUES ('") + sn + "', 'CSN1', 3, 'ST1', 'PT2', 1, 5, '" + name +
           "', 'http://web', 'mms://stream/" + sn + "', 'City', 'State', 300, 1, 'note', 0, 0, '', '', 0, 0)";
  }
  void SetUp() override {
    // The base SetUp comes first because it prepares the root folder and the keys that the rest
    // relies on.
    UpdatePackageTest::SetUp();
    std::vector<std::string> rows = Common();
    // SSN1 and SSN2 are catalogue rows. USSN1 and its category UCSN1 belong to the user and are
    // referred to by a favourite and a task, so a replacement that lost the channel would leave
    // those pointing at nothing.
    rows.insert(rows.end(), {"INSERT INTO Country VALUES (5, 'United Kingdom')", Station("SSN1", "Old One"),
                             Station("SSN2", "Old Two"),
                             "INSERT INTO Station VALUES ('USSN1', 'UCSN1', 3, 'ST1', 'PT2', 1, 5, 'My Own', "
                             "'http://mine', 'mms://mine', 'Here', 'There', 128, 2, 'mine', 1, 0, '', "
                             "'http://long/mine', 0, 0)",
                             "INSERT INTO Category VALUES ('UCSN1', 'My Category', 1, 0)",
                             "INSERT INTO MyFavourLink VALUES (1, 0, 'SSN1')",
                             "INSERT INTO MyFavourLink VALUES (2, 0, 'USSN1')",
                             "INSERT INTO ScheduleTask (TaskID, StationSN, StationName, ActionType) VALUES "
                             "(7, 'USSN1', 'My Own', 1)",
                             "INSERT INTO History VALUES (4, 'SSN1', #2026-12-01 20:15:00#, 1, 2)",
                             "INSERT INTO TableVersions VALUES (2, 10, 2, 'Station', '')"});
    // The file is made before SetDbPath, so it is there when a test opens its manager.
    qvtest::MakeFixtureDatabase(CommonDatabasePath(), rows);
    SetDbPath("");
  }
  // A package: the catalogue at the version given, with a new station and a new country.
  std::string MakePackage(long version, const std::vector<std::string>& extra = {},
                          const std::string& password = qvtest::kFixturePassword) {
    const std::string path = Root() + "/publisher/Quovantero.dll";
    std::filesystem::create_directories(Root() + "/publisher");
    // Several packages are built at the same path within one test, so the earlier file is removed
    // before the next is made.
    std::filesystem::remove(path);
    std::vector<std::string> rows = Common();
    // Compared with the database in use, SSN1 has a new name, SSN2 is missing, SSN3 is added, and
    // country 9 stands in place of 5. Each difference gives the tests something to tell the files
    // apart by.
    rows.insert(rows.end(), {"INSERT INTO Country VALUES (9, 'Germany')", Station("SSN1", "New One"),
                             Station("SSN3", "New Three"),
                             "INSERT INTO TableVersions VALUES (2, " + std::to_string(version) +
                                 ", 2, 'Station', '')"});
    // The extra statements run last, so a DROP or DELETE among them acts on a package that is
    // otherwise complete.
    rows.insert(rows.end(), extra.begin(), extra.end());
    qvtest::MakeFixtureDatabase(path, rows, password);
    // Returns the contents and not the path, so a package stays usable after the next call has
    // replaced the file.
    return qvtest::ReadFile(path);
  }
  // Expects the download to succeed, so the value returned is the installation's own result. The
  // package is destroyed on return and its folder with it, which ExpectNothingLeft depends on.
  int DownloadAndInstall(const std::string& bytes, CClientDBManager& manager, long signedVersion = 13) {
    const std::string signature = Sign(bytes, m_secret, AFX_UPDATE_PACKAGE, signedVersion);
    const std::string path = "/db/" + std::to_string(m_nPublished++) + "/update_dll.exe";
    Publish(path, bytes, &signature);
    CUpdatePackage package(UPDATE_DATABASE_PACKAGE);
    EXPECT_EQ(package.Download(Url(path)), UPR_OK);
    return package.Install(&manager);
  }
  // The recordset is closed before returning, so a check leaves no result open on the database. A
  // query that could not be opened counts as no row.
  static bool Has(CClientDBManager& manager, int table, const char* sql) {
    std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(table, sql));
    return set && !set->IsEOF();
  }
  // Nothing of the installation is left beside the database or in the temp folder.
  void ExpectNothingLeft() {
    // Installing works beside the database as well as in the temp folder, so both places are
    // checked, including the side files that a journal or write-ahead log would leave.
    EXPECT_EQ(TempEntries(), 0);
    for (const char* suffix : {".installing", ".installing-wal", ".installing-journal"})
      EXPECT_FALSE(std::filesystem::exists(CommonDatabasePath() + suffix)) << suffix;
  }
  int m_nPublished = 0;
};

TEST_F(UpdatePackageInstallTest, APackageReplacesTheCatalogueAndKeepsFavouritesAndUserChannels) {
  CClientDBManager manager(nullptr);
  // The lookups are filled from the old file first. Without that, the new country found later
  // would not prove that the installation reloaded them.
  ASSERT_TRUE(manager.LoadAllLookups());
  ASSERT_EQ(manager.GetCountries()->count, 1);
  // A result held open across the installation.
  std::unique_ptr<CDaoRecordset> held(manager.OpenRecordset(2, "select * from station"));
  ASSERT_NE(held, nullptr);

  EXPECT_EQ(DownloadAndInstall(MakePackage(13), manager), UPR_OK);

  EXPECT_EQ(manager.GetTableVersion(2), 13);
  // SSN3 is present, SSN1 has its new name and SSN2 is gone, so the catalogue was replaced and not
  // merged with the old one.
  EXPECT_TRUE(Has(manager, 2, "select * from station where StationSN='SSN3'"));
  EXPECT_TRUE(Has(manager, 2, "select * from station where StationSN='SSN1' and StationName='New One'"));
  EXPECT_FALSE(Has(manager, 2, "select * from station where StationSN='SSN2'"));
  // The user's own channel with every field, its category, the favourites and the task.
  EXPECT_TRUE(Has(manager, 2,
                  "select * from station where StationSN='USSN1' and CategorySN='UCSN1' and StationName='My Own' "
                  "and StreamURL='mms://mine' and LongStreamURL='http://long/mine' and Bandwidth=128 "
                  "and QualityRank=2 and IsUserDefined=1 and UserComments='mine'"));
  EXPECT_TRUE(Has(manager, 1, "select * from category where CategorySN='UCSN1' and CategoryName='My Category'"));
  // Links are matched by folder and station, not by their own number, so the installation is free
  // to number them anew.
  EXPECT_TRUE(Has(manager, 7, "select * from MyFavourLink where FavourSN=0 and StationSN='SSN1'"));
  EXPECT_TRUE(Has(manager, 7, "select * from MyFavourLink where FavourSN=0 and StationSN='USSN1'"));
  EXPECT_TRUE(Has(manager, 8, "select * from scheduletask where taskid=7 and StationSN='USSN1'"));
  EXPECT_TRUE(Has(manager, 5,
                  "select * from history where ID=4 and StationSN='SSN1' and StartTime=#2026-12-01 20:15:00# "
                  "and Status=1 and PlayerType=2"));
  // The lookups are those of the new file; the held result belonged to the old one.
  EXPECT_EQ(manager.GetCountries()->count, 1);
  // The count is 1 before and after, so it cannot show a reload; the id does, having been 5 in the
  // old file.
  EXPECT_EQ(manager.GetCountries()->ids[0], 9);
  // The generation goes from 0 to 1 with a successful installation and stays at 0 after a failed
  // one. Code that keeps a recordset can compare it to notice that its result belongs to a
  // replaced file.
  EXPECT_EQ(manager.GetDatabaseGeneration(), 1);
  // An installation closes results that are still open, so their holders must query again before
  // reading on.
  EXPECT_FALSE(held->IsOpen());
  ExpectNothingLeft();
}

TEST_F(UpdatePackageInstallTest, ABadPackageLeavesTheOldDatabaseInUse) {
  struct Case {
    const char* name;
    std::string bytes;
    int expected;
    long signedVersion = 13;
  };
  // The packages are signed with the update key and pass the download, so each one has to be
  // stopped by the installation. UPR_NOT_A_DATABASE means that the file could not be opened as one
  // with the expected password. UPR_PROBE_FAILED means that it opened but its contents were not
  // acceptable. The first row holds version 13, newer than the 10 in use, and fails because its
  // statement says 14.
  const Case cases[] = {
      {"signed for another version than it holds", MakePackage(13), UPR_PROBE_FAILED, 14},
      {"not a database", std::string(8192, 'Q'), UPR_NOT_A_DATABASE},
      {"another password", MakePackage(13, {}, "another password"), UPR_NOT_A_DATABASE},
      {"a table missing", MakePackage(13, {"DROP TABLE VideoSearchLink"}), UPR_PROBE_FAILED},
      {"a column missing", MakePackage(13, {"DROP TABLE Genre", "CREATE TABLE Genre (GenreID INTEGER)"}),
       UPR_PROBE_FAILED},
      {"two update intervals", MakePackage(13, {"INSERT INTO UpdateDB VALUES (3600)"}), UPR_PROBE_FAILED},
      {"no Station version", MakePackage(13, {"DELETE FROM TableVersions"}), UPR_PROBE_FAILED},
      {"an older catalogue", MakePackage(9), UPR_PROBE_FAILED},
      {"the same catalogue", MakePackage(10), UPR_PROBE_FAILED},
  };
  const std::string before = qvtest::ReadFile(CommonDatabasePath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A manager of its own for each case starts at generation 0 and opens the file that the
    // previous failure left behind.
    CClientDBManager manager(nullptr);
    ASSERT_TRUE(manager.LoadAllLookups());
    EXPECT_EQ(DownloadAndInstall(c.bytes, manager, c.signedVersion), c.expected);
    // Still open and whole: the user's rows and the old version are there.
    EXPECT_TRUE(manager.m_pDatabase->IsOpen());
    EXPECT_EQ(manager.GetTableVersion(2), 10);
    EXPECT_TRUE(Has(manager, 2, "select * from station where StationSN='USSN1'"));
    EXPECT_TRUE(Has(manager, 2, "select * from station where StationSN='SSN2'"));
    EXPECT_EQ(manager.GetDatabaseGeneration(), 0);
    ExpectNothingLeft();
  }
}

TEST_F(UpdatePackageInstallTest, OnlyAVerifiedPackageIsInstalled) {
  CClientDBManager manager(nullptr);
  CUpdatePackage installer(UPDATE_PROGRAM_INSTALLER);
  CUpdatePackage package(UPDATE_DATABASE_PACKAGE);
  // Nothing has been downloaded yet, so there is no verified file to install.
  EXPECT_EQ(package.Install(&manager), UPR_NOT_VERIFIED);
  const std::string bytes = MakePackage(13);
  // The package itself is a good one at version 13; the other key is what gets it refused. The
  // failed download must leave the object as unverified as it was before.
  const std::string signature = Sign(bytes, m_otherSecret, AFX_UPDATE_PACKAGE, 13);
  Publish("/update_dll.exe", bytes, &signature);
  EXPECT_EQ(package.Download(Url("/update_dll.exe")), UPR_BAD_SIGNATURE);
  EXPECT_EQ(package.Install(&manager), UPR_NOT_VERIFIED);
  EXPECT_EQ(manager.GetTableVersion(2), 10);
}

// A browser over the test's manager, and the top-level window it is a child of.
class CHolderViewer : public CStationListViewer {
 public:
  explicit CHolderViewer(CClientDBManager* pManager) : m_pManager(pManager) {}

 protected:
  // Puts the test's manager behind the viewer, so the installation and the viewer work on the same
  // database.
  CClientDBManager* GetDBManager() override { return m_pManager; }
  // Returns at once without opening a message box, which would otherwise wait for an answer.
  BOOL ShowMessage(CString) override { return FALSE; }
  // Not owned. The test declares the manager before the viewer, so it outlives it.
  CClientDBManager* m_pManager;
};

// The base handlers would end the dialog. With these empty, the host and its child stay until the
// test destroys them.
class CHolderHost : public CDialog {
 protected:
  void OnOK() override {}
  void OnCancel() override {}
};

// The browser keeps a result open between queries; after the file is replaced it shows the same
// query's rows from the new file, not rows of a closed result.
TEST_F(UpdatePackageInstallTest, TheBrowsersOpenResultIsRunAgainOnTheNewFile) {
  qvtest::ResetUiState();
  CClientDBManager manager(nullptr);
  ASSERT_TRUE(manager.LoadAllLookups());
  CHolderHost host;
  ASSERT_TRUE(host.Create(IDD_POPUP, nullptr));
  CHolderViewer viewer(&manager);
  ASSERT_TRUE(viewer.Create(IDD_STATION_LIST_VIEWER, &host));
  ASSERT_TRUE(viewer.LoadStations(4, "3", "Music", 1, 3, ""));
  // Reads the names from what the list shows, not from the database. They are sorted so that the
  // order of the rows does not matter.
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < viewer.m_pLeftList->GetItemCount(); ++i)
      out.push_back(viewer.m_pLeftList->GetItemText(i, 1).str());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"My Own", "Old One", "Old Two"}));

  EXPECT_EQ(DownloadAndInstall(MakePackage(13), manager), UPR_OK);
  // The test makes no call to reload, so the installation itself led the viewer to run its query
  // again. "Old Two" is gone, "New Three" has come in, and the user's channel is still listed.
  EXPECT_EQ(names(), (std::vector<std::string>{"My Own", "New One", "New Three"}));
  // The viewer must again hold an open result, as it did before, and not just a refreshed list
  // over a closed one.
  ASSERT_NE(viewer.m_pResult, nullptr);
  EXPECT_TRUE(viewer.m_pResult->IsOpen());
  // The child window goes before its host, and both go before the manager leaves scope.
  viewer.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace

namespace {

// Walks the codes from UPR_OK up to UPR_RESULT_COUNT, so a code added between them needs a text
// that is not empty and differs from the others.
TEST(UpdatePackageResultText, EachResultSaysWhatHappened) {
  std::set<std::string> seen;
  for (int r = UPR_OK; r < UPR_RESULT_COUNT; ++r) {
    SCOPED_TRACE(r);
    const std::string text = CUpdatePackage::DescribeResult(r).str();
    EXPECT_FALSE(text.empty());
    // insert reports false in second when the text is already in the set, which is how a shared
    // message is found.
    EXPECT_TRUE(seen.insert(text).second);
  }
  // Find returns -1 when the words are missing. Apart from these two phrases the wording is free
  // to change.
  EXPECT_NE(CUpdatePackage::DescribeResult(UPR_BAD_SIGNATURE).Find("verification"), -1);
  EXPECT_NE(CUpdatePackage::DescribeResult(UPR_PROBE_FAILED).Find("old database stays in use"), -1);
}

}  // namespace
