// Editing and saving: every edit changes the text in place and its records must equal those
// of a fresh parse of the changed text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/XmlDocument.h"
#include "helpers/DataRoot.h"

namespace {

// The tree as offsets and nesting, independent of the record numbers.
std::string TreeShape(const CXmlDocument& doc, int i) {
  // Writes one bracket per element with its four tag offsets, followed by the brackets of its
  // children. Two trees give the same string only if both offsets and nesting agree. Record
  // numbers are left out because edits and a fresh parse may number the same elements differently.
  std::string out;
  // Record 0 is the document itself and cannot be a child or sibling, so a link of 0 ends the
  // list.
  for (; i; i = doc.GetElementRecord(i).iNextSibling) {
    const CXmlElementRecord& r = doc.GetElementRecord(i);
    out += "[" + std::to_string(r.nStartTagBegin) + "," + std::to_string(r.nStartTagEnd) + "," +
           std::to_string(r.nEndTagBegin) + "," + std::to_string(r.nEndTagEnd) + TreeShape(doc, r.iFirstChild) + "]";
  }
  return out;
}
std::string TreeShape(const CXmlDocument& doc) {
  // A count of 1 or less means that there is no element, and record 0 is then not touched.
  return doc.GetElementCount() > 1 ? TreeShape(doc, doc.GetElementRecord(0).iFirstChild) : std::string();
}

// Leaves the cursor on the element an edit should act on. With one name that is the element
// itself, which is not entered. With two names it is the first matching child.
bool Enter(CXmlDocument& d, const char* a, const char* b = nullptr) {
  if (!d.FindElement(a)) return false;
  if (!b) return true;
  return d.EnterElement() && d.FindElement(b);
}

// One edit with the exact text it must leave. For a refused edit the text after is the text
// before.
struct EditCase {
  const char* name;
  const char* before;
  std::function<BOOL(CXmlDocument&)> edit;
  bool result;
  const char* after;
};

// The exact text pins down where the new markup and its line breaks go, and the comparison of
// trees catches offsets or links that an edit failed to move. Refused edits pass through the same
// checks, so they must leave both text and records alone.
TEST(XmlDocumentEdit, EditsMatchAFreshParse) {
  // The last two flags of AddElement choose the place: TRUE first means before instead of after,
  // and TRUE second means as a child of the current element. Numbers given to SetAttribute and
  // SetElementText are record numbers. After a parse they follow the order of the start tags with
  // the root as 1, so in "<r><a>old</a><b/></r>" element a is 2.
  const EditCase cases[] = {
      {"child of an empty element", "<a><b/></a>",
       [](CXmlDocument& d) { return Enter(d, "a", "b") && d.AddElement("c", "1", FALSE, TRUE); }, true,
       "<a><b>\r\n<c>1</c>\r\n</b></a>"},
      {"child of an empty element with attributes", "<a><b k='v' /></a>",
       [](CXmlDocument& d) { return Enter(d, "a", "b") && d.AddElement("c", nullptr, FALSE, TRUE); }, true,
       "<a><b k='v' >\r\n<c/>\r\n</b></a>"},
      {"sibling after", "<a><x/>\r\n<y/>\r\n</a>",
       [](CXmlDocument& d) { return Enter(d, "a", "x") && d.AddElement("n"); }, true,
       "<a><x/>\r\n<n/>\r\n<y/>\r\n</a>"},
      {"sibling before", "<a><x/>\r\n<y/>\r\n</a>",
       [](CXmlDocument& d) { return Enter(d, "a", "y") && d.AddElement("n", "v&", TRUE); }, true,
       "<a><x/>\r\n<n>v&amp;</n>\r\n<y/>\r\n</a>"},
      {"child of an element without content", "<r><a></a><z/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.AddElement("c", nullptr, FALSE, TRUE); }, true,
       "<r><a>\r\n<c/>\r\n</a><z/></r>"},
      {"last child", "<a><x/></a>", [](CXmlDocument& d) { return Enter(d, "a") && d.AddElement("c", "2", FALSE, TRUE); },
       true, "<a><x/><c>2</c>\r\n</a>"},
      {"first child", "<a><x><y/></x></a>",
       [](CXmlDocument& d) { return Enter(d, "a") && d.AddElement("c", nullptr, TRUE, TRUE); }, true,
       "<a><c/>\r\n<x><y/></x></a>"},
      {"root of an empty document", "", [](CXmlDocument& d) { return d.AddElement("root", "v"); }, true,
       "<root>v</root>\r\n"},
      {"second root refused", "<a/>", [](CXmlDocument& d) { return Enter(d, "a") && d.AddElement("b"); }, false, "<a/>"},
      {"child without a current element", "<a/>", [](CXmlDocument& d) { return d.AddElement("b", nullptr, FALSE, TRUE); },
       false, "<a/>"},
      {"remove the first child", "<a><x/> <y>1</y></a>",
       [](CXmlDocument& d) { return Enter(d, "a", "x") && d.RemoveElement(); }, true, "<a><y>1</y></a>"},
      {"remove a middle child", "<r><a><x/><y><q/></y><z/></a><b/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.EnterElement() && d.FindElement("y") && d.RemoveElement(); },
       true, "<r><a><x/><z/></a><b/></r>"},
      {"remove the only child", "<a>\r\n<x>1</x>\r\n</a>",
       [](CXmlDocument& d) { return Enter(d, "a", "x") && d.RemoveElement(); }, true, "<a>\r\n</a>"},
      {"remove a child element", "<a><x/><y/></a>",
       [](CXmlDocument& d) { return d.FindChildElement("y") && d.RemoveChildElement(); }, true, "<a><x/></a>"},
      {"replace an attribute", "<a x='1'><b/></a>",
       [](CXmlDocument& d) { return Enter(d, "a") && d.SetAttribute(1, "x", "a'b"); }, true, "<a x='a&apos;b'><b/></a>"},
      {"new attribute", "<a><b/></a>", [](CXmlDocument& d) { return Enter(d, "a") && d.SetAttribute(1, "n", 5); }, true,
       "<a n=\"5\"><b/></a>"},
      {"new attribute of an empty element", "<r><a/><b/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.SetAttribute(2, "n", "\"v\""); }, true,
       "<r><a n=\"&quot;v&quot;\"/><b/></r>"},
      {"attribute name with a quote refused", "<a/>", [](CXmlDocument& d) { return Enter(d, "a") && d.SetAttribute(1, "x\"y", "v"); },
       false, "<a/>"},
      {"element name with a stop character refused", "<a/>",
       [](CXmlDocument& d) { return Enter(d, "a") && d.AddElement("b>", nullptr, FALSE, TRUE); }, false, "<a/>"},
      {"child of an element written \"//>\" refused", "<r><a//></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.AddElement("c", nullptr, FALSE, TRUE); }, false, "<r><a//></r>"},
      {"text of an element written \"//>\" refused", "<r><a//></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.SetElementText(2, "t"); }, false, "<r><a//></r>"},
      {"attribute without a current element", "<a/>", [](CXmlDocument& d) { return d.SetAttribute(1, "n", 1); }, false,
       "<a/>"},
      {"text", "<r><a>old</a><b/></r>", [](CXmlDocument& d) { return Enter(d, "r", "a") && d.SetElementText(2, "x<y"); },
       true, "<r><a>x&lt;y</a><b/></r>"},
      {"text as CDATA", "<r><a>old</a><b/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.SetElementText(2, "x<y", TRUE); }, true,
       "<r><a><![CDATA[x<y]]></a><b/></r>"},
      {"CDATA text holding its terminator", "<r><a>old</a><b/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.SetElementText(2, "a]]>b", TRUE); }, true,
       "<r><a>a]]&gt;b</a><b/></r>"},
      {"text of an empty element", "<r><a/><b/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.SetElementText(2, "t"); }, true, "<r><a>t</a><b/></r>"},
      {"text of an element with children", "<r><a/></r>", [](CXmlDocument& d) { return d.SetElementText(1, "t"); }, false,
       "<r><a/></r>"},
      {"sub-document", "<r><a/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.AddSubDocument("<?xml version='1.0'?> <s k='1'><t>2</t></s>"); },
       true, "<r><a/><s k='1'><t>2</t></s></r>"},
      {"sub-document into an empty element", "<r><a/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.AddSubDocument("<s/>", FALSE, TRUE); }, true,
       "<r><a>\r\n<s/></a></r>"},
      {"sub-document that does not parse", "<r><a/></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "a") && d.AddSubDocument("<s><t></s>"); }, false, "<r><a/></r>"},
      {"sub-document that would swallow what follows", "<r><q></q></r>",
       [](CXmlDocument& d) { return Enter(d, "r", "q") && d.AddSubDocument("<r>", TRUE); }, false, "<r><q></q></r>"},
      {"sub-document at the document level", "<r/>", [](CXmlDocument& d) { return Enter(d, "r") && d.AddSubDocument("<s/>"); },
       false, "<r/>"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlDocument doc;
    // The result is not checked, because one row starts from an empty text, which does not parse
    // but can still be given a root.
    doc.ParseText(c.before);
    EXPECT_EQ(c.edit(doc), c.result ? TRUE : FALSE);
    EXPECT_STREQ(doc.GetDocument(), c.after);
    CXmlDocument fresh;
    // The parse of the changed text serves as the reference for what the edited records should
    // hold.
    fresh.ParseText(doc.GetDocument());
    EXPECT_EQ(TreeShape(doc), TreeShape(fresh));
  }
}

// Text that an edit produces must stay readable, so edits keep to the same nesting limit as the
// parser. The document here is already at the limit: a child of the innermost element would be one
// level too deep, and so would a sibling that brings a child of its own. A plain sibling fits.
TEST(XmlDocumentEdit, NoEditNestsDeeperThanTheReaderReads) {
  std::string deepest;
  for (int i = 0; i < CXmlDocument::MAX_NESTING_DEPTH; ++i) deepest += "<n>";
  for (int i = 0; i < CXmlDocument::MAX_NESTING_DEPTH; ++i) deepest += "</n>";
  struct {
    const char* name;
    std::function<BOOL(CXmlDocument&)> edit;
    bool result;
  } cases[] = {
      {"child of the innermost element", [](CXmlDocument& d) { return d.AddElement("c", nullptr, FALSE, TRUE); }, false},
      {"sub-document as its child", [](CXmlDocument& d) { return d.AddSubDocument("<s/>", FALSE, TRUE); }, false},
      {"sub-document beside it with a child", [](CXmlDocument& d) { return d.AddSubDocument("<s><t/></s>"); }, false},
      {"sub-document beside it", [](CXmlDocument& d) { return d.AddSubDocument("<s/>"); }, true},
      {"element beside it", [](CXmlDocument& d) { return d.AddElement("s", "v"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlDocument doc;
    ASSERT_TRUE(doc.ParseText(deepest.c_str()));
    while (doc.FindElement("n")) doc.EnterElement();
    // The descent ends inside the innermost element with nothing current. Leaving once makes it
    // the element that each edit refers to.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(c.edit(doc), c.result ? TRUE : FALSE);
    if (!c.result) {
      EXPECT_EQ(doc.GetDocument().str(), deepest);
    }
    CXmlDocument fresh;
    // Refused or not, the edit must leave a text that the parser accepts.
    EXPECT_TRUE(fresh.ParseText(doc.GetDocument()));
    EXPECT_EQ(TreeShape(doc), TreeShape(fresh));
  }
}

// Mixes edits and reads on one set of records, with no parse in between.
TEST(XmlDocumentEdit, ReadsTheChangedDocumentWithoutAParse) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<list>\r\n<item>1</item>\r\n</list>\r\n"));
  ASSERT_TRUE(doc.FindElement("list"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("item"));
  ASSERT_TRUE(doc.AddElement("item", "2"));
  // A new element gets the highest record number wherever it stands in the text, so count - 1 is
  // the item just added.
  ASSERT_TRUE(doc.SetAttribute(doc.GetElementCount() - 1, "id", "b"));
  // The item added last has become the current one, so "0" goes in front of "2" and not in front
  // of "1". The order in the text is then 1, 0, 2, and only the last has an id.
  ASSERT_TRUE(doc.AddElement("item", "0", TRUE));
  // The edits have moved the cursor, so reading starts again from the top.
  doc.ResetPos();
  ASSERT_TRUE(doc.FindElement("list"));
  ASSERT_TRUE(doc.EnterElement());
  std::string seen;
  while (doc.FindElement("item")) seen += doc.GetCurrentText().str() + doc.GetCurrentAttribute("id").str() + ",";
  EXPECT_EQ(seen, "1,0,2b,");
}

// Repeated removals work backwards through the siblings from z to y to x. When no previous sibling
// is left, nothing is current and a further removal fails. A loop that goes forward has to allow
// for this step back.
TEST(XmlDocumentEdit, RemovingMovesTheCursorToThePreviousSibling) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<a><x/><y/><z/></a>"));
  ASSERT_TRUE(Enter(doc, "a", "z"));
  ASSERT_TRUE(doc.RemoveElement());
  EXPECT_STREQ(doc.GetCurrentTagName(), "y");
  ASSERT_TRUE(doc.RemoveElement());
  EXPECT_STREQ(doc.GetCurrentTagName(), "x");
  ASSERT_TRUE(doc.RemoveElement());
  EXPECT_STREQ(doc.GetCurrentTagName(), "");
  EXPECT_FALSE(doc.RemoveElement());
  // The emptied parent keeps its separate start and end tags and does not become "<a/>".
  EXPECT_STREQ(doc.GetDocument(), "<a></a>");
}

TEST(XmlDocumentEdit, EscapeCDataSubDocumentAndCopy) {
  EXPECT_STREQ(CXmlDocument::EscapeText("<a & 'b' \"c\">"), "&lt;a &amp; 'b' \"c\"&gt;");
  // Quotes are escaped only on request. Element text does not need it, but a quote inside an
  // attribute value would end the value.
  EXPECT_STREQ(CXmlDocument::EscapeText("<a & 'b' \"c\">", TRUE), "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;");
  CString out = "unchanged";
  // CDATA has no way to hold its own terminator, so the call fails and leaves the output alone.
  EXPECT_FALSE(CXmlDocument::MakeCDataNode(CXmlDocument::MNT_CDATA_SECTION, "x]]>", out));
  // Success for plain text does not mean that the output was filled: it still holds its old value.
  EXPECT_TRUE(CXmlDocument::MakeCDataNode(CXmlDocument::MNT_TEXT, "x", out));
  EXPECT_STREQ(out, "unchanged");
  EXPECT_TRUE(CXmlDocument::MakeCDataNode(CXmlDocument::MNT_CDATA_SECTION, "x", out));
  EXPECT_STREQ(out, "<![CDATA[x]]>");

  CXmlDocument doc;
  ASSERT_TRUE(doc.ParseText("<a><b k='1'>t</b>\r\n  <c/>x</a>"));
  // Blanks after an element count as part of its sub-document, up to the next tag. For the
  // following element the text "x" comes next, so nothing is added there.
  EXPECT_STREQ(doc.GetSubDocument(2), "<b k='1'>t</b>\r\n  ");
  EXPECT_STREQ(doc.GetSubDocument(3), "<c/>");
  ASSERT_TRUE(Enter(doc, "a", "c"));
  CXmlDocument copy;
  copy.CopyFrom(doc);
  // The copy starts at the same cursor position as its source and can then move independently.
  EXPECT_STREQ(copy.GetCurrentTagName(), "c");
  ASSERT_TRUE(copy.LeaveElement());
  // Element b comes before c, so the child search is set back to the start before it looks for b.
  copy.ResetChildPos();
  ASSERT_TRUE(copy.FindChildElement("b"));
  EXPECT_STREQ(copy.GetElementText(2), "t");
  EXPECT_EQ(TreeShape(copy), TreeShape(doc));
}

class XmlDocumentSave : public qvtest::DataRootTest {};

// A document without text is a valid thing to save. The error text also serves as the report of
// success: "<root>v</root>" has 14 bytes, and the line break after it makes 16.
TEST_F(XmlDocumentSave, SavesTheTextAndAnEmptyDocumentAsAnEmptyFile) {
  CXmlDocument doc;
  const std::string empty = Root() + "/empty.xml", full = Root() + "/full.xml";
  EXPECT_TRUE(doc.SaveToFile(empty.c_str()));
  EXPECT_EQ(qvtest::ReadFile(empty), "");
  ASSERT_TRUE(doc.AddElement("root", "v"));
  EXPECT_TRUE(doc.SaveToFile(full.c_str()));
  EXPECT_EQ(qvtest::ReadFile(full), "<root>v</root>\r\n");
  EXPECT_STREQ(doc.GetError(), "16 bytes");
  // Missing folders are not created, and the system's message replaces the size.
  EXPECT_FALSE(doc.SaveToFile((Root() + "/no/such/folder/x.xml").c_str()));
  EXPECT_STREQ(doc.GetError(), "No such file or directory");
}

}  // namespace
