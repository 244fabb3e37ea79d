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
  // The same frame around a tag is no tip text: its tag is escaped.
  const QString forged = "<div style=\"white-space:pre\"><img src=\"/dev/zero\"></div>";
  EXPECT_FALSE(qvui::TipText(forged).contains("<img"));
  EXPECT_EQ(qvui::TipText("plain words"), "plain words");
  EXPECT_EQ(qvui::TipText(QString(2000, 'w')).size(), qvui::kMaxTipCharacters + 1);
}

}  // namespace
