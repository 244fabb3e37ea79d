// The cut of a tip's and a box's text, and a tip text given again (a tray icon's tip is its
// widget's own tip too).
#include <gtest/gtest.h>

#include <QString>

#include "ui/PlainText.h"

namespace {

TEST(PlainTextTest, TextsPastTheirLimitsAreCutWithAnEllipsis) {
  const QString ellipsis(QChar(0x2026));
  const QString pair = QString::fromUtf8("\xF0\x9F\x93\xBA");  // a character of two UTF-16 units
  struct Case {
    const char* what;
    QString text;
    int maxCharacters;
    int maxLines;
    QString cut;
  } const cases[] = {
      {"within both limits", "one\ntwo", 10, 2, "one\ntwo"},
      {"at the character limit", "abcdefghij", 10, 2, "abcdefghij"},
      {"past the character limit", "abcdefghijk", 10, 2, "abcdefghij" + ellipsis},
      {"past the line limit", "one\ntwo\nthree", 100, 2, "one\ntwo" + ellipsis},
      {"both", "one\ntwo\nthree", 5, 2, "one\nt" + ellipsis},
      {"a character of two units at the cut", "abcdefghi" + pair, 10, 2, "abcdefghi" + ellipsis},
      {"empty", "", 10, 2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qvui::CutText(c.text, c.maxCharacters, c.maxLines), c.cut) << c.what;
}

TEST(PlainTextTest, ATipTextComesBackAsItIsAndMarkupAroundItDoesNot) {
  const QString tip = qvui::TipText("<img src=\"/dev/zero\"> & more");
  EXPECT_NE(tip, "<img src=\"/dev/zero\"> & more");
  EXPECT_FALSE(tip.contains("<img"));
  EXPECT_EQ(qvui::TipText(tip), tip);
  // Also the longest and the tallest a tip makes.
  for (const QString& most : {QString("<b>" + QString(2000, '"')), QString("<b>" + QString(100, '\n'))}) {
    const QString made = qvui::TipText(most);
    EXPECT_TRUE(qvui::TipText(made) == made) << made.size();
  }
  // The same frame around a tag is no tip text: its tag is escaped.
  const QString forged = "<div style=\"white-space:pre\"><img src=\"/dev/zero\"></div>";
  EXPECT_FALSE(qvui::TipText(forged).contains("<img"));
  // Nor is the frame around more than a cut text escaped makes: a page's title of a megabyte
  // framed so is cut as any other.
  const QString framed = "<div style=\"white-space:pre\">" + QString(1 << 20, 'w') + "</div>";
  EXPECT_LT(qvui::TipText(framed).size(), 6 * qvui::kMaxTipCharacters + 64);
  const QString tall = "<div style=\"white-space:pre\">" + QString("w\n").repeated(qvui::kMaxTipLines) + "</div>";
  EXPECT_TRUE(qvui::TipText(tall) != tall) << "more lines than a tip shows";
  EXPECT_EQ(qvui::TipText("plain words"), "plain words");
  EXPECT_EQ(qvui::TipText(QString(2000, 'w')).size(), qvui::kMaxTipCharacters + 1);
}

}  // namespace
