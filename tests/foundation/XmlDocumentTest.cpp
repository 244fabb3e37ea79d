// The XML reader: parse results and error texts, the cursor, attributes, texts and entities.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "foundation/XmlDocument.h"
#include "helpers/DataRoot.h"

namespace {

// One row of the parse table. In these rows a text that fails to parse has an empty rootTag,
// because a failed parse must leave no element to find.
struct ParseCase {
  const char* name;
  const char* text;  // nullptr: ParseText(NULL)
  bool wellFormed;
  const char* error;
  const char* rootTag;  // expected name of the first element found, "" for none
};

// Each row gets a document of its own, so no error text or cursor carries over. The error strings
// are compared in full, including the leading comma and blank, because a file load puts the byte
// count in front of them. Some rows record leniency that must stay: text after the root is
// ignored, an end tag may differ in letter case, and a stray token in an end tag does no harm.
TEST(XmlDocumentParse, ResultsAndErrorTexts) {
  const ParseCase cases[] = {
      {"null text", nullptr, false, "", ""},
      {"empty text", "", false, "", ""},
      {"declaration and comment only", "<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n", false,
       ", Element tag not found", ""},
      {"prolog skipped", "<?xml version='1.0'?><!-- c --><!DOCTYPE r [<!ENTITY e 'x>'> <!ELEMENT r ANY>]>\n<r/>",
       true, "", "r"},
      {"text after the root ignored", "<a>1</a> trailing <b>2</b>", true, "", "a"},
      {"unclosed child", "<a><b></a>", false, ", End tag does not correspond to b", ""},
      {"start tag only", "<a>", false, ", End tag of a element not found", ""},
      {"start tag and comment", "<a><!-- c -->", false, ", End tag of a element not found", ""},
      {"end tag cut off", "<a></a", false, ", End tag not completed for element a", ""},
      {"end tag without name", "<a></>", false, ", End tag does not correspond to a", ""},
      {"only an end tag", "</a>", false, "", ""},
      {"abrupt end", "<a>  <", false, ", Abrupt end within tag", ""},
      {"quoted tag", "<\"a\">", false, ", Tag starts with quote", ""},
      {"unterminated comment", "<!-- no end <a/>", false, ", Invalid node", ""},
      {"short special node", "<?", false, ", Invalid node", ""},
      {"blank before bang", "< !x>", false, ", Invalid node", ""},
      {"start tag without end", "<a b='1'", false, ", End of tag not found", ""},
      {"value never closed", "<a b='1>t</a>", false, ", End of tag not found", ""},
      {"empty element after a value with \"/>\"", "<a b=\"/>\"/>", true, "", "a"},
      {"quote inside a name opens no value", "<a x'y z='1'>t</a>", true, "", "a"},
      {"end tag with a stray token", "<a></a junk>", true, "", "a"},
      {"end tag in other case", "<Item></ITEM>", true, "", "Item"},
      {"comment inside", "<a><!-- c --></a>", true, "", "a"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlDocument doc;
    EXPECT_EQ(doc.ParseText(c.text), c.wellFormed ? TRUE : FALSE);
    // The stored flag must agree with the value the parse has just returned.
    EXPECT_EQ(doc.IsWellFormed(), c.wellFormed ? TRUE : FALSE);
    EXPECT_STREQ(doc.GetError(), c.error);
    // A null name matches whichever element comes first. An empty rootTag turns the expectation
    // into FALSE, and the tag name read next must then be empty too.
    EXPECT_EQ(doc.FindElement(nullptr), *c.rootTag ? TRUE : FALSE);
    EXPECT_STREQ(doc.GetCurrentTagName(), c.rootTag);
  }
}

// Input that nests far beyond the limit must end in an ordinary error, while a document exactly at
// the limit still parses.
TEST(XmlDocumentParse, DeepNestingFailsCleanly) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<n>";
  for (int i = 0; i < 100000; ++i) deep += "</n>";
  CXmlDocument doc;
  EXPECT_FALSE(doc.ParseText(deep.c_str()));
  EXPECT_STREQ(doc.GetError(), ", Element nesting too deep");

  // The same object is used again, which also shows that a failed parse does not spoil the next
  // one. The text has exactly MAX_NESTING_DEPTH levels, the deepest the reader accepts.
  std::string ok;
  for (int i = 0; i < CXmlDocument::MAX_NESTING_DEPTH; ++i) ok += "<n>";
  ok += "x";
  for (int i = 0; i < CXmlDocument::MAX_NESTING_DEPTH; ++i) ok += "</n>";
  EXPECT_TRUE(doc.ParseText(ok.c_str()));
  while (doc.FindElement("n")) doc.EnterElement();
  // The loop ends inside the innermost element with nothing current. Going up one level makes that
  // element current again, so that its text can be read.
  doc.LeaveElement();
  EXPECT_STREQ(doc.GetCurrentText(), "x");
}

// A large flat document makes the record store grow far, and every record must stay reachable
// through its sibling links, in the original and in a copy.
TEST(XmlDocumentParse, RecordsSpreadOverSegmentsStayValid) {
  const int kCount = 200000;
  std::string text = "<rows>";
  for (int i = 0; i < kCount; ++i) text += "<r>" + std::to_string(i) + "</r>";
  text += "</rows>";
  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText(text.c_str()));
  // Record 0 stands for the document itself and one more record is the rows element, so 200000
  // children give 200002.
  EXPECT_EQ(doc.GetElementCount(), kCount + 2);
  ASSERT_TRUE(doc.FindElement("rows"));
  ASSERT_TRUE(doc.EnterElement());
  int n = 0;
  while (doc.FindElement("r")) {
    // Comparing every text would be slow, so only each ten-thousandth row and the last one are
    // compared: 21 of the 200000.
    if (n % 10000 == 0 || n == kCount - 1) {
      ASSERT_STREQ(doc.GetCurrentText(), std::to_string(n).c_str());
    }
    ++n;
  }
  // The count shows that the sibling chain neither broke off early nor ran on too long.
  EXPECT_EQ(n, kCount);

  CXmlDocument copy;
  copy.CopyFrom(doc);
  // A copy takes over the cursor as well, and here that stands on the last row. Without the reset
  // the search for the root would start from there.
  copy.ResetPos();
  ASSERT_TRUE(copy.FindElement("rows"));
  ASSERT_TRUE(copy.EnterElement());
  for (n = 0; copy.FindElement("r"); ++n) {
    // One probe well inside the copy is enough for the texts, since the total below checks the
    // links.
    if (n == 70000) {
      EXPECT_STREQ(copy.GetCurrentText(), "70000");
    }
  }
  EXPECT_EQ(n, kCount);
}

class XmlDocumentFile : public qvtest::DataRootTest {};

// After a load the error text starts with the size of the file, and a parse error follows it
// directly. "<a>1</a>" is 3 + 1 + 4 = 8 bytes and parses, so "8 bytes" is all there is. The
// unclosed "<a>" gives "3 bytes" plus the reason.
TEST_F(XmlDocumentFile, LoadFromFileReportsSizeAndErrors) {
  const std::string dir = Root();
  const std::string good = dir + "/qv_xml_good.xml", bad = dir + "/qv_xml_bad.xml";
  qvtest::WriteFile(good, "<a>1</a>");
  qvtest::WriteFile(bad, "<a>");
  CXmlDocument doc;
  EXPECT_TRUE(doc.LoadFromFile(good.c_str()));
  EXPECT_STREQ(doc.GetError(), "8 bytes");
  EXPECT_FALSE(doc.LoadFromFile(bad.c_str()));
  EXPECT_STREQ(doc.GetError(), "3 bytes, End tag of a element not found");
  // When the file cannot be opened there is no size to report, and the system's message stands
  // alone.
  EXPECT_FALSE(doc.LoadFromFile((dir + "/qv_xml_missing.xml").c_str()));
  EXPECT_STREQ(doc.GetError(), "No such file or directory");
}

TEST_F(XmlDocumentFile, BackslashesInAPathAreSeparators) {
  const std::string dir = Root();
  // The folder has to exist first, because saving does not create it.
  ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<a>1</a>"));
  ASSERT_TRUE(doc.SaveToFile((dir + "/sub\\saved.xml").c_str()));
  // Reading through a forward slash proves that the file landed inside the folder and is not a
  // file with a backslash in its name.
  EXPECT_EQ(qvtest::ReadFile(dir + "/sub/saved.xml"), "<a>1</a>");
  CXmlDocument back;
  EXPECT_TRUE(back.LoadFromFile((dir + "/sub\\saved.xml").c_str()));
  EXPECT_STREQ(back.GetError(), "8 bytes");
}

// ---------------------------------------------------------------------------------------------

TEST(XmlDocumentCursor, FindElementMatchesNamesAndKeepsTheCursorOnFailure) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<root><Station/><StationList/><Sta/><station>4</station></root>"));
  ASSERT_TRUE(doc.FindElement());
  ASSERT_TRUE(doc.EnterElement());
  // Entering the root leaves no child current, so this search starts at the first child.
  ASSERT_TRUE(doc.FindElement("STATION"));  // other letter case
  EXPECT_STREQ(doc.GetCurrentTagName(), "Station");
  // Searches go forward from the current element. This one passes a longer name and a shorter one
  // before it reaches the fourth child.
  ASSERT_TRUE(doc.FindElement("station"));  // "StationList" and "Sta" are not "station"
  EXPECT_STREQ(doc.GetCurrentText(), "4");
  int p, c, ch;
  doc.GetPos(p, c, ch);
  // The cursor stands on the last child. The first child would match, but it lies behind the
  // cursor, so the search fails and all three parts of the position must stay as they were.
  EXPECT_FALSE(doc.FindElement("Station"));
  int p2, c2, ch2;
  doc.GetPos(p2, c2, ch2);
  EXPECT_EQ(p, p2);
  EXPECT_EQ(c, c2);
  EXPECT_EQ(ch, ch2);
  // A name followed by "[" still names the element.
  doc.ResetMainPos();
  EXPECT_TRUE(doc.FindElement("Sta[1]"));
  EXPECT_STREQ(doc.GetCurrentTagName(), "Sta");
}

TEST(XmlDocumentCursor, EnterLeaveChildAndSavedPositions) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<a><b><c>1</c><c>2</c></b><d/></a>"));
  // Both moves need a place to start from: entering needs a current element, and leaving needs a
  // parent that was entered.
  EXPECT_FALSE(doc.EnterElement());  // nothing current yet
  EXPECT_FALSE(doc.LeaveElement());
  ASSERT_TRUE(doc.FindChildElement("b"));  // finds the root first
  EXPECT_STREQ(doc.GetCurrentTagName(), "a");
  // A child found by FindChildElement becomes the current element on entering. Compare the next
  // EnterElement, where no child was chosen: the cursor is then inside b with nothing current, and
  // the tag name is empty.
  ASSERT_TRUE(doc.EnterElement());  // into the child b
  EXPECT_STREQ(doc.GetCurrentTagName(), "b");
  ASSERT_TRUE(doc.SavePosition("at b"));
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_STREQ(doc.GetCurrentTagName(), "");
  ASSERT_TRUE(doc.FindElement("c"));
  ASSERT_TRUE(doc.FindElement("c"));
  EXPECT_STREQ(doc.GetCurrentText(), "2");
  // Leaving makes the parent current again, not its next sibling, so the following search can go
  // on to d.
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_STREQ(doc.GetCurrentTagName(), "b");
  ASSERT_TRUE(doc.FindElement("d"));
  // The cursor has moved on to d by now, and a forward search could not get back to b.
  ASSERT_TRUE(doc.RestorePosition("at b"));
  EXPECT_STREQ(doc.GetCurrentTagName(), "b");
  EXPECT_FALSE(doc.RestorePosition("unknown"));
  EXPECT_FALSE(doc.SavePosition(nullptr));
  ASSERT_TRUE(doc.ParseText("<x/>"));  // a parse forgets saved positions
  EXPECT_FALSE(doc.RestorePosition("at b"));
}

TEST(XmlDocumentCursor, PositionsOutsideTheDocumentReadAsNone) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<a x='1'>t</a>"));
  // SetPos accepts any numbers, so it is the readers that must check them. This document has only
  // records 0 and 1, which puts 12345 past the end and -7 before the start. Each reader has to
  // answer with FALSE or an empty text.
  doc.SetPos(0, 12345, -7);
  EXPECT_FALSE(doc.EnterElement());
  EXPECT_STREQ(doc.GetCurrentText(), "");
  EXPECT_STREQ(doc.GetAttribute(99, "x"), "");
  EXPECT_STREQ(doc.GetElementText(-1), "");
  EXPECT_STREQ(doc.GetSubDocument(1000), "");
}

// A table-update answer read the way the updater reads it.
TEST(XmlDocumentCursor, WalksATableUpdateAnswer) {
  const char* answer =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<StationUpdate version=\"42\" autoUpdateFreq='3600'>\r\n"
      "  <Update>\r\n"
      "    <Station><SN>SSN00001</SN><Name>Caf&#233; &amp; Jazz</Name></Station>\r\n"
      "    <ModifyType>0</ModifyType>\r\n"
      "  </Update>\r\n"
      "  <Update>\r\n"
      "    <Station><SN>SSN00002</SN><Name><![CDATA[News <24/7>]]></Name></Station>\r\n"
      "    <ModifyType>1</ModifyType>\r\n"
      "  </Update>\r\n"
      "</StationUpdate>\r\n";
  CXmlDocument doc;
  doc.ResetPos();
  ASSERT_TRUE(doc.ParseText(answer));
  ASSERT_TRUE(doc.FindElement());
  EXPECT_STREQ(doc.GetCurrentAttribute("version"), "42");
  // Attribute names match in any letter case, and single quotes serve as well as double ones.
  EXPECT_STREQ(doc.GetCurrentAttribute("AUTOUPDATEFREQ"), "3600");
  ASSERT_TRUE(doc.EnterElement());
  std::string seen;
  // Each round ends with the cursor back on the Update element it entered, so the next search
  // moves on to the one after it. A missing LeaveElement would leave the search among the
  // children.
  while (doc.FindElement("Update")) {
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("Station"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("SN"));
    seen += doc.GetCurrentText().str() + "|";
    ASSERT_TRUE(doc.FindElement("Name"));
    seen += doc.GetCurrentText().str() + "|";
    // ModifyType is a sibling of Station, so the cursor must come out of Station before it can be
    // found.
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.FindElement("ModifyType"));
    seen += doc.GetCurrentText().str() + ";";
    ASSERT_TRUE(doc.LeaveElement());
  }
  // The reference &#233; becomes the two UTF-8 bytes C3 A9, &amp; becomes a plain ampersand, and
  // the CDATA text comes through with its angle brackets.
  EXPECT_EQ(seen, "SSN00001|Caf\xC3\xA9 & Jazz|0;SSN00002|News <24/7>|1;");
}

// ---------------------------------------------------------------------------------------------

struct AttributeCase {
  // A missing attribute and an attribute with an empty value both read as "", so a row cannot tell
  // them apart.
  const char* text;
  const char* name;
  const char* value;
};

TEST(XmlDocumentRead, Attributes) {
  const AttributeCase cases[] = {
      {"<a x=\"1\"/>", "x", "1"},
      {"<a x='1'/>", "x", "1"},
      {"<a x = '1' />", "x", "1"},
      {"<a\tx\r\n=\n\"1\">t</a>", "x", "1"},
      {"<a X='1'/>", "x", "1"},
      {"<a x=1/>", "x", ""},  // unquoted values are never found
      {"<a x='1'/>", "y", ""},
      {"<a xy='1' x='2'/>", "x", "2"},
      {"<a x='1' xy='2'/>", "xy", "2"},
      {"<a x='' y='2'/>", "x", ""},
      {"<a x='&lt;&amp;&quot;'/>", "x", "<&\""},
      {"<a x='1>2' y='3'>t</a>", "x", "1>2"},
      {"<a x='1>2' y='3'>t</a>", "y", "3"},
      {"<a x=\"/>\" y='3'/>", "y", "3"},
      {"<a x='open/>", "x", ""},  // the start tag never ends
      {"<a x='v'/>", "a", ""},
      {"<a x'y z='1'>t</a>", "z", "1"},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.text);
    CXmlDocument doc;
    // The result is not checked here, because one row has a start tag that does not end and so
    // yields no element.
    doc.ParseText(c.text);
    if (doc.FindElement()) {
      EXPECT_STREQ(doc.GetCurrentAttribute(c.name), c.value);
    } else {
      // Without an element there is nothing to read, so such a row may only expect the empty text.
      EXPECT_STREQ(c.value, "");
    }
  }
}


// Attributes are numbered from 0 in the order they are written, and blanks around the equals sign
// do not disturb the count. A caller can list them by counting up until the name is empty.
TEST(XmlDocumentRead, AttributeNames) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<a one='1' two = \"2\" three='3'/>"));
  EXPECT_STREQ(doc.GetAttributeName(0), "");  // no current element
  ASSERT_TRUE(doc.FindElement());
  EXPECT_STREQ(doc.GetAttributeName(0), "one");
  EXPECT_STREQ(doc.GetAttributeName(1), "two");
  EXPECT_STREQ(doc.GetAttributeName(2), "three");
  EXPECT_STREQ(doc.GetAttributeName(3), "");
}

struct TextCase {
  const char* text;
  const char* content;
};

// CDATA counts only as the first thing after blanks: then its content is returned raw and whatever
// follows is dropped. With an "x" in front, the whole content is ordinary text, so the markers
// stay and the &lt; between them is decoded.
TEST(XmlDocumentRead, ElementTexts) {
  // A reference that cannot be decoded stays as written. That covers zero, the surrogate D800,
  // 1114112 (one above the last code point, 1114111), a capital X, names in capitals and a missing
  // semicolon. Leading zeros do not count, however many there are.
  const TextCase cases[] = {
      {"<a>plain</a>", "plain"},
      {"<a/>", ""},
      {"<a x='1' />", ""},
      {"<a></a>", ""},
      {"<a>  keep  blanks </a>", "  keep  blanks "},
      {"<a>text<b/>more</a>", ""},  // children hide the character data
      {"<a> \r\n<![CDATA[raw &amp; <b>]]>after</a>", "raw &amp; <b>"},
      {"<a>x<![CDATA[&lt;]]></a>", "x<![CDATA[<]]>"},
      {"<a><![CDATA[]]></a>", ""},
      {"<a> <![CDATA[x]]> </a>", "x"},
      {"<a>&lt;&amp;&gt;&apos;&quot;</a>", "<&>'\""},
      {"<a>&#233;|&#xe9;|&#xE9;</a>", "\xC3\xA9|\xC3\xA9|\xC3\xA9"},
      {"<a>&#65;&#x41;&#128512;</a>", "AA\xF0\x9F\x98\x80"},
      {"<a>&#065;|&#x0041;|&#00000000065;|&#x00000000041;|&#0000233;</a>", "A|A|A|A|\xC3\xA9"},
      {"<a>&#x00;|&#000;|&#000001114112;</a>", "&#x00;|&#000;|&#000001114112;"},
      {"<a>&#X41;</a>", "&#X41;"},
      {"<a>&#0;</a>", "&#0;"},
      {"<a>&#12345678;</a>", "&#12345678;"},
      {"<a>&#x1234567;</a>", "&#x1234567;"},
      {"<a>&#65</a>", "&#65"},
      {"<a>&#xD800;</a>", "&#xD800;"},
      {"<a>&ltx &lt &unknown; &AMP;</a>", "&ltx &lt &unknown; &AMP;"},
      {"<a>&</a>", "&"},
      {"<a>tail&amp</a>", "tail&amp"},
      {"<r a=\"x>y\">t</r>", "t"},  // ">" and "/>" inside quoted values are text
      {"<r a='x>y' b=\"'>\">t</r>", "t"},
      {"<r a=\"/>\">t</r>", "t"},
      {"<r a'b='>' c='d'>t</r>", "t"},  // the tag ends where its tokens end
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    CXmlDocument doc;
    ASSERT_TRUE(doc.ParseText(c.text));
    ASSERT_TRUE(doc.FindElement());
    EXPECT_STREQ(doc.GetCurrentText(), c.content);
  }
}

// A document that was never given a text answers like one with no match, so callers need no check
// before reading.
TEST(XmlDocumentRead, UnparsedDocumentAnswersNothing) {
  CXmlDocument doc;
  EXPECT_FALSE(doc.IsWellFormed());
  EXPECT_FALSE(doc.FindElement());
  EXPECT_FALSE(doc.FindChildElement());
  EXPECT_STREQ(doc.GetCurrentText(), "");
  EXPECT_STREQ(doc.GetCurrentAttribute("x"), "");
  EXPECT_STREQ(doc.GetCurrentTagName(), "");
}

}  // namespace
