// What a painter is handed of a text: short texts as they are, long ones cut to a start that
// reaches past their rectangle, and nothing past the bound, however narrow the letters.
#include <gtest/gtest.h>

#include <string>

#include "gdi/Gdi.h"
#include "skin/ShownText.h"

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

TEST(ShownTextTest, CutsAtTheBoundWithoutSplittingACharacter) {
  struct Case {
    std::string text, cut;
  } cases[] = {
      {std::string(10, 'a'), std::string(10, 'a')},
      {std::string(11, 'a'), std::string(10, 'a') + kEllipsis},
      {std::string(9, 'a') + "\xC3\xA9", std::string(9, 'a') + kEllipsis},  // bytes 10-11 are one letter
      {std::string(8, 'a') + "\xE2\x82\xAC", std::string(8, 'a') + kEllipsis},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(CutShownText(c.text.c_str(), 10)), c.cut) << c.text;
}

class FitShownTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    font.CreatePointFont(90, "Verdana");
    old = dc.SelectObject(&font);
  }
  void TearDown() override { dc.SelectObject(old); }
  int Width(const CString& s) { return dc.GetTextExtent(s).cx; }
  int Height(const CString& s, const CRect& rc, UINT format) {
    CRect r(0, 0, rc.Width(), 0);
    dc.DrawText(s, &r, format | DT_CALCRECT);
    return r.Height();
  }
  CDC dc;
  CFont font;
  CFont* old = nullptr;
};

TEST_F(FitShownTextTest, ALineGetsAStartThatReachesPastItsEnd) {
  const CRect line(0, 0, 200, 16);
  const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  const CString shortText = "Radio One";
  EXPECT_EQ(FitShownText(&dc, shortText, line, format), shortText);
  // Longer than the first start that is measured, and still narrower than its line.
  const CString fitting(std::string(300, 'i').c_str());
  const CRect wide(0, 0, 4000, 16);
  ASSERT_LT(Width(fitting), wide.Width());
  EXPECT_EQ(FitShownText(&dc, fitting, wide, format), fitting);
  const CString huge(std::string(8 * 1024 * 1024, 'n').c_str());
  const CString start = FitShownText(&dc, huge, line, format);
  EXPECT_GT(Width(start), line.Width());
  EXPECT_LE(start.GetLength(), 1024);
  EXPECT_EQ(std::string(start), std::string(huge.Left(start.GetLength())));
}

TEST_F(FitShownTextTest, SeveralLinesGetAStartThatReachesALinePastTheBottom) {
  const CRect box(0, 0, 280, 100);
  const UINT format = DT_WORDBREAK | DT_END_ELLIPSIS;
  std::string words;
  while (words.size() < 1000000) words += "Radio ";
  const CString start = FitShownText(&dc, words.c_str(), box, format);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  EXPECT_GT(Height(start, box, format), box.Height() + tm.tmHeight);
  EXPECT_LE(start.GetLength(), 4096);
  EXPECT_EQ(std::string(start), words.substr(0, start.GetLength()));
}

// Letters without width fit any line: past the bound the rest is cut.
TEST_F(FitShownTextTest, LettersWithoutWidthAreCutAtTheBound) {
  std::string zeroWidth;
  while (zeroWidth.size() < 3 * 100000) zeroWidth += "\xE2\x80\x8B";
  for (UINT format : {(UINT)(DT_SINGLELINE | DT_END_ELLIPSIS), (UINT)(DT_WORDBREAK | DT_END_ELLIPSIS)}) {
    const CString shown = FitShownText(&dc, zeroWidth.c_str(), CRect(0, 0, 200, 60), format);
    EXPECT_EQ(std::string(shown), std::string(CutShownText(zeroWidth.c_str()))) << format;
    EXPECT_LE(shown.GetLength(), SHOWN_TEXT_MAX_BYTES + 3);
  }
}

}  // namespace
