// The HTML control's filter without the browser: which addresses the program opens, which pages
// count as its own (and may give page commands), and which station SNs a page may name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "helpers/DataRoot.h"
#include "skin/HtmlCtrl.h"
#include "testing/ProgramPathSeam.h"

namespace {

// Builds a small program folder on disk and makes it the program's path, so the filter decides on
// real files. Beside the pages in HelpFiles there are decoys that a check of names alone would let
// through: a file next to the folder, a folder whose name starts the same, and a link that leads
// out.
class HtmlCtrlFilterTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    m_program = Root() + "/prog";
    qvtest::WriteFile(m_program + "/HelpFiles/mainpage.html", "<p>home</p>");
    qvtest::WriteFile(m_program + "/HelpFiles/sub/page.html", "<p>sub</p>");
    qvtest::WriteFile(m_program + "/secret.txt", "not a page");
    // Shares the first characters of the HelpFiles path, so a prefix comparison that does not stop
    // at the folder's end would accept it.
    qvtest::WriteFile(m_program + "/HelpFilesX/look-alike.html", "<p>beside</p>");
    // A link inside HelpFiles that leads out of it.
    std::filesystem::create_symlink(m_program + "/secret.txt", m_program + "/HelpFiles/link.html");
    // The path names the executable, not its folder, so the program folder is what remains without
    // the last part. The object is kept in a member because the path has to hold for the whole
    // test.
    m_path = std::make_unique<qvtest::ScopedProgramPath>(m_program + "/quovantero");
  }
  void TearDown() override {
    // Undoes the set-up in reverse: the program path is given back before the base class ends the
    // data root it points into.
    m_path.reset();
    DataRootTest::TearDown();
  }
  std::string FileUrl(const std::string& rest) const { return "file://" + m_program + rest; }

  std::string m_program;
  std::unique_ptr<qvtest::ScopedProgramPath> m_path;
};

// Two flags cover three calls, because IsOpenable with FALSE has to agree with IsProgramPage. In
// the table a program page can be opened in browser mode too, while a foreign web address can be
// opened there only.
struct AddressCase {
  const char* name;
  std::string url;
  bool programPage;  // IsProgramPage, and IsOpenable outside browser mode
  bool inBrowserMode;  // IsOpenable in browser mode
};

TEST_F(HtmlCtrlFilterTest, OpensTheProgramsPagesAndInBrowserModeAnyWebAddress) {
  // The host decides, not where a site's name appears: in quovantero.com.other.example the host is
  // a foreign one, so it opens in browser mode only. Addresses whose host could be read in two
  // ways, with a user part, a backslash or an escape, are refused in both modes. For files the
  // place counts: later.html passes though it does not exist, while link.html is refused because
  // its target lies outside HelpFiles.
  const AddressCase cases[] = {
      {"accepted site", "http://quovantero.com/index.html", true, true},
      {"accepted site over https", "https://quovantero.net/", true, true},
      {"sub-domain of an accepted site", "http://www.quovantero.tv/x?y=1", true, true},
      {"host in capitals", "HTTP://WWW.QUOVANTERO.COM/", true, true},
      {"accepted site with a port", "http://quovantero.tv:8080/p", true, true},
      {"accepted site with a trailing dot", "http://quovantero.tv./p", true, true},
      {"accepted site without a path", "http://quovantero.com", true, true},
      {"site named in the query", "http://other.example/?u=quovantero.com", false, true},
      {"accepted site as a prefix of another host", "http://quovantero.com.other.example/", false, true},
      {"host that only ends like a site", "http://notquovantero.com/", false, true},
      {"accepted site as the user part", "http://quovantero.com@other.example/", false, false},
      {"backslash before the host's end", "http://other.example\\.quovantero.com/", false, false},
      {"escaped host", "http://quovantero%2ecom/", false, false},
      {"space in the address", "http://quovantero.com/a b", false, false},
      {"no slashes after the scheme", "http:quovantero.com", false, false},
      {"another web site", "http://other.example/", false, true},
      {"empty host", "http:///path", false, false},
      {"about:blank", "about:blank", true, true},
      {"about:blank and more", "about:blank#x", false, false},
      {"about:blank inside another address", "http://other.example/about:blank", false, true},
      {"another about page", "about:version", false, false},
      {"file in HelpFiles", FileUrl("/HelpFiles/mainpage.html"), true, true},
      {"file in HelpFiles with a query", FileUrl("/HelpFiles/mainpage.html?station=SSN1"), true, true},
      {"file in a folder below HelpFiles", FileUrl("/HelpFiles/sub/page.html"), true, true},
      {"file scheme in capitals", "FILE://" + m_program + "/HelpFiles/mainpage.html", true, true},
      {"HelpFiles page not written yet", FileUrl("/HelpFiles/later.html"), true, true},
      {"file beside HelpFiles", FileUrl("/secret.txt"), false, false},
      {"file climbing out of HelpFiles", FileUrl("/HelpFiles/../secret.txt"), false, false},
      {"link out of HelpFiles", FileUrl("/HelpFiles/link.html"), false, false},
      {"folder that starts like HelpFiles", FileUrl("/HelpFilesX/look-alike.html"), false, false},
      {"HelpFiles folder itself", FileUrl("/HelpFiles"), false, false},
      {"system file", "file:///etc/passwd", false, false},
      {"file on another host", "file://other.example" + m_program + "/HelpFiles/mainpage.html", false, false},
      {"script address", "javascript:alert(1)", false, false},
      {"script address in capitals", "JavaScript:location='play:SSN1'", false, false},
      {"data address", "data:text/html,<p>x</p>", false, false},
      {"play command", "play:SSN12", false, false},
      {"play command in capitals", "PLAY:SSN12", false, false},
      {"app command", "app:Minimise", false, false},
      {"ftp address", "ftp://quovantero.com/", false, false},
      {"empty address", "", false, false},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CHtmlCtrl::IsProgramPage(c.url.c_str()), c.programPage ? TRUE : FALSE) << c.url;
    EXPECT_EQ(CHtmlCtrl::IsOpenable(c.url.c_str(), FALSE), c.programPage ? TRUE : FALSE) << c.url;
    EXPECT_EQ(CHtmlCtrl::IsOpenable(c.url.c_str(), TRUE), c.inBrowserMode ? TRUE : FALSE) << c.url;
  }
  // A null address is checked apart from the table, whose std::string fields cannot hold one.
  EXPECT_FALSE(CHtmlCtrl::IsProgramPage(nullptr));
  EXPECT_FALSE(CHtmlCtrl::IsOpenable(nullptr, TRUE));
}

// The two long entries mark the limit: 20 characters pass and 21 fail. The entry with bytes above
// 127 shows that a letter outside ASCII does not count as a letter, and the one with a percent
// sign that escapes are refused, not decoded.
TEST(HtmlCtrlStationSN, LettersAndDigitsOnlyAndAtMostTwenty) {
  const struct {
    const char* sn;
    bool ok;
  } cases[] = {
      {"SSN12", true},
      {"USSN3", true},
      {"a1", true},
      {"ABCDEFGHIJ0123456789", true},
      {"ABCDEFGHIJ01234567890", false},
      {"", false},
      {"SSN1\"", false},
      {"SSN1' OR '1'='1", false},
      {"SSN 1", false},
      {"SSN%201", false},
      {"SSN1/", false},
      {"\xc3\x84SN1", false},
  };
  // The result is a BOOL, so it is compared with TRUE itself and not just with any value other
  // than zero.
  for (const auto& c : cases) EXPECT_EQ(CHtmlCtrl::IsStationSN(c.sn), c.ok ? TRUE : FALSE) << c.sn;
  EXPECT_FALSE(CHtmlCtrl::IsStationSN(nullptr));
}

}  // namespace
