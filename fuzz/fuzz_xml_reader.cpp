// Feeds the XML reader arbitrary text, then walks whatever it parsed with the cursor, reading
// names, attributes and texts; checks that every record lies inside the text. A document that
// parses is then edited a few times, the edits chosen by the input's last bytes: after each one
// the records must be those of a fresh parse of the changed text, and a refused edit changes
// nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlDocument.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The linked elements in document order.
void Linked(const CXmlDocument& doc, int i, std::vector<int>& out) {
  for (; i; i = doc.GetElementRecord(i).iNextSibling) {
    out.push_back(i);
    Linked(doc, doc.GetElementRecord(i).iFirstChild, out);
  }
}
std::vector<int> Linked(const CXmlDocument& doc) {
  std::vector<int> out;
  if (doc.IsWellFormed()) Linked(doc, doc.GetElementRecord(0).iFirstChild, out);
  return out;
}

// Every element of the tree lies inside the text; a parse leaves no record outside the tree
// (an edit does: a removed element's record is not reused).
void CheckRecords(const CXmlDocument& doc, bool bParsed) {
  const int n = doc.GetDocument().GetLength();
  if (!doc.IsWellFormed()) {
    Check(doc.GetElementCount() == 1);
    return;
  }
  const std::vector<int> linked = Linked(doc);
  if (bParsed) Check((int)linked.size() == doc.GetElementCount() - 1);
  for (int i : linked) {
    const CXmlElementRecord& r = doc.GetElementRecord(i);
    Check(r.nStartTagBegin >= 0 && r.nStartTagBegin < r.nStartTagEnd && r.nStartTagEnd < n);
    Check(r.nEndTagBegin < r.nEndTagEnd || r.IsEmptyElement());
    Check(r.nEndTagEnd < n && r.nEndTagBegin >= r.nStartTagEnd - 1);
  }
}

// Depth-first walk with the cursor, bounded by the number of records.
void Walk(CXmlDocument& doc, const char* name) {
  int steps = 0;
  const int limit = 4 * doc.GetElementCount() + 16;
  doc.ResetPos();
  int depth = 0;
  while (steps++ < limit) {
    if (doc.FindElement(depth == 0 ? nullptr : name) || doc.FindElement(nullptr)) {
      (void)doc.GetCurrentTagName();
      (void)doc.GetCurrentText();
      (void)doc.GetCurrentAttribute("version");
      (void)doc.GetCurrentAttribute(name);
      for (int a = 0; a < 4; ++a) (void)doc.GetAttributeName(a);
      (void)doc.GetSubDocument(doc.GetElementCount() - 1);
      if (doc.FindChildElement(name)) (void)doc.GetElementText(doc.GetElementCount() - 1);
      doc.ResetChildPos();
      if (doc.EnterElement()) ++depth;
    } else {
      if (!doc.LeaveElement()) break;
      --depth;
    }
  }
}

// The tree as offsets and nesting, independent of the record numbers.
std::string Shape(const CXmlDocument& doc) {
  std::string out;
  for (int i : Linked(doc)) {
    const CXmlElementRecord& r = doc.GetElementRecord(i);
    out += std::to_string(r.nStartTagBegin) + "," + std::to_string(r.nStartTagEnd) + "," +
           std::to_string(r.nEndTagBegin) + "," + std::to_string(r.nEndTagEnd) + "<" +
           std::to_string(r.iFirstChild ? 1 : 0) + std::to_string(r.iNextSibling ? 1 : 0) + " ";
  }
  return out;
}

std::string Name(FuzzedDataProvider& script) {
  std::string name(1 + script.ConsumeIntegralInRange<int>(0, 5), 'a');
  for (char& c : name) c = "abcxyzAUS"[script.ConsumeIntegralInRange<int>(0, 8)];
  return name;
}
std::string Value(FuzzedDataProvider& script) {
  std::string value(script.ConsumeIntegralInRange<int>(0, 12), ' ');
  for (char& c : value) c = static_cast<char>(script.ConsumeIntegralInRange<int>(1, 255));
  return value;
}

// One edit at an element chosen by the script; TRUE when the document took it.
BOOL Edit(CXmlDocument& doc, FuzzedDataProvider& script, const std::string& text) {
  const std::vector<int> linked = Linked(doc);
  if (linked.empty()) return FALSE;
  const int e = linked[script.ConsumeIntegralInRange<size_t>(0, linked.size() - 1)];
  const CXmlElementRecord& r = doc.GetElementRecord(e);
  const BOOL bInsert = script.ConsumeBool();
  const BOOL bChild = script.ConsumeBool();
  // The cursor on the element, with one of its children as the child position when asked.
  doc.SetPos(r.iParent, e, bChild && script.ConsumeBool() ? r.iFirstChild : 0);
  switch (script.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: {
      const std::string value = Value(script);
      return doc.AddElement(Name(script).c_str(), value.empty() ? nullptr : value.c_str(), bInsert, bChild);
    }
    case 1:
      if (!r.iParent) return FALSE;  // what follows the root is not read
      if (bChild) {
        doc.SetPos(doc.GetElementRecord(r.iParent).iParent, r.iParent, e);
        return doc.RemoveChildElement();
      }
      return doc.RemoveElement();
    case 2: {
      const CString existing = doc.GetAttributeName(script.ConsumeIntegralInRange<int>(0, 3));
      const std::string name = existing.IsEmpty() || script.ConsumeBool() ? Name(script) : existing.str();
      return doc.SetAttribute(e, name.c_str(), Value(script).c_str());
    }
    case 3:
      return doc.SetElementText(e, Value(script).c_str(), script.ConsumeBool());
    default: {
      // A sub-document: one element that parses on its own, cut from the input. Text that does
      // not parse on its own is tried as it stands (what follows a first element that parses is
      // inserted unchanged, outside the records, so such text is not tried).
      const size_t at = script.ConsumeIntegralInRange<size_t>(0, text.size());
      CXmlDocument sub;
      if (!sub.ParseText(text.c_str() + at)) {
        const std::string raw = Value(script);
        return sub.ParseText(raw.c_str()) ? FALSE : doc.AddSubDocument(raw.c_str(), bInsert, bChild);
      }
      const CXmlElementRecord& root = sub.GetElementRecord(sub.GetElementRecord(0).iFirstChild);
      const std::string element(sub.GetDocument().GetString() + root.nStartTagBegin,
                                (size_t)(root.nEndTagEnd + 1 - root.nStartTagBegin));
      return doc.AddSubDocument(element.c_str(), bInsert, bChild);
    }
  }
}

void EditAndCompare(CXmlDocument& doc, FuzzedDataProvider& script, const std::string& text) {
  for (int round = 0; round < 4 && script.remaining_bytes() > 0; ++round) {
    const std::string before = doc.GetDocument().str();
    const std::string shapeBefore = Shape(doc);
    if (!Edit(doc, script, text)) {
      Check(doc.GetDocument().str() == before && Shape(doc) == shapeBefore);
      continue;
    }
    CheckRecords(doc, false);
    CXmlDocument fresh;
    Check(fresh.ParseText(doc.GetDocument().GetString()) == TRUE);
    Check(Shape(fresh) == Shape(doc));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CXmlDocument doc;
  const BOOL bWellFormed = doc.ParseText(text.c_str());
  CheckRecords(doc, true);
  Walk(doc, "Update");
  Walk(doc, "ModifyType");
  if (bWellFormed) {
    FuzzedDataProvider script(data, size);
    EditAndCompare(doc, script, text);
  }
  // A second parse into the same object reuses its records.
  doc.ParseText(text.c_str() + size / 2);
  CheckRecords(doc, true);
  Walk(doc, "Station");
  return 0;
}
